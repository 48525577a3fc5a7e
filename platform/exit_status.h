#pragma once
// Every exit status the programs end with, by name: the one place each number is written. The
// host ends runs with some (a usage error, memory, standard output, a locked output, permission),
// the editions and the inventory with the rest. README.md and the manual pages list them for
// users, whose scripts read them: a number here never changes. The error stops end with their
// DOS error number (2, 3, 4, 5, 11, 29, 61: ERRORSTOP in platform/end_program.h), not named here.

constexpr int COPIED = 0;            // the file was copied (or help shown); a listing listed
constexpr int NOTFOUND = 1;          // "Can't Find the File", a silent end; nothing under PATH
constexpr int USAGEERROR = 64;       // a bad option or drive, an image that cannot be opened
constexpr int NOUSABLEVOLUME = 65;   // the drive holds no volume this edition can read
constexpr int AMBIGUOUS = 66;        // the path named several candidates: the first was copied
constexpr int NOMEMORY = 71;         // memory ran out
constexpr int STDOUTLOST = 72;       // the work was done, but standard output could not be written
constexpr int FILESNOTWRITTEN = 73;  // a bulk copy: files that could not be written, or were not
constexpr int COPIEDWITHGAPS = 74;   // copied, but some sectors could not be read (or lay outside)
constexpr int MISSEDSECTORS = 74;    // not found, but sectors the search needed could not be read
constexpr int OUTPUTINUSE = 75;      // the output file is locked by another run: nothing written
constexpr int NOPERMISSION = 77;     // this user may not read the image or device
constexpr int ENDEDBYSIGNAL = 128;   // plus the signal's number: a run a signal interrupted
