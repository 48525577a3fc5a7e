#pragma once
// The folder services for the bulk copy. Every name here is one host file name (UTF-8), never a
// path: the caller has made it safe. A folder is a handle to an open folder; everything below it
// is opened relative to it, and a symbolic link found there is never followed. Calls return 0 or
// a DOS error number, as the output file services do (platform/output_file.h), which write and
// close the files made here.

#include <cstdint>
#include <string>

/// Opens the host folder PATH (a path as the user typed it), creating it first when it is missing
/// (its parent must exist). Returns 3 when it cannot be made or opened as a folder.
uint16_t FOLDEROPEN(const std::string& PATH, int32_t& FOLDER);

/// Opens the folder NAME inside FOLDER, creating it when it is missing. A name that is a
/// symbolic link or anything but a folder is refused (5); 4 when no descriptor is left to open
/// it with. CREATED says whether this call made it.
uint16_t SUBFOLDEROPEN(const int32_t& FOLDER, const std::string& NAME, int32_t& CHILD,
                       bool& CREATED);

/// Creates the new file NAME inside FOLDER for writing. Never opens what is already there: an
/// existing name (a file, a folder or a symbolic link) returns 80, the DOS number for a file that
/// exists, and nothing is touched. The file is locked as FILEOPEN locks the output, so that a
/// one-file run on it is refused (75) while it is written; one that opened it first keeps it (5).
/// Until FILECLOSE or DISCARDFILE, a signal or an error stop removes the file, with a line that
/// says how far it came.
uint16_t NEWFILEIN(const int32_t& FOLDER, const std::string& NAME, uint16_t& HANDLE);

/// Closes HANDLE, a file NEWFILEIN made whose copy could not be finished, and removes it: a file
/// of its name would look whole.
void DISCARDFILE(const uint16_t& HANDLE);

/// Sets the modification time of the open file HANDLE to the local time given (and its access
/// time with it); a time the host cannot represent leaves the file as it is.
void SETFILETIME(const uint16_t& HANDLE, const uint16_t& YEAR, const uint16_t& MONTH,
                 const uint16_t& DAY, const uint16_t& HOURS, const uint16_t& MINUTES,
                 const uint16_t& SECONDS);

/// Whether FOLDER holds a plain file NAME (not through a link) of SIZE bytes whose modification
/// time is the local time given: the copy an earlier run of the bulk copy made of that entry.
bool SAMEFILEIN(const int32_t& FOLDER, const std::string& NAME, const uint64_t& SIZE,
                const uint16_t& YEAR, const uint16_t& MONTH, const uint16_t& DAY,
                const uint16_t& HOURS, const uint16_t& MINUTES, const uint16_t& SECONDS);

/// Sets the modification time of the open file HANDLE (and its access time with it) to the moment
/// given, to the NANOSECONDS: with UTCKNOWN a time UTCMINUTES east of UTC, else the host's local
/// time. A time the host cannot represent leaves the file as it is.
void SETFILEMOMENT(const uint16_t& HANDLE, const uint16_t& YEAR, const uint16_t& MONTH,
                   const uint16_t& DAY, const uint16_t& HOURS, const uint16_t& MINUTES,
                   const uint16_t& SECONDS, const uint32_t& NANOSECONDS, const bool& UTCKNOWN,
                   const int16_t& UTCMINUTES);

/// Closes a folder opened by FOLDEROPEN or SUBFOLDEROPEN.
void FOLDERCLOSE(const int32_t& FOLDER);

/// One line on why the last folder service failed (the name and the host's reason).
const std::string& FOLDERPROBLEM();
