#pragma once
// The host layer: everything the programs ask of the operating system, behind a dozen
// procedures. It maps drive letters to images and devices and reads their sectors read-only,
// turns the command line into the command tail, prints on the console, opens and writes the one
// output file, and ends the run with its status. It is the only code that touches the operating
// system.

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
  const char* USAGE = nullptr;  // a program's own --help text, printed as it stands (its name in
                                // place of each %s); null: the FAT editions' text
};
extern const EDITIONFACTS EDITION;

// ---- Host options and the command tail ---------------------------------------------------------

/// How the volume inside a drive's image or device is found once it is open (see MAPDRIVE):
/// DRIVE (1 = A:) is mapped to the whole of its path, PARTITION is the N of @N (0 when none was
/// asked for), STARTSECTOR the SECTOR of @+SECTOR (NOSTARTSECTOR when none was). It reads the path's bytes with READIMAGEBYTES and may set the volume with
/// SETDRIVEVOLUME; it returns true, or false with one line in PROBLEM naming what is wrong.
/// Partition tables are on-disk records and are read above the host layer: the program hands
/// its finder (disk/partition_table.h) to READHOSTOPTIONS.
using VOLUMEFINDER = bool(const uint8_t& DRIVE, const uint16_t& PARTITION,
                          const uint64_t& STARTSECTOR, std::string& PROBLEM);

/// The STARTSECTOR of a --drive option without @+SECTOR.
constexpr uint64_t NOSTARTSECTOR = UINT64_MAX;

/// The finder that reads no partition table: the volume is the whole path, or with @+SECTOR all
/// of it from that sector on; @N is refused.
bool WHOLEPATHVOLUME(const uint8_t& DRIVE, const uint16_t& PARTITION, const uint64_t& STARTSECTOR,
                     std::string& PROBLEM);

/// Reads the host options in front of the DOS words (--drive X=PATH[@N], --help, --version, --)
/// and builds the command tail from the words after them. Each --drive is mapped as it comes, its
/// volume found by FINDVOLUME. --help and --version print and end the program with status 0; a
/// bad option prints one line on stderr and ends it with status 64. ARGUMENTS holds the words
/// after the program name. First, once per process, it prepares the run: descriptors 0 to 2
/// closed by the shell are opened on /dev/null before anything else is opened; SIGPIPE and
/// SIGXFSZ are ignored (the write fails instead); INT, TERM, HUP, QUIT and every other signal
/// whose default ends the process and that can be caught (USR1, USR2, ALRM, ...; not those a
/// fault of the program raises) end the run with 128 + the signal's number (a copy under way
/// cuts its output first); and running out of memory ends it as OUTOFMEMORY does.
void READHOSTOPTIONS(const std::vector<std::string>& ARGUMENTS,
                     VOLUMEFINDER& FINDVOLUME = WHOLEPATHVOLUME);

/// What the host options asked for, beside the drives. Written by READHOSTOPTIONS, then only
/// read.
struct HOSTSETTINGS {
  bool LIST = false;     // --list: list what is on the volume under the path
  bool JSON = false;     // --json: the listing as one JSON object a line (with --list)
  bool COPYALL = false;  // --copy-all: copy everything under the path into a folder
  bool DELETED = false;  // --deleted: deleted entries too
  bool ANYWRITER =
      false;  // --any-writer: entries as today's systems and clockless devices write them
  bool DOSRULES = false;  // --dos-rules: entries as DOS writes them, whoever wrote the volume
  uint16_t CODEPAGE = 437;  // --codepage 437 or 850: the character set of the short names
  bool NOFAT = false;       // --no-fat: never read the FAT, follow no chain
  bool FATONLYOPTION = false;  // --any-writer or --codepage was given: options of the FAT
                               // volumes' short names
  bool VOLUMES = false;     // --volumes: list the volumes on each drive's image or device
  char LAYOUT = 'A';        // --layout: 'A' as found (default), 'B' boot, 'I' inferred
};

/// The host options of this run (all at their defaults until READHOSTOPTIONS has run).
const HOSTSETTINGS& SETTINGS();

/// The command tail as DOS hands it over: the DOS words joined by single blanks, in the code
/// page of --codepage (437 by default; UTF-8 text whose every character exists in that code page
/// is converted; any other text passes unchanged). Empty until READHOSTOPTIONS has run.
const std::string& COMMANDTAIL();

/// The DOS words one by one, as the shell passed them after the host options, each in code page
/// 437 as COMMANDTAIL converts it: the command tail is these joined by single blanks. Lets the
/// command line see a blank the user put inside one word. Empty until READHOSTOPTIONS has run.
const std::vector<std::string>& DOSWORDS();

/// TEXT (in the run's code page, from the command tail) spelled as the user typed it, for a host
/// message: in UTF-8 when the tail came in UTF-8, with control bytes shown as \xNN.
std::string TYPEDSPELLING(const std::string& TEXT);

/// The DOS words as the user typed them (after the host options), one per argument, unchanged:
/// for the modes that take a host folder's name among them. Empty until READHOSTOPTIONS has run.
const std::vector<std::string>& TYPEDWORDS();

/// Tells the file services how the user typed the output file's name (code page 437) and what
/// it became upper-cased: a DOS name equal to UPPERCASED is opened under the user's own spelling
/// TYPED, since DOS names are case-insensitive and the host's are not. When the name means
/// standard output ("-", /dev/stdout, or the same file or pipe as standard output), the console's
/// lines go to stderr from now on, so that standard output holds the file's bytes alone.
void SETTYPEDOUTPUT(const std::string& TYPED, const std::string& UPPERCASED);

// ---- Drive table -------------------------------------------------------------------------------

/// Maps a DOS drive to a volume, from the value of a --drive option: "X=PATH", "X=PATH@N" or
/// "X=PATH@+SECTOR". PATH is opened read-only; it must be a regular file or a block device. The
/// drive is then the whole of PATH, and FINDVOLUME, given the drive, N (0 without @N) and SECTOR
/// (NOSTARTSECTOR without @+SECTOR), finds the volume in it. Returns true when the drive is mapped; otherwise PROBLEM holds one line naming what is
/// wrong and nothing is mapped.
bool MAPDRIVE(const std::string& OPTION, std::string& PROBLEM,
              VOLUMEFINDER& FINDVOLUME = WHOLEPATHVOLUME);

/// Whether the last MAPDRIVE that returned false refused the drive because this user may not
/// read its image or device (EACCES, EPERM): PROBLEM then says what to do next, and the run
/// ends with PERMISSIONSTOP, not as a usage error.
bool MAPDENIED();

/// The number of whole 512-byte sectors of the image or device behind DOS drive DRIVE, the
/// volume's and any others (0 when the drive is not mapped).
uint64_t IMAGESECTORS(const uint8_t& DRIVE);

/// The image or device behind DOS drive DRIVE, as the --drive option named it ("" when the drive
/// is not mapped).
std::string DRIVEIMAGE(const uint8_t& DRIVE);

/// Reads COUNT bytes of the image or device behind DOS drive DRIVE from its byte OFFSET (not the
/// volume's) into BYTES, for finding the volume in it: not through the sector reads, so nothing
/// is counted or read ahead. False unless every byte arrived; BYTES always holds COUNT bytes.
bool READIMAGEBYTES(const uint8_t& DRIVE, const uint64_t& OFFSET, const size_t& COUNT,
                    std::vector<uint8_t>& BYTES);

/// The same read into DESTINATION, which holds COUNT bytes, for a pass over a whole disk: its
/// buffer starts on a page boundary (platform/page_buffer.h), where the kernel's copy runs at
/// full speed. False unless every byte arrived; bytes that did not arrive are left as they were.
bool READIMAGEINTO(const uint8_t& DRIVE, const uint64_t& OFFSET, const size_t& COUNT,
                   uint8_t& DESTINATION);

/// Makes the volume of DOS drive DRIVE the SECTORS sectors from sector FIRSTSECTOR of its image
/// or device, which hold them (FIRSTSECTOR + SECTORS <= IMAGESECTORS).
void SETDRIVEVOLUME(const uint8_t& DRIVE, const uint64_t& FIRSTSECTOR, const uint64_t& SECTORS);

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
/// zero bytes and is counted. Never writes past CAPACITY; never writes to the drive. Threads may
/// read at once; the other host services belong to the thread that runs the program.
void EXTENDEDREAD(const uint8_t& DRIVE, const uint32_t& FIRSTSECTOR, const uint16_t& COUNT,
                  uint8_t& DESTINATION, const uint32_t& CAPACITY);

/// The same read for a drive counted from 0 (0 = A:), the stand-in for DOS interrupt 25h.
void ABSOLUTEREAD(const uint8_t& DRIVE, const uint32_t& FIRSTSECTOR, const uint16_t& COUNT,
                  uint8_t& DESTINATION, const uint32_t& CAPACITY);

/// Tells the host that COUNT sectors of DOS drive DRIVE from FIRSTSECTOR will be read soon, by
/// a pass that reads a long stretch in shares at once: the kernel starts reading them from the
/// image or device now, so that they are there when asked for. Nothing is read into the program,
/// and nothing is counted; sectors outside the volume are left alone.
void READSOON(const uint8_t& DRIVE, const uint64_t& FIRSTSECTOR, const uint64_t& COUNT);

/// The first sector from FIRSTSECTOR on of DOS drive DRIVE's volume that may hold data: where an
/// image file has a hole (the kernel's SEEK_DATA), its sectors read as zeros and a pass may skip
/// them unread. FIRSTSECTOR itself for a block device, or when the host cannot tell; the volume's
/// sector count when only a hole is left. Reads nothing and counts nothing.
uint64_t NEXTDATASECTOR(const uint8_t& DRIVE, const uint64_t& FIRSTSECTOR);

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

// ---- Console -----------------------------------------------------------------------------------

/// Prints TEXT (in the code page of --codepage, 437 by default) on the console as one line ended
/// by CR LF: on stdout, or on stderr when the output file is standard output. Bytes from 0x80 are
/// written as UTF-8; the control codes 1 to 31 and 127, which can only come from the volume's own
/// bytes, are shown as their DOS glyphs so that they cannot drive the terminal, and NUL as a
/// blank, as the DOS screen shows it.
void PRINTLINE(const std::string& TEXT);

/// Prints one host message on stderr, after the program's name ("fatfetch: TEXT"). Control
/// bytes in TEXT (typed text it echoes) are shown escaped ("\x1B"), never sent to the terminal.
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

// ---- Output file services ----------------------------------------------------------------------
// DOS semantics: every call returns 0 or a DOS error number (2 file not found, 3 path not found,
// 4 too many open files, 5 access denied, 29 write fault, 61 disk full).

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

// ---- Folder services for the bulk copy ---------------------------------------------------------
// Every name here is one host file name (UTF-8), never a path: the caller has made it safe. A
// folder is a handle to an open folder; everything below it is opened relative to it, and a
// symbolic link found there is never followed. Calls return 0 or a DOS error number, as above.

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
