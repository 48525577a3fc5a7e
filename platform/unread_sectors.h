#pragma once
// The sectors the reads could not read, counted for the outcome of the run to say: how many
// arrived as zeros, and how many of those lay past the end of their drive's volume.

#include <cstdint>

/// How many sectors have arrived as zeros because they could not be read, since the start.
uint64_t FAILEDSECTORS();

/// How many of those lay past the end of their drive's volume (or on a drive with no mapping):
/// asked for because the file system goes on where the image or partition ends.
uint64_t PASTENDSECTORS();

/// Counts the sectors of COUNT from FIRSTSECTOR of DOS drive DRIVE that lie past its volume's
/// end as a read of them would count them (in FAILEDSECTORS and PASTENDSECTORS), without reading
/// or filling anything: a pass over a file system that goes on past the drive's end stops at the
/// end and still counts what it could not read. Sectors inside the volume are not counted.
void SKIPPASTEND(const uint8_t& DRIVE, const uint64_t& FIRSTSECTOR, const uint64_t& COUNT);

/// Sets the counts FAILEDSECTORS and PASTENDSECTORS give back to FAILED and PASTEND, values they
/// gave earlier in the run: a first look at sectors that the run reads again, and counts then,
/// is not counted twice.
void FORGETFAILEDSINCE(const uint64_t& FAILED, const uint64_t& PASTEND);
