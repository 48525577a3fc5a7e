#include <cstdio>

#include "platform/code_page.h"
#include "platform/host.h"
#include "platform/host_names.h"

static std::string TAIL;
static std::vector<std::string> WORDS;
static HOSTSETTINGS CHOSEN;
static bool TAILINUTF8 = false;
static bool HAVETYPEDOUTPUT = false;
static std::string TYPEDOUTPUT;
static std::string UPPERCASEDOUTPUT;

const std::string& COMMANDTAIL() { return TAIL; }

const std::vector<std::string>& DOSWORDS() { return WORDS; }

const HOSTSETTINGS& SETTINGS() { return CHOSEN; }

void SETTYPEDOUTPUT(const std::string& TYPED, const std::string& UPPERCASED) {
  HAVETYPEDOUTPUT = true;
  TYPEDOUTPUT = TYPED;
  UPPERCASEDOUTPUT = UPPERCASED;
}

std::string HOSTFILENAME(const std::string& NAME) {
  const std::string& SPELLING =
      HAVETYPEDOUTPUT && NAME == UPPERCASEDOUTPUT ? TYPEDOUTPUT : NAME;
  return TAILINUTF8 ? CP437TOUTF8(SPELLING, false) : SPELLING;
}

static void PRINTUSAGE() {
  const std::string NAME = EDITION.NAME;
  std::printf(
      "Usage: %s [--drive X=IMAGE[@N]]... [--] X:\\DIR\\FILE.EXT OUTFILE\n"
      "       %s [--drive X=IMAGE[@N]]... --list [--json] [--deleted] X:\\PATH\n"
      "       %s [--drive X=IMAGE[@N]]... --copy-all [--deleted] X:\\PATH OUTDIR\n"
      "%s\n"
      "\n"
      "Host options, before the DOS words:\n"
      "  --drive X=PATH    DOS drive X: is the image file or block device PATH, read-only;\n"
      "                    on an MBR or GPT disk, its first FAT partition\n"
      "  --drive X=PATH@N  DOS drive X: is partition N of the MBR or GPT disk PATH\n"
      "  --list            list every entry under PATH (X:\\ the whole volume, with orphans)\n"
      "  --json            with --list: one JSON object a line\n"
      "  --copy-all        copy every file under PATH into the folder OUTDIR (orphans into\n"
      "                    OUTDIR/FOUND.000); never overwrites, never follows a link there\n"
      "  --deleted         deleted entries too (a deleted file's clusters may hold another's data)\n"
      "  --help            this text          --version  the program's version\n"
      "  --                ends the host options\n"
      "\n"
      "DOS words: the full path of the file on a %s volume, then the output file.\n"
      "A line of no words, or of /? or -H alone, prints the DOS help.\n"
      "\n"
      "Exit status:\n"
      "  0  the file was copied (or help shown)   1  the file was not found\n"
      "  64 usage error                           65 no usable volume on the drive\n"
      "  74 copied, but some sectors could not be read and were written as zeros\n"
      "  --list: 0 something listed, 1 nothing under PATH, 74 sectors could not be read\n"
      "  --copy-all: 0 all copied whole, 1 nothing under PATH, 74 some with unreadable sectors,\n"
      "     past the volume's end or running into another entry, 73 some not written\n"
      "  2, 3, 4, 5, 29, 61  error stop: the output file could not be opened or written\n"
      "  11 error stop: division by zero\n"
      "\n"
      "Example:\n"
      "  %s --drive C=card.img 'C:\\DCIM\\100PHOTO\\IMG_0001.JPG' photo.jpg\n"
      "  %s --drive C=card.img --list 'C:\\'\n"
      "  %s --drive C=card.img --copy-all 'C:\\' rescued\n",
      NAME.c_str(), NAME.c_str(), NAME.c_str(), EDITION.WHATITIS, EDITION.VOLUMEKINDS,
      NAME.c_str(), NAME.c_str(), NAME.c_str());
}

void READHOSTOPTIONS(const std::vector<std::string>& ARGUMENTS) {
  size_t AT = 0;
  while (AT < ARGUMENTS.size()) {
    const std::string& WORD = ARGUMENTS[AT];
    if (WORD == "--") { ++AT; break; }
    if (WORD == "--help") { PRINTUSAGE(); ENDPROGRAM(0); }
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
      if (!MAPDRIVE(VALUE, PROBLEM)) USAGESTOP(PROBLEM);
      ++AT;
      continue;
    }
    if (WORD == "--list") { CHOSEN.LIST = true; ++AT; continue; }
    if (WORD == "--json") { CHOSEN.JSON = true; ++AT; continue; }
    if (WORD == "--copy-all") { CHOSEN.COPYALL = true; ++AT; continue; }
    if (WORD == "--deleted") { CHOSEN.DELETED = true; ++AT; continue; }
    if (WORD == "--any-writer") { CHOSEN.ANYWRITER = true; ++AT; continue; }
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
      ++AT;
      continue;
    }
    if (WORD.compare(0, 2, "--") == 0) USAGESTOP("unknown option " + WORD + " (see --help)");
    break;
  }
  if (CHOSEN.LIST && CHOSEN.COPYALL) USAGESTOP("--list and --copy-all cannot be asked for together");
  if (CHOSEN.JSON && !CHOSEN.LIST) USAGESTOP("--json goes with --list");
  std::string JOINED;
  WORDS.assign(ARGUMENTS.begin() + static_cast<long>(AT), ARGUMENTS.end());
  for (size_t I = AT; I < ARGUMENTS.size(); ++I) {
    if (I > AT) JOINED += ' ';
    JOINED += ARGUMENTS[I];
  }
  TAILINUTF8 = UTF8TOCP437(JOINED, TAIL);
}
