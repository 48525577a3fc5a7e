#pragma once
// Whole-program runs on volumes of the image writer, and the parts of their output the tests
// look at: the banner, and what comes after the report.

#include <string>

#include "tests/image_writer.h"
#include "tests/program_runner.h"

/// The banner both programs print first, with its CR LF line ends.
extern const std::string BANNER;

/// Saves V with its FATs wiped as v.img in FOLDER, then runs PROGRAM there with drive C: mapped
/// to it, for PATH into OUTPUT: a recovery as a user runs it.
RUNRESULT FETCH(const std::string& PROGRAM, VOLUME V, const std::string& FOLDER,
                const std::string& PATH, const std::string& OUTPUT = "out.bin");

/// What a run printed after the banner and the report (after the report's closing rule); all of
/// it when there is no report.
std::string AFTERREPORT(const RUNRESULT& R);
