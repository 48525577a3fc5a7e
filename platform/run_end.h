#pragma once
// Inside the host layer: what the console, the option reader and the end of the program need to
// know of the output file and of the signals that end a run early.

#include <string>

/// Installs, once per process, what holds for the whole run: descriptors 0, 1 and 2 open (on
/// /dev/null when they came closed) before anything else is opened; SIGPIPE and SIGXFSZ ignored
/// (a write into a closed pipe or past a size limit fails as a write); every other signal whose
/// default ends the process and that can be caught, but those a fault of the program raises,
/// caught (INT, TERM, HUP, QUIT, USR1, USR2, ALRM, VTALRM, PROF, XCPU, IO, PWR and the real-time
/// ones: an interrupted copy cuts its output, says so and ends with 128 + the signal's number);
/// and running out of memory ends with one line and status 71.
void PREPARERUN();

/// Whether the console's lines go to stderr in this run: the output file is standard output,
/// and its data stream holds the file's bytes alone.
bool CONSOLEONSTDERR();

/// Decides CONSOLEONSTDERR from the output file's host name: "-", or a name that is the same
/// file or pipe as standard output (/dev/stdout among them).
void CHOOSECONSOLE(const std::string& OUTPUTNAME);

/// Creates NAME in FOLDER, a file of a bulk copy, for writing only: never an existing name, never
/// through a link. While it is open it is the run's output, locked as the one-file output is (a
/// one-file run on it ends with 75): a signal or an error stop before it is closed removes it,
/// since a file of its name would look whole. The descriptor, or -1 with errno set (EWOULDBLOCK
/// when another run opened and locked it between its making and its lock: it is left to that
/// run).
int OPENNEWFILEAT(const int& FOLDER, const std::string& NAME);

/// Ends the run as a usage error, before anything is written, when standard output is storage of
/// a mapped drive (a shell's ">>IMAGE"): the banner, the report or a listing would land in the
/// volume being read.
void REFUSECONSOLEONDRIVE();

/// The output file of a run that ends before the copy is complete (an error stop, running out
/// of memory): when the run wrote into it, it is cut at the last byte written and one line on
/// stderr says how many bytes of how many it holds; otherwise one line says nothing was written
/// (a file this run created is removed, an older one stays as it was). Then it is closed.
/// Nothing when no output is open.
void ABANDONOUTPUT();

/// Flushes the console's standard output; when that fails, the first reason is kept for the end
/// of the program, which says it. Returns whether standard output has failed in this run.
bool FLUSHCONSOLE();

/// The reason (an errno value) standard output first failed with, 0 when none is known.
int CONSOLEFAILURE();
