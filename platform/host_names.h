#pragma once
// How DOS names given to the file services become host file names.

#include <string>

/// The host's name for the DOS file name NAME: the user's own spelling when NAME is the output
/// word the user typed, upper-cased; and in UTF-8 when the command tail came in UTF-8.
std::string HOSTFILENAME(const std::string& NAME);
