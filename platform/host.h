#pragma once
// The host layer: stands in for the DOS services the programs were written against (absolute
// disk reads, the command tail, the console, the file services for the output file, the runtime's
// error stop). It is the only code that touches the operating system.

#include <cstdint>
#include <string>
#include <vector>

// ---- The edition that is running ---------------------------------------------------------------

/// What the host says about the program: its name in messages, the one line of what it is, and
/// the FAT kinds it reads. Each edition defines EDITION once.
struct EDITIONFACTS {
  const char* NAME;         // "fatfetch" or "recover"
  const char* WHATITIS;     // one line for --version
  const char* VOLUMEKINDS;  // "FAT32", "FAT16 and FAT12": for --help
};
extern const EDITIONFACTS EDITION;

// ---- Host options and the command tail ---------------------------------------------------------

/// Reads the host options in front of the DOS words (--drive X=PATH[@N], --help, --version, --)
/// and builds the command tail from the words after them. --help and --version print and end the
/// program with status 0; a bad option prints one line on stderr and ends it with status 64.
/// ARGUMENTS holds the words after the program name.
void READHOSTOPTIONS(const std::vector<std::string>& ARGUMENTS);

/// What the host options asked for, beside the drives. Written by READHOSTOPTIONS, then only
/// read.
struct HOSTSETTINGS {
  bool LIST = false;        // --list: list what is on the volume under the path
  bool JSON = false;        // --json: the listing as one JSON object a line (with --list)
  bool COPYALL = false;     // --copy-all: copy everything under the path into a folder
  bool DELETED = false;     // --deleted: deleted entries too
  bool ANYWRITER = false;   // --any-writer: entries as today's systems and clockless devices write them
  uint16_t CODEPAGE = 437;  // --codepage 437 or 850: the character set of the short names
};

/// The host options of this run (all at their defaults until READHOSTOPTIONS has run).
const HOSTSETTINGS& SETTINGS();

/// The command tail as DOS hands it over: the DOS words joined by single blanks, in code page
/// 437 (UTF-8 text whose every character exists in code page 437 is converted; any other text
/// passes unchanged). Empty until READHOSTOPTIONS has run.
const std::string& COMMANDTAIL();

/// The DOS words as the user typed them (after the host options), one per argument, unchanged:
/// for the modes that take a host folder's name among them. Empty until READHOSTOPTIONS has run.
const std::vector<std::string>& DOSWORDS();

/// Tells the file services how the user typed the output file's name (code page 437) and what
/// it became upper-cased: a DOS name equal to UPPERCASED is opened under the user's own spelling
/// TYPED, since DOS names are case-insensitive and the host's are not.
void SETTYPEDOUTPUT(const std::string& TYPED, const std::string& UPPERCASED);

// ---- Drive table -------------------------------------------------------------------------------

/// Maps a DOS drive to a volume, from the value of a --drive option: "X=PATH" or "X=PATH@N".
/// PATH is opened read-only; it must be a regular file or a block device. Without @N, when
/// sector 0 is not itself a plausible boot sector, the volume is the first EFI system or
/// Microsoft basic data partition of a GPT disk (sector 0 a protective MBR; a damaged primary
/// GPT gives way to its backup), or the first FAT partition of an MBR in sector 0; otherwise it
/// is the whole of PATH. @N asks for GPT entry N of a GPT disk, else for primary partition N.
/// Returns true when the drive is mapped; otherwise PROBLEM holds one line naming what is wrong
/// and nothing is mapped.
bool MAPDRIVE(const std::string& OPTION, std::string& PROBLEM);

/// Whether DOS drive DRIVE (1 = A:, 26 = Z:) has a volume behind it.
bool DRIVEMAPPED(const uint8_t& DRIVE);

/// The number of 512-byte sectors of the volume behind DOS drive DRIVE (1 = A:); 0 when the
/// drive is not mapped.
uint64_t DRIVESECTORS(const uint8_t& DRIVE);

/// Closes every mapped drive and forgets the table (a new run in the same process).
void FORGETDRIVES();

// ---- Sector reads ------------------------------------------------------------------------------

/// Reads COUNT 512-byte sectors of DOS drive DRIVE (1 = A:) from FIRSTSECTOR into DESTINATION,
/// which holds CAPACITY bytes (the stand-in for DOS interrupt 21h function 7305h). A sector that
/// cannot be read (an I/O error, past the volume's end, or a drive with no mapping) arrives as
/// zero bytes and is counted. Never writes past CAPACITY; never writes to the drive.
void EXTENDEDREAD(const uint8_t& DRIVE, const uint32_t& FIRSTSECTOR, const uint16_t& COUNT,
                  uint8_t& DESTINATION, const uint32_t& CAPACITY);

/// The same read for a drive counted from 0 (0 = A:), the stand-in for DOS interrupt 25h.
void ABSOLUTEREAD(const uint8_t& DRIVE, const uint32_t& FIRSTSECTOR, const uint16_t& COUNT,
                  uint8_t& DESTINATION, const uint32_t& CAPACITY);

/// How many sectors have arrived as zeros because they could not be read, since the start.
uint64_t FAILEDSECTORS();

// ---- Console -----------------------------------------------------------------------------------

/// Prints TEXT (code page 437) on the console as one line ended by CR LF. Bytes from 0x80 are
/// written as UTF-8; the control codes 1 to 31 and 127, which can only come from the volume's own
/// bytes, are shown as their code page 437 glyphs so that they cannot drive the terminal.
void PRINTLINE(const std::string& TEXT);

/// Prints one host message on stderr, after the program's name ("fatfetch: TEXT").
void HOSTMESSAGE(const std::string& TEXT);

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

/// Ends the program with STATUS, after flushing the console.
[[noreturn]] void ENDPROGRAM(const int& STATUS);

/// The runtime's error stop: one line on the console naming NUMBER (and DETAIL, when not
/// empty), then the program ends with NUMBER as its exit status.
[[noreturn]] void ERRORSTOP(const uint16_t& NUMBER, const std::string& DETAIL = "");

/// A usage error found after start-up: one host message on stderr, exit status 64.
[[noreturn]] void USAGESTOP(const std::string& TEXT);

/// DIVIDEND \ DIVISOR, truncating; a zero DIVISOR is error stop 11, as the DOS runtime's
/// division trap.
uint64_t DIVIDE(const uint64_t& DIVIDEND, const uint64_t& DIVISOR);

// ---- Output file services ----------------------------------------------------------------------
// DOS semantics: every call returns 0 or a DOS error number (2 file not found, 3 path not found,
// 4 too many open files, 5 access denied, 29 write fault, 61 disk full).

/// Opens an existing file for reading and writing, without emptying it, at its first byte.
/// Returns 2 when there is no such file, and 5 when NAME is the image or device of a mapped
/// drive: a recovery never writes to the volume it reads.
uint16_t FILEOPEN(const std::string& NAME, uint16_t& HANDLE);

/// Creates a missing file, empty, for reading and writing. Returns 3 when its folder is missing.
uint16_t FILECREATE(const std::string& NAME, uint16_t& HANDLE);

/// Writes COUNT bytes from DATA at the current position; WRITTEN says how many were taken. A
/// write of zero bytes cuts the file at the current position (a device is left as it is).
uint16_t FILEWRITE(const uint16_t& HANDLE, const uint8_t& DATA, const uint32_t& COUNT,
                   uint32_t& WRITTEN);

/// Closes the file.
void FILECLOSE(const uint16_t& HANDLE);

/// One line on why the last file service failed (the name and the host's reason), for the
/// error stop that follows.
const std::string& FILEPROBLEM();

// ---- Folder services for the bulk copy ---------------------------------------------------------
// Every name here is one host file name (UTF-8), never a path: the caller has made it safe. A
// folder is a handle to an open folder; everything below it is opened relative to it, and a
// symbolic link found there is never followed. Calls return 0 or a DOS error number, as above.

/// Opens the host folder PATH (a path as the user typed it), creating it first when it is missing
/// (its parent must exist). Returns 3 when it cannot be made or opened as a folder.
uint16_t FOLDEROPEN(const std::string& PATH, int32_t& FOLDER);

/// Opens the folder NAME inside FOLDER, creating it when it is missing. A name that is a
/// symbolic link or anything but a folder is refused (5); CREATED says whether this call made it.
uint16_t SUBFOLDEROPEN(const int32_t& FOLDER, const std::string& NAME, int32_t& CHILD, bool& CREATED);

/// Creates the new file NAME inside FOLDER for writing. Never opens what is already there: an
/// existing name (a file, a folder or a symbolic link) returns 80, the DOS number for a file that
/// exists, and nothing is touched.
uint16_t NEWFILEIN(const int32_t& FOLDER, const std::string& NAME, uint16_t& HANDLE);

/// Sets the modification time of the open file HANDLE to the local time given (and its access
/// time with it); a time the host cannot represent leaves the file as it is.
void SETFILETIME(const uint16_t& HANDLE, const uint16_t& YEAR, const uint16_t& MONTH, const uint16_t& DAY,
                 const uint16_t& HOURS, const uint16_t& MINUTES, const uint16_t& SECONDS);

/// Closes a folder opened by FOLDEROPEN or SUBFOLDEROPEN.
void FOLDERCLOSE(const int32_t& FOLDER);

/// One line on why the last folder service failed (the name and the host's reason).
const std::string& FOLDERPROBLEM();
