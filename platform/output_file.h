#pragma once
// The output file services, with DOS semantics: every call returns 0 or a DOS error number (2
// file not found, 3 path not found, 4 too many open files, 5 access denied, 29 write fault, 61
// disk full). The bulk copy's files are made by the folder services (platform/folder_files.h)
// and written and closed by these.

#include <cstdint>
#include <string>

/// Opens an existing file for reading and writing, without emptying it, at its first byte; a
/// pipe or character device for writing only (a pipe waits for its reader); standard output
/// when NAME means it ("-", /dev/stdout, or the same file or pipe). Returns 2 when there is no
/// such file, and 5 when NAME is storage of a mapped drive (its image or device, a partition or
/// the disk of it, a loop device of the image or the backing file of the drive's loop device, a
/// file on a file system mounted from one of these): a recovery never writes to the volume it
/// reads. A file or block device is locked for the run: when another run holds it, one host
/// message says so and the program ends with status 75, before anything is written.
uint16_t FILEOPEN(const std::string& NAME, uint16_t& HANDLE);

/// Creates a missing file, empty, for reading and writing, as FILEOPEN opens one. Returns 3
/// when its folder is missing, and 5 when the folder is on storage of a mapped drive.
uint16_t FILECREATE(const std::string& NAME, uint16_t& HANDLE);

/// Tells the file services the size the open file HANDLE is to have when the copy is complete,
/// for the line of a run that ends before (an error stop, a signal): so many bytes of so many.
void EXPECTFILESIZE(const uint16_t& HANDLE, const uint64_t& BYTES);

/// Writes COUNT bytes from DATA at the current position; WRITTEN says how many were taken. A
/// write of zero bytes cuts the file at the current position (a device is left as it is). A
/// signal caught since the output was opened ends the run here: the file is cut at the last
/// byte written, one host message says how many bytes of how many it holds, and the status is
/// 128 + the signal's number.
uint16_t FILEWRITE(const uint16_t& HANDLE, const uint8_t& DATA, const uint32_t& COUNT,
                   uint32_t& WRITTEN);

/// Closes the file.
void FILECLOSE(const uint16_t& HANDLE);

/// One line on why the last file service failed (the name and the host's reason), for the
/// error stop that follows; in code page 437, so that the console shows the name as typed.
const std::string& FILEPROBLEM();
