#include "platform/host_options.h"

#include <cstdio>

#include "platform/drive_table.h"
#include "platform/edition.h"
#include "platform/end_program.h"
#include "platform/host_names.h"
#include "platform/run_end.h"
#include "platform/settings.h"
#include "text/code_page.h"

static std::string TAIL;
static std::vector<std::string> WORDS;           // the DOS words, each in the code page
static std::vector<std::string> TYPEDARGUMENTS;  // the DOS words as typed
static HOSTSETTINGS CHOSEN;
// One answer for the whole tail, not for each word: when true, names held in the code page are
// turned back into UTF-8 for the host and for messages.
static bool TAILINUTF8 = false;
static bool HAVETYPEDOUTPUT = false;
static std::string TYPEDOUTPUT;
static std::string UPPERCASEDOUTPUT;

const std::string& COMMANDTAIL() { return TAIL; }

const HOSTSETTINGS& SETTINGS() { return CHOSEN; }

const std::vector<std::string>& DOSWORDS() { return WORDS; }

const std::vector<std::string>& TYPEDWORDS() { return TYPEDARGUMENTS; }

// Converts TEXT back to the tail's encoding first, then replaces control bytes, so that a name
// cannot move the cursor or break a line when shown. Byte 27 becomes \x1B: 27 >> 4 gives 1, and 27
// & 15 gives 11, the digit B.
std::string TYPEDSPELLING(const std::string& TEXT) {
  const std::string SPELLED = TAILINUTF8 ? CODEPAGETOUTF8(TEXT, CHOSEN.CODEPAGE, false) : TEXT;
  std::string SHOWN;
  for (const char& C : SPELLED) {
    // Where char is signed, a byte such as 0xC3 would be negative without this cast, fail the test
    // for 32 and index HEX out of range.
    const uint8_t CODE = static_cast<uint8_t>(C);
    if (CODE >= 32 && CODE != 127) {
      SHOWN += C;
      continue;
    }
    static const char HEX[] = "0123456789ABCDEF";
    SHOWN += std::string("\\x") + HEX[CODE >> 4] + HEX[CODE & 15];
  }
  return SHOWN;
}

// The three statics must be set before the last call, because HOSTFILENAME reads them to find the
// typed spelling by which standard output is recognised.
void SETTYPEDOUTPUT(const std::string& TYPED, const std::string& UPPERCASED) {
  HAVETYPEDOUTPUT = true;
  TYPEDOUTPUT = TYPED;
  UPPERCASEDOUTPUT = UPPERCASED;
  CHOOSECONSOLE(HOSTFILENAME(UPPERCASED));
}

// The match with the upper-cased form is exact: once photo.jpg was typed, PHOTO.JPG gives
// photo.jpg, while other names keep the case they came in. Conversion comes last, so both
// spellings are taken to be in the code page.
std::string HOSTFILENAME(const std::string& NAME) {
  const std::string& SPELLING = HAVETYPEDOUTPUT && NAME == UPPERCASEDOUTPUT ? TYPEDOUTPUT : NAME;
  return TAILINUTF8 ? CODEPAGETOUTF8(SPELLING, CHOSEN.CODEPAGE, false) : SPELLING;
}

static void PRINTUSAGE() {
  const std::string NAME = EDITION.NAME;
  if (EDITION.USAGE) {
    std::string TEXT = EDITION.USAGE;
    for (size_t AT = TEXT.find("%s"); AT != std::string::npos; AT = TEXT.find("%s", AT))
      TEXT.replace(AT, 2, NAME);
    std::fputs(TEXT.c_str(), stdout);
    return;
  }
  std::printf(
      "Usage: %s [--drive X=IMAGE[@N]]... [--] X:\\DIR\\FILE.EXT OUTFILE\n"
      "       %s [--drive X=IMAGE[@N]]... --list [--json] [--deleted] X:\\PATH...\n"
      "       %s [--drive X=IMAGE[@N]]... --copy-all [--deleted] X:\\PATH... OUTDIR\n"
      "%s\n"
      "\n"
      "Host options, before the DOS words (any other word with - in front is refused: -V, 64):\n"
      "  --drive X=PATH    DOS drive X: is the image file or block device PATH, read-only;\n"
      "                    on an MBR or GPT disk, its first FAT partition; --volumes: all\n"
      "  --drive X=PATH@N  X: is partition N of the MBR or GPT disk PATH; X=PATH@+S: at sector S\n"
      "  --list [--json]   list every entry under each PATH (X:\\ all, orphans too); --json: JSON\n"
      "  --copy-all        copy every file under each PATH into the folder OUTDIR (orphans into\n"
      "                    OUTDIR/FOUND.000); never overwrites, never follows a link there\n"
      "  --deleted         deleted entries too: ? stands for a deleted name's lost first\n"
      "                    character (C:\\DOCS\\?EPORT.TXT); another file may hold its clusters "
      "now\n"
      "  --any-writer      entries as today's systems and clockless devices write them (creation\n"
      "                    stamps, date 0 or 1980), a stale one too; the default where a live\n"
      "                    root entry carries creation or access stamps (stderr says so)\n"
      "  --dos-rules       entries only as DOS writes them   --no-fat  never read the FATs\n"
      "  --codepage 850    names in code page 850   --layout inferred|boot  the folders' layout\n"
      "  --help            this text   --version  the program's version   --  ends the options\n"
      "\n"
      "DOS words: the file's path on a %s volume (short or long names, \\ or /), then the output.\n"
      "No wildcards (C:\\DCIM\\*.JPG: 64): --list shows the names, --copy-all copies a folder.\n"
      "No words, or /? or -H alone: the DOS help. Output - is stdout, the report stderr.\n"
      "\n"
      "Exit status:\n"
      "  0  the file was copied (or help shown)   1  the file was not found\n"
      "  64 usage error                           65 no usable volume on the drive\n"
      "  66 the path was ambiguous: the first of several candidates was copied\n"
      "  74 copied, some sectors as zeros or bytes maybe another's; or not found, some unreadable\n"
      "  --list: 0 something listed, 1 nothing under PATH, 74 sectors could not be read\n"
      "  --copy-all: 0 all copied whole, 1 nothing under PATH, 74 some with unreadable sectors,\n"
      "     past the volume's end or running into another entry, 73 some not written\n"
      "  several PATHs: the worst of theirs, a failure (65, 73) over 74 over 1 over 0\n"
      "  2, 3, 4, 5, 29, 61  error stop: the output file could not be opened or written\n"
      "  11 error stop: division by zero (a guard)  71 out of memory\n"
      "  72 stdout could not be written            75 the output is in use by another run\n"
      "  77 the image or device may not be read by this user: run as root, or image it first\n"
      "  128+N  interrupted by signal N; the output is cut at the last byte written\n"
      "\n"
      "Example:\n"
      "  %s --drive C=card.img 'C:\\DCIM\\100PHOTO\\IMG_0001.JPG' photo.jpg\n"
      "  %s --drive C=card.img --list 'C:\\'\n"
      "  %s --drive C=card.img --copy-all 'C:\\DCIM' 'C:\\DOCS' rescued\n",
      NAME.c_str(), NAME.c_str(), NAME.c_str(), EDITION.WHATITIS, EDITION.VOLUMEKINDS, NAME.c_str(),
      NAME.c_str(), NAME.c_str());
}

void READHOSTOPTIONS(const std::vector<std::string>& ARGUMENTS, VOLUMEFINDER& FINDVOLUME) {
  PREPARERUN();
  CHOOSECONSOLE("");
  // --volumes is known before any drive is mapped, wherever it stands among the host options:
  // the mode reads every volume on the drive's path itself, and the finder then spares the disk
  // the search for the one volume the drive would map to (a second pass over the whole disk).
  for (size_t I = 0; I < ARGUMENTS.size() && ARGUMENTS[I] != "--"; ++I)
    CHOSEN.VOLUMES = CHOSEN.VOLUMES || ARGUMENTS[I] == "--volumes";
  size_t AT = 0;
  while (AT < ARGUMENTS.size()) {
    const std::string& WORD = ARGUMENTS[AT];
    if (WORD == "--") {
      ++AT;
      break;
    }
    if (WORD == "--help") {
      PRINTUSAGE();
      ENDPROGRAM(0);
    }
    if (WORD == "--version") {
      std::printf("%s %s\n%s\n", EDITION.NAME, FATFETCHVERSION, EDITION.WHATITIS);
      ENDPROGRAM(0);
    }
    if (WORD == "--drive" || WORD.compare(0, 8, "--drive=") == 0) {
      std::string VALUE;
      if (WORD == "--drive") {
        if (AT + 1 >= ARGUMENTS.size()) USAGESTOP("--drive wants X=IMAGE (see --help)");
        VALUE = ARGUMENTS[++AT];
      } else {
        VALUE = WORD.substr(8);
      }
      std::string PROBLEM;
      if (!MAPDRIVE(VALUE, PROBLEM, FINDVOLUME)) {
        if (MAPDENIED()) PERMISSIONSTOP(PROBLEM);
        USAGESTOP(PROBLEM);
      }
      ++AT;
      continue;
    }
    if (WORD == "--list") {
      CHOSEN.LIST = true;
      ++AT;
      continue;
    }
    if (WORD == "--volumes") {
      CHOSEN.VOLUMES = true;
      ++AT;
      continue;
    }
    if (WORD == "--json") {
      CHOSEN.JSON = true;
      ++AT;
      continue;
    }
    if (WORD == "--copy-all") {
      CHOSEN.COPYALL = true;
      ++AT;
      continue;
    }
    if (WORD == "--deleted") {
      CHOSEN.DELETED = true;
      ++AT;
      continue;
    }
    if (WORD == "--no-fat") {
      CHOSEN.NOFAT = true;
      ++AT;
      continue;
    }
    if (WORD == "--any-writer") {
      CHOSEN.FATONLYOPTION = true;
      CHOSEN.ANYWRITER = true;
      ++AT;
      continue;
    }
    if (WORD == "--dos-rules") {
      CHOSEN.DOSRULES = true;
      ++AT;
      continue;
    }
    if (WORD == "--layout" || WORD.compare(0, 9, "--layout=") == 0) {
      std::string VALUE;
      if (WORD == "--layout") {
        if (AT + 1 >= ARGUMENTS.size()) USAGESTOP("--layout wants inferred or boot (see --help)");
        VALUE = ARGUMENTS[++AT];
      } else {
        VALUE = WORD.substr(9);
      }
      if (VALUE != "inferred" && VALUE != "boot")
        USAGESTOP("--layout wants inferred (the folder heads' layout) or boot (the boot sector's)");
      CHOSEN.LAYOUT = VALUE == "boot" ? 'B' : 'I';
      ++AT;
      continue;
    }
    if (WORD == "--codepage" || WORD.compare(0, 11, "--codepage=") == 0) {
      std::string VALUE;
      if (WORD == "--codepage") {
        if (AT + 1 >= ARGUMENTS.size()) USAGESTOP("--codepage wants 437 or 850 (see --help)");
        VALUE = ARGUMENTS[++AT];
      } else {
        VALUE = WORD.substr(11);
      }
      if (VALUE != "437" && VALUE != "850")
        USAGESTOP("--codepage wants 437 or 850, the code pages of DOS short names");
      CHOSEN.CODEPAGE = static_cast<uint16_t>(std::stoi(VALUE));
      CHOSEN.FATONLYOPTION = true;
      ++AT;
      continue;
    }
    // A word of one dash is no DOS path either ("-V", "-d"): only the DOS help words, and "-"
    // for standard output, begin so.
    const bool DOSHELP = WORD == "-?" || WORD == "-h" || WORD == "-H";
    if (WORD.size() > 1 && WORD[0] == '-' && !DOSHELP)
      USAGESTOP("unknown option " + WORD + " (see --help)");
    break;
  }
  REFUSECONSOLEONDRIVE();
  if (CHOSEN.LIST && CHOSEN.COPYALL)
    USAGESTOP("--list and --copy-all cannot be asked for together");
  if (CHOSEN.VOLUMES && (CHOSEN.LIST || CHOSEN.COPYALL))
    USAGESTOP("--volumes cannot be asked for with --list or --copy-all");
  if (CHOSEN.JSON && !CHOSEN.LIST && !CHOSEN.VOLUMES)
    USAGESTOP("--json goes with --list or --volumes");
  if (CHOSEN.ANYWRITER && CHOSEN.DOSRULES)
    USAGESTOP("--any-writer and --dos-rules cannot be asked for together");
  // Once the DOS words have begun, a word like a host option is one put in the wrong place: read
  // as a DOS word it would name another drive or output than the user meant.
  const bool ENDED = AT > 0 && ARGUMENTS[AT - 1] == "--";
  for (size_t I = AT; I < ARGUMENTS.size() && !ENDED; ++I)
    if (ARGUMENTS[I].compare(0, 2, "--") == 0)
      USAGESTOP("host options come first: " + ARGUMENTS[I] +
                " stands after the DOS words; put it before the path");
  std::string JOINED;
  TYPEDARGUMENTS.assign(ARGUMENTS.begin() + static_cast<long>(AT), ARGUMENTS.end());
  for (size_t I = AT; I < ARGUMENTS.size(); ++I) {
    if (I > AT) JOINED += ' ';
    JOINED += ARGUMENTS[I];
  }
  TAILINUTF8 = UTF8TOCODEPAGE(JOINED, CHOSEN.CODEPAGE, TAIL);
  WORDS.clear();
  for (size_t I = AT; I < ARGUMENTS.size(); ++I) {
    std::string WORD;
    if (TAILINUTF8) UTF8TOCODEPAGE(ARGUMENTS[I], CHOSEN.CODEPAGE, WORD);
    else WORD = ARGUMENTS[I];
    WORDS.push_back(WORD);
  }
}
