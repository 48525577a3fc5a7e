#pragma once
// The boot sector report that every run prints once, before any geometry is derived.

/// Prints the 19-line report of BOOT for the drive named by READDRIVE. Each edition defines it
/// for its own boot sector layout.
void FILESPECS();
