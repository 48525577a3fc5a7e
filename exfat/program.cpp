#include "exfat/program.h"

#include <cstdio>
#include <map>
#include <memory>

#include "disk/partition_table.h"
#include "exfat/copy.h"
#include "exfat/records.h"
#include "exfat/tree.h"
#include "inventory/listing.h"
#include "inventory/text_forms.h"
#include "inventory/volume_list.h"
#include "platform/console.h"
#include "platform/edition.h"
#include "platform/end_program.h"
#include "platform/exit_status.h"
#include "platform/host_options.h"
#include "platform/output_file.h"
#include "platform/page_buffer.h"
#include "platform/progress.h"
#include "platform/settings.h"
#include "platform/unread_sectors.h"
#include "recovery/outcome.h"

static const char USAGETEXT[] =
    "Usage: %s [--drive X=IMAGE[@N]]... [--deleted] [--no-fat] X:\\PATH OUTFILE\n"
    "       %s [--drive X=IMAGE[@N]]... --list [--json] [--deleted] [--no-fat] X:\\PATH...\n"
    "       %s [--drive X=IMAGE[@N]]... --copy-all [--deleted] [--no-fat] X:\\PATH... OUTDIR\n"
    "Copies files off an exFAT volume (an SD or SDXC card, a USB stick, a camera's card) by\n"
    "its entry sets and their checksums, without the allocation bitmap.\n"
    "\n"
    "Options:\n"
    "  --drive X=PATH    drive X: is the image file or block device PATH, read-only; on an\n"
    "                    MBR or GPT disk, its first exFAT partition (MBR type 0x07, GPT basic\n"
    "                    data)\n"
    "  --drive X=PATH@N  drive X: is partition N of the MBR or GPT disk PATH\n"
    "  --list            list every entry under each PATH (X:\\ the whole volume, with the\n"
    "                    directories found in the cluster heap under X:\\FOUND.000)\n"
    "  --json            with --list: one JSON object a line\n"
    "  --copy-all        copy every file under each PATH into the folder OUTDIR; never\n"
    "                    overwrites, never follows a link there\n"
    "  --deleted         deleted entries too, by their whole names\n"
    "  --no-fat          never read the FAT: files without NoFatChain are read as consecutive\n"
    "                    clusters (for a FAT known to be stale)\n"
    "  --help            this text          --version  the program's version\n"
    "  --                ends the options\n"
    "\n"
    "PATH: X:\\DIR\\FILE in UTF-8, in any case, with \\ or / between names; one word (quote it).\n"
    "OUTFILE - is standard output. Standard output carries data only; messages go to stderr.\n"
    "\n"
    "Exit status:\n"
    "  0  copied whole (or listed)               1  not found, or nothing under PATH\n"
    "  64 usage error                            65 no usable exFAT volume on the drive\n"
    "  66 the path was ambiguous: the first of several entries was copied\n"
    "  73 --copy-all: some files not written (a file of that name was there, or a write failed)\n"
    "  74 copied or listed, but some bytes may be wrong: sectors unreadable (zeros), a FAT\n"
    "     chain that could not be trusted (consecutive clusters read), past the heap, a\n"
    "     deleted file whose clusters a live entry holds now, or entry sets that failed\n"
    "  2, 3, 4, 5, 29, 61  error stop: the output file could not be opened or written\n"
    "  71 out of memory   72 stdout could not be written   75 the output is in use\n"
    "  128+N  interrupted by signal N; the output is cut at the last byte written\n"
    "\n"
    "Example:\n"
    "  %s --drive C=card.img 'C:\\DCIM\\100GOPRO\\GX010001.MP4' clip.mp4\n"
    "  %s --drive C=card.img --list 'C:\\'\n"
    "  %s --drive C=card.img --copy-all 'C:\\' rescued\n";

const EDITIONFACTS EDITION = {
    "exfatfetch",
    "Copies files off an exFAT volume by its entry sets and their checksums, without the "
    "allocation bitmap.",
    "exFAT", USAGETEXT};

namespace {

// A path on a drive: its letter and its names, each as UTF-16 units and as typed.
struct TYPEDPATHS {
  std::string TYPED;
  uint8_t DRIVE = 0;
  std::vector<std::vector<uint16_t>> UNITS;
  std::vector<std::string> NAMES;
};

std::string SHOWN(const std::string& TEXT) { return TERMINALTEXT(TEXT); }

void PARSEPATH(const std::string& WORD, TYPEDPATHS& PATH) {
  PATH.TYPED = WORD;
  const char LETTER = WORD.empty() ? '\0' : WORD[0];
  const bool ISLETTER = (LETTER >= 'A' && LETTER <= 'Z') || (LETTER >= 'a' && LETTER <= 'z');
  if (!ISLETTER || WORD.size() < 2 || WORD[1] != ':')
    USAGESTOP("the path '" + SHOWN(WORD) + "' names no drive: write it as C:\\DIR\\FILE");
  PATH.DRIVE = static_cast<uint8_t>((LETTER & ~0x20) - 'A' + 1);
  std::string NAME;
  for (size_t AT = 2; AT <= WORD.size(); ++AT) {
    if (AT < WORD.size() && WORD[AT] != '\\' && WORD[AT] != '/') {
      NAME += WORD[AT];
      continue;
    }
    if (NAME.empty()) continue;
    std::vector<uint16_t> UNITS;
    if (!NAMEUNITS(NAME, UNITS))
      USAGESTOP("the path '" + SHOWN(WORD) + "' is not UTF-8: exFAT names are typed in UTF-8");
    PATH.UNITS.push_back(UNITS);
    PATH.NAMES.push_back(NAME);
    NAME.clear();
  }
}

// The walked volumes, one per drive.
std::map<uint8_t, std::unique_ptr<EXFATTREE>> TREES;

// The tree of PATH's drive, walked once; null after the line that says why there is none.
EXFATTREE* TREEOF(const TYPEDPATHS& PATH) {
  auto FOUND = TREES.find(PATH.DRIVE);
  if (FOUND != TREES.end()) return FOUND->second.get();
  std::unique_ptr<EXFATTREE> TREE(new EXFATTREE());
  std::vector<std::string> NOTES;
  std::string PROBLEM;
  const bool OPENED = WALKVOLUME(PATH.DRIVE, SETTINGS().NOFAT, SETTINGS().DELETED, *TREE, NOTES, PROBLEM);
  for (const std::string& NOTE : NOTES) HOSTMESSAGE(NOTE);
  if (!OPENED) {
    HOSTMESSAGE(PROBLEM);
    return nullptr;
  }
  if (TREE->ROOT.DOUBTFUL)
    HOSTMESSAGE("the root directory's FAT chain could not be trusted (" + TREE->ROOT.WHY +
                "): its later clusters were read as the consecutive clusters after its first, "
                "which may be another's");
  return TREES.emplace(PATH.DRIVE, std::move(TREE)).first->second.get();
}

bool ISFOUNDFOLDER(const EXFATTREE& TREE, const std::vector<uint16_t>& UNITS) {
  std::vector<uint16_t> FOUND;
  NAMEUNITS("FOUND.000", FOUND);
  return SAMENAME(UNITS, FOUND, TREE.UPCASE);
}

// How the path came out: the node it names (-1 the root), or why none.
struct RESOLVED {
  int32_t NODE = -1;
  bool FOUND = false;
  bool AMBIGUOUS = false;
  std::string WHYNOT;
};

RESOLVED RESOLVEAS(EXFATTREE& TREE, const TYPEDPATHS& PATH, const bool& WITHDELETED) {
  RESOLVED R;
  std::string FOLDER = std::string(1, TREE.VOLUME.LETTER) + ":\\";
  const std::vector<int32_t>* LIST = nullptr;
  std::vector<int32_t> ROOTLIVE, FOUNDTOPS;
  for (size_t I = 0; I < PATH.UNITS.size(); ++I) {
    if (I == 0) {
      for (const int32_t& N : TREE.TOP)
        if (!TREE.NODES[size_t(N)].FOUNDFOLDER) ROOTLIVE.push_back(N);
      LIST = &ROOTLIVE;
    }
    int32_t TAKEN = -1, DELETEDONE = -1;
    size_t MATCHES = 0, DELETEDMATCHES = 0;
    for (const int32_t& N : *LIST) {
      const EXFATNODE& NODE = TREE.NODES[size_t(N)];
      if (!NAMEMATCHES(TREE, NODE, PATH.UNITS[I])) continue;
      if (NODE.STATE == DELETEDENTRY && !WITHDELETED) continue;
      if (NODE.STATE == DELETEDENTRY) {
        if (DELETEDMATCHES++ == 0) DELETEDONE = N;
        continue;
      }
      if (MATCHES++ == 0) TAKEN = N;
    }
    // A live entry wins over deleted ones of its name; two of the same kind leave it open.
    if (TAKEN < 0) TAKEN = DELETEDONE;
    if (MATCHES > 1 || (MATCHES == 0 && DELETEDMATCHES > 1)) R.AMBIGUOUS = true;
    if (TAKEN < 0 && I == 0 && ISFOUNDFOLDER(TREE, PATH.UNITS[0])) {
      PASSOVERHEAP(TREE, WITHDELETED);
      FOUNDTOPS.clear();
      for (const int32_t& N : TREE.TOP)
        if (TREE.NODES[size_t(N)].FOUNDFOLDER) FOUNDTOPS.push_back(N);
      if (PATH.UNITS.size() == 1) {
        R.WHYNOT = FOLDER + "FOUND.000 is the folder of what the pass over the cluster heap finds: "
                   "--list '" + FOLDER + "' shows it with the rest, and names each folder in it";
        return R;
      }
      LIST = &FOUNDTOPS;
      FOLDER += "FOUND.000\\";
      continue;
    }
    if (TAKEN < 0) {
      const std::string SHOWNFOLDER = FOLDER.size() > 3 ? FOLDER.substr(0, FOLDER.size() - 1) : FOLDER;
      R.WHYNOT = SHOWNFOLDER + " holds no entry " + PATH.NAMES[I] + " (" + GROUPED(LIST->size()) +
                 (LIST->size() == 1 ? " entry" : " entries") + " read)";
      return R;
    }
    const EXFATNODE& NODE = TREE.NODES[size_t(TAKEN)];
    R.NODE = TAKEN;
    if (I + 1 < PATH.UNITS.size() && !NODE.ISDIR()) {
      R.WHYNOT = FOLDER + PATH.NAMES[I] + " is a file, not a folder: nothing is under it";
      return R;
    }
    FOLDER += PATH.NAMES[I] + "\\";
    LIST = &NODE.CHILDREN;
  }
  R.FOUND = true;
  return R;
}

RESOLVED RESOLVE(EXFATTREE& TREE, const TYPEDPATHS& PATH) {
  return RESOLVEAS(TREE, PATH, SETTINGS().DELETED);
}

// The path where NODE stands, for a message.
std::string NODEPATH(const EXFATTREE& TREE, const int32_t& NODE) {
  std::string PATH;
  int32_t AT = NODE;
  bool FOUND = false;
  while (AT >= 0) {
    const EXFATNODE& N = TREE.NODES[size_t(AT)];
    PATH = "\\" + N.NAME + PATH;
    FOUND = N.FOUNDFOLDER;
    AT = N.PARENT;
  }
  return std::string(1, TREE.VOLUME.LETTER) + ":" + (FOUND ? "\\FOUND.000" : "") + PATH;
}

int BROKENSTATUS(const EXFATTREE& TREE) {
  if (TREE.BROKENSETS == 0) return COPIED;
  HOSTMESSAGE(GROUPED(TREE.BROKENSETS) + (TREE.BROKENSETS == 1 ? " entry set" : " entry sets") +
              " failed a rule and were passed over (the first: " + SHOWN(TREE.FIRSTBROKEN) +
              "): what they named is not here");
  return MISSEDSECTORS;
}

int ONEFILE(const std::vector<std::string>& WORDS) {
  TYPEDPATHS PATH;
  PARSEPATH(WORDS[0], PATH);
  const std::string OUTWORD = DOSWORDS().back();
  SETTYPEDOUTPUT(OUTWORD, OUTWORD);
  EXFATTREE* TREE = TREEOF(PATH);
  if (!TREE) return NOUSABLEVOLUME;
  if (PATH.UNITS.empty()) USAGESTOP("the path " + SHOWN(PATH.TYPED) + " names the root: name a file in it, or --list it");
  const RESOLVED R = RESOLVE(*TREE, PATH);
  if (!R.FOUND) {
    std::string WHYNOT = R.WHYNOT;
    // Without --deleted no deleted set was read: a second walk says whether the path names one.
    EXFATTREE WITHDELETED;
    std::vector<std::string> NOTES;
    std::string PROBLEM;
    if (!SETTINGS().DELETED && WALKVOLUME(PATH.DRIVE, SETTINGS().NOFAT, true, WITHDELETED, NOTES, PROBLEM)) {
      RESOLVED D = RESOLVEAS(WITHDELETED, PATH, true);
      if (D.FOUND) WHYNOT = "it is there only as a deleted entry: add --deleted";
    }
    HOSTMESSAGE("cannot find " + SHOWN(PATH.TYPED) + ": " + SHOWN(WHYNOT));
    const int BROKEN = BROKENSTATUS(*TREE);
    return FAILEDSECTORS() != 0 || BROKEN ? MISSEDSECTORS : NOTFOUND;
  }
  const EXFATNODE& NODE = TREE->NODES[size_t(R.NODE)];
  if (NODE.ISDIR()) {
    HOSTMESSAGE(SHOWN(PATH.TYPED) + " is a folder: --list shows it, --copy-all copies it");
    return NOTFOUND;
  }
  const size_t CAPACITY = 1u << 20;
  PAGEBUFFER AREA = NEWPAGEBUFFER(CAPACITY, false);
  if (!AREA) OUTOFMEMORY();
  uint16_t HANDLE = 0;
  uint16_t ERROR = FILEOPEN(OUTWORD, HANDLE);
  if (ERROR == 2) ERROR = FILECREATE(OUTWORD, HANDLE);
  if (ERROR != 0) ERRORSTOP(ERROR, FILEPROBLEM());
  STARTPROGRESS("copying", NODE.SET.DATALENGTH, true);
  COPYFACTS FACTS;
  COPYNODE(*TREE, NODE, HANDLE, AREA[0], CAPACITY, FACTS);
  if (!FACTS.WRITTEN) ERRORSTOP(29, FILEPROBLEM());
  uint32_t WRITTEN = 0;
  FILEWRITE(HANDLE, AREA[0], 0, WRITTEN);  // cut at the file's size: no tail of a longer file
  FILECLOSE(HANDLE);
  ENDPROGRESS();
  int STATUS = R.AMBIGUOUS ? AMBIGUOUS : COPIED;
  std::string LINE = "copied " + SHOWN(NODEPATH(*TREE, R.NODE)) + " to " + SHOWN(WORDS[1]) + ": " +
                     GROUPED(FACTS.BYTES) + (FACTS.BYTES == 1 ? " byte" : " bytes");
  if (NODE.SET.FIRSTCLUSTER != 0) LINE += " from cluster " + GROUPED(NODE.SET.FIRSTCLUSTER);
  LINE += NODE.CLUSTERS.FROMFAT ? " by its FAT chain" : "";
  if (NODE.STATE == DELETEDENTRY) LINE += "; it is deleted";
  if (FACTS.PASTVALID && FACTS.PASTVALID < FACTS.BYTES + 1)
    LINE += "; its last " + GROUPED(FACTS.PASTVALID) + " bytes lie past its valid data length and are zeros, as the volume says";
  HOSTMESSAGE(LINE);
  if (R.AMBIGUOUS)
    HOSTMESSAGE("the path was ambiguous: several entries of its folder have that name; the first was copied");
  if (NODE.CLUSTERS.DOUBTFUL) {
    HOSTMESSAGE("its FAT chain could not be trusted (" + NODE.CLUSTERS.WHY +
                "): its clusters were read as the consecutive clusters from its first, and its "
                "bytes past the first cluster may be another file's");
    STATUS = COPIEDWITHGAPS;
  }
  if (NODE.OVERWRITTEN) {
    HOSTMESSAGE("a live entry holds some of its clusters now: its bytes are likely another file's");
    STATUS = COPIEDWITHGAPS;
  }
  if (FACTS.PASTDRIVE) {
    HOSTMESSAGE("the image ends before the file does: the copy holds its first " +
                GROUPED(FACTS.BYTES) + " of " + GROUPED(NODE.SET.DATALENGTH) + " bytes");
    STATUS = COPIEDWITHGAPS;
  } else if (NODE.SET.DATALENGTH > FACTS.BYTES) {
    HOSTMESSAGE("its size of " + GROUPED(NODE.SET.DATALENGTH) +
                " bytes is more than the cluster heap holds: its entry set is damaged, and only " +
                GROUPED(FACTS.BYTES) + " bytes were written");
    STATUS = COPIEDWITHGAPS;
  } else if (FACTS.PASTHEAP || NODE.CLUSTERS.OUTSIDE) {
    HOSTMESSAGE("its first cluster or its size runs past the cluster heap: " + GROUPED(FACTS.PASTHEAP) +
                " bytes are zeros");
    STATUS = COPIEDWITHGAPS;
  }
  if (FACTS.UNREAD) {
    HOSTMESSAGE(GROUPED(FACTS.UNREAD) + (FACTS.UNREAD == 1 ? " sector" : " sectors") +
                " could not be read: zeros stand in for them");
    STATUS = COPIEDWITHGAPS;
  }
  return STATUS;
}

int INVENTORYMODE(const std::vector<std::string>& WORDS) {
  const bool COPYALL = SETTINGS().COPYALL;
  const size_t PATHS = COPYALL ? WORDS.size() - 1 : WORDS.size();
  std::vector<TYPEDPATHS> ALLPATHS(PATHS);
  for (size_t I = 0; I < PATHS; ++I) PARSEPATH(WORDS[I], ALLPATHS[I]);
  int STATUS = COPIED;
  bool ANYTHING = false, NOVOLUME = false;
  const auto WORSE = [&STATUS](const int& S) {
    if (S == FILESNOTWRITTEN || (S == MISSEDSECTORS && STATUS != FILESNOTWRITTEN)) STATUS = S;
  };
  for (const TYPEDPATHS& PATH : ALLPATHS) {
    EXFATTREE* TREE = TREEOF(PATH);
    if (!TREE) {
      NOVOLUME = true;
      continue;
    }
    int32_t TOP = -1;
    std::string TYPED = PATH.TYPED;
    if (PATH.UNITS.empty()) {
      PASSOVERHEAP(*TREE, SETTINGS().DELETED);
    } else {
      const RESOLVED R = RESOLVE(*TREE, PATH);
      if (!R.FOUND) {
        HOSTMESSAGE("nothing found at " + SHOWN(PATH.TYPED) + ": " + SHOWN(R.WHYNOT));
        continue;
      }
      TOP = R.NODE;
      // The top's path as the listing shows it: the drive in upper case, \ between names.
      TYPED = std::string(1, TREE->VOLUME.LETTER) + ":";
      for (const std::string& NAME : PATH.NAMES) TYPED += "\\" + NAME;
      if (R.AMBIGUOUS) HOSTMESSAGE("the path " + SHOWN(PATH.TYPED) + " was ambiguous: the first entry of that name is shown");
    }
    std::vector<int32_t> ORDER;
    TREEORDER(*TREE, TOP, ORDER);
    if (ORDER.empty()) {
      HOSTMESSAGE("nothing found at " + SHOWN(PATH.TYPED) + ": the volume holds no entry");
      continue;
    }
    ANYTHING = true;
    if (COPYALL) {
      WORSE(COPYTREE(*TREE, ORDER, TOP, WORDS.back()));
    } else {
      VISITINVENTORY(*TREE, TOP, TYPED, [&](const INVENTORY& ALL, const ENTRYRECORD& ENTRY) {
        LISTENTRY(ALL, ENTRY, SETTINGS().JSON);
      });
      std::fflush(stdout);
    }
    uint64_t DOUBTFULDIRS = 0;
    for (const int32_t& N : ORDER) {
      const EXFATNODE& NODE = TREE->NODES[size_t(N)];
      if (NODE.ISDIR() && NODE.CLUSTERS.DOUBTFUL && NODE.STATE == LIVEENTRY) ++DOUBTFULDIRS;
    }
    if (DOUBTFULDIRS) {
      HOSTMESSAGE(GROUPED(DOUBTFULDIRS) + (DOUBTFULDIRS == 1 ? " folder's" : " folders'") +
                  " FAT chain could not be trusted: read as consecutive clusters, which may hold "
                  "another folder's entries");
      WORSE(74);
    }
    if (TREE->LOOPS)
      HOSTMESSAGE(GROUPED(TREE->LOOPS) + (TREE->LOOPS == 1 ? " folder names" : " folders name") +
                  " clusters read already as another folder (a loop): read once");
  }
  for (const auto& TREE : TREES) WORSE(BROKENSTATUS(*TREE.second));
  const uint64_t UNREAD = FAILEDSECTORS();
  if (UNREAD) {
    HOSTMESSAGE(GROUPED(UNREAD) + (UNREAD == 1 ? " sector" : " sectors") +
                " could not be read while looking; entries may lie in them");
    WORSE(74);
  }
  if (!ANYTHING)
    return NOVOLUME && ALLPATHS.size() == 1 ? NOUSABLEVOLUME : STATUS ? STATUS : NOTFOUND;
  return STATUS;
}

}  // namespace

int RUNEXFATFETCH(const std::vector<std::string>& ARGUMENTS) {
  READHOSTOPTIONS(ARGUMENTS, FINDEXFATVOLUME);
  const HOSTSETTINGS& CHOSEN = SETTINGS();
  if (CHOSEN.FATONLYOPTION)
    USAGESTOP("--any-writer and --codepage are for the short names of FAT volumes; exFAT names "
              "are whole and need neither (see --help)");
  // The folder heads that give a lost layout are FAT's; the volumes on a disk are any program's.
  if (CHOSEN.LAYOUT != 'A')
    USAGESTOP("--layout is for FAT volumes, whose layout folder heads can give; an exFAT volume's "
              "is in its boot region (see --help)");
  if (CHOSEN.VOLUMES) return RUNVOLUMESMODE();
  const std::vector<std::string>& WORDS = TYPEDWORDS();
  if (CHOSEN.COPYALL) {
    if (WORDS.size() < 2)
      USAGESTOP("--copy-all wants one or more paths on the volume and an output folder: "
                "--copy-all 'C:\\' OUTDIR");
    return INVENTORYMODE(WORDS);
  }
  if (CHOSEN.LIST) {
    if (WORDS.empty()) USAGESTOP("--list wants one or more paths on the volume: --list 'C:\\'");
    return INVENTORYMODE(WORDS);
  }
  if (WORDS.size() != 2)
    USAGESTOP(WORDS.empty() ? std::string("wants a path on the volume and an output file: "
                                          "exfatfetch --drive C=card.img 'C:\\DIR\\FILE' OUTFILE "
                                          "(see --help)")
                            : "wants exactly two words, a path on the volume and an output file "
                              "(got " + std::to_string(WORDS.size()) + "); quote a path that holds blanks");
  return ONEFILE(WORDS);
}
