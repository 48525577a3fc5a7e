#pragma once
// How a run ends: with its status, by an error stop, out of memory, as a usage or a permission
// error. A signal ends a run too, with 128 + its number (READHOSTOPTIONS prepares that);
// platform/exit_status.h names the statuses.

#include <cstdint>
#include <string>

/// Ends the program with STATUS, after flushing the console. When standard output could not be
/// written (a full disk, a closed pipe), one host message says so, and a run that would have
/// ended with 0 ends with 72; any other status stands.
[[noreturn]] void ENDPROGRAM(const int& STATUS);

/// The runtime's error stop: one line on the console naming NUMBER (and DETAIL, when not
/// empty), then the program ends with NUMBER as its exit status. An output file still open is
/// cut at the last byte written, and one line on stderr says how many bytes of how many it
/// holds, or that nothing was written (a file the run created is then removed).
[[noreturn]] void ERRORSTOP(const uint16_t& NUMBER, const std::string& DETAIL = "");

/// Memory ran out: one host message on stderr, the output file as an error stop leaves it (so
/// no new file stays behind from a run that wrote nothing), exit status 71.
[[noreturn]] void OUTOFMEMORY();

/// A usage error found after start-up: one host message on stderr, exit status 64.
[[noreturn]] void USAGESTOP(const std::string& TEXT);

/// A drive's image or device that this user may not read: one host message on stderr, exit
/// status 77.
[[noreturn]] void PERMISSIONSTOP(const std::string& TEXT);

/// DIVIDEND \ DIVISOR, truncating. A zero DIVISOR (a boot sector field of 0) ends the run as
/// error stop 11, with its line, instead of crashing the program.
uint64_t DIVIDE(const uint64_t& DIVIDEND, const uint64_t& DIVISOR);
