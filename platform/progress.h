#pragma once
// The progress line on stderr, for a person who waits on a long piece of work.

#include <cstdint>
#include <string>

/// Shows a person how far a long piece of work has come: when stderr is a terminal and the
/// work has run about a second, a line on stderr ("fatfetch: copying: 512 of 1024 MiB (50%),
/// 900 MiB/s"), redrawn in place. WHAT names the work; TOTAL counts bytes when INBYTES, else
/// sectors. Nothing appears when stderr is not a terminal; standard output is never touched.
void STARTPROGRESS(const std::string& WHAT, const uint64_t& TOTAL, const bool& INBYTES);

/// Tells the progress line how much of the work is done. Cheap enough to call once a chunk.
void SHOWPROGRESS(const uint64_t& DONE);

/// Clears the progress line, if one is shown; the work is over. Every console line and every
/// error stop clears it first too.
void ENDPROGRESS();
