#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/drive_table.h"
#include "platform/host.h"
#include "platform/run_end.h"
#include "platform/seams.h"

// Views of an image's sectors where the kernel keeps its pages: a pass over the data region
// reads every byte once, and copying the bytes into a buffer of its own cost the pass more time
// than the tests it makes of them. One mapping is held at a time, a stretch of the volume that
// starts small after a jump and doubles while the requests go on in order, as the read-ahead
// window does; every page of it is brought in before any byte is given out, so that a sector
// that fails to arrive is reported by the kernel, not met as a fault, and read the counted way.
// Bringing pages in is cheap when the kernel keeps the image in large pieces (as after reading it
// from disk), and can cost more than a copy when it keeps it page by page (as right after it was
// written): such a part is read the usual way.

static const uint64_t SECTORBYTES = 512;
static const uint64_t MOSTSECTORS = 16384;  // 8 MiB
static const uint64_t FIRSTSECTORS = 128;   // 64 KiB after a jump

struct SECTORVIEW {
  uint8_t* BASE = nullptr;  // the mapping, from the page boundary at or before sector FIRST
  size_t LENGTH = 0;        // its bytes; 0 when nothing is mapped
  size_t LEAD = 0;          // from BASE to sector FIRST
  uint8_t DRIVE = 0;        // 0: holds nothing
  uint64_t FIRST = 0;       // the stretch of the volume it holds (or that could not be brought
  uint64_t COUNT = 0;       //   in, when LENGTH is 0: no view is tried inside it again)
};
static SECTORVIEW VIEW;
static bool CANNOTVIEW = false;   // the kernel cannot bring a mapping's pages in on request
static bool VIEWSALLOWED = true;  // the test seam ALLOWSECTORVIEWS
static int64_t SPENT = 0;       // nanoseconds spent bringing pages in, in the stretches judged next
static uint64_t BROUGHT = 0;    // pages brought in, in those
static uint64_t READUNTIL = 0;  // a sector of the volume: the pass reads up to it, views cost more

// A page brought in for more than this costs, with the misses on its bytes that follow, about
// what copying it out of the kernel's cache would (400 ns at 10 GB/s). The kernel may keep one
// part of an image in large pieces and the next page by page: every 32 MiB brought in are judged
// alone, and when they cost too much the next 128 MiB are read the usual way before views are
// tried again.
static const int64_t SLOWPAGENANOSECONDS = 250;
static const uint64_t JUDGEDPAGES = 8192;         // 32 MiB
static const uint64_t READSECTORSAFTER = 262144;  // 128 MiB

static int64_t NANOSECONDSNOW() {
  struct timespec NOW {};
  clock_gettime(CLOCK_MONOTONIC, &NOW);
  return int64_t(NOW.tv_sec) * 1000000000 + NOW.tv_nsec;
}

// A fault on a page of the view can only come from an image cut short (or failing) after its
// pages were brought in. The line is made before the view is given out; the handler only writes.
static char LOSTLINE[1024];
static size_t LOSTLENGTH = 0;
static struct sigaction FORMERBUS;
static bool HANDLING = false;

static void ONLOSTPAGE(int) {
  (void)!write(2, LOSTLINE, LOSTLENGTH);
  _exit(74);
}

static void WATCHFORLOSTPAGES(const HOSTDRIVE& MAPPED) {
  const std::string LINE = MESSAGELINE(MAPPED.PATH +
                                       " was cut short or could not be read while it was "
                                       "scanned; the run stopped, and its outcome is incomplete");
  LOSTLENGTH = std::min(LINE.size(), sizeof LOSTLINE);
  std::memcpy(LOSTLINE, LINE.data(), LOSTLENGTH);
  if (HANDLING) return;
  struct sigaction ACTION {};
  ACTION.sa_handler = ONLOSTPAGE;
  sigemptyset(&ACTION.sa_mask);
  HANDLING = sigaction(SIGBUS, &ACTION, &FORMERBUS) == 0;
}

void ALLOWSECTORVIEWS(const bool& ALLOWED) {
  ENDSECTORVIEW();
  VIEWSALLOWED = ALLOWED;
}

void ENDSECTORVIEW() {
  if (VIEW.LENGTH > 0) munmap(VIEW.BASE, VIEW.LENGTH);
  VIEW = SECTORVIEW();
  SPENT = 0;
  BROUGHT = 0;
  READUNTIL = 0;
  if (HANDLING) sigaction(SIGBUS, &FORMERBUS, nullptr);
  HANDLING = false;
}

// Maps COUNT sectors of the volume from FIRST and brings their pages in; false when that cannot
// be done, with nothing mapped.
static bool MAPSTRETCH(const HOSTDRIVE& MAPPED, const uint64_t& FIRST, const uint64_t& COUNT) {
  static const uint64_t PAGE = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  const uint64_t START = MAPPED.FIRSTBYTE + FIRST * SECTORBYTES;
  const uint64_t BOUNDARY = START / PAGE * PAGE;
  const size_t LENGTH = static_cast<size_t>(START - BOUNDARY + COUNT * SECTORBYTES);
  void* BASE =
      mmap(nullptr, LENGTH, PROT_READ, MAP_SHARED, MAPPED.DESCRIPTOR, static_cast<off_t>(BOUNDARY));
  if (BASE == MAP_FAILED) return false;
  const int64_t BEFORE = NANOSECONDSNOW();
  int RESULT;
  do RESULT = madvise(BASE, LENGTH, MADV_POPULATE_READ);
  while (RESULT != 0 && errno == EINTR);
  if (RESULT != 0) {
    if (errno == EINVAL) CANNOTVIEW = true;  // a kernel before 5.14
    munmap(BASE, LENGTH);
    return false;
  }
  SPENT += NANOSECONDSNOW() - BEFORE;
  BROUGHT += LENGTH / PAGE;
  if (BROUGHT >= JUDGEDPAGES) {
    if (SPENT > int64_t(BROUGHT) * SLOWPAGENANOSECONDS)
      READUNTIL = FIRST + COUNT + READSECTORSAFTER;
    SPENT = 0;
    BROUGHT = 0;
  }
  VIEW.BASE = static_cast<uint8_t*>(BASE);
  VIEW.LENGTH = LENGTH;
  VIEW.LEAD = static_cast<size_t>(START - BOUNDARY);
  return true;
}

const uint8_t* VIEWSECTORS(const uint8_t& DRIVE, const uint64_t& FIRSTSECTOR,
                           const uint32_t& COUNT) {
  const HOSTDRIVE* MAPPED = MAPPEDDRIVE(DRIVE);
  if (CANNOTVIEW || !VIEWSALLOWED || !MAPPED || MAPPED->BLOCKDEVICE != 0 || COUNT == 0 ||
      COUNT > 2048 || FIRSTSECTOR >= MAPPED->SECTORS || COUNT > MAPPED->SECTORS - FIRSTSECTOR ||
      FAULTED(DRIVE, FIRSTSECTOR, COUNT))
    return nullptr;
  const bool INSIDE = VIEW.DRIVE == DRIVE && FIRSTSECTOR >= VIEW.FIRST &&
                      FIRSTSECTOR + COUNT <= VIEW.FIRST + VIEW.COUNT;
  if (!INSIDE) {
    const bool INORDER =
        VIEW.DRIVE == DRIVE && FIRSTSECTOR == VIEW.FIRST + VIEW.COUNT && VIEW.LENGTH > 0;
    const uint64_t GROWN = INORDER ? std::min(2 * VIEW.COUNT, MOSTSECTORS) : FIRSTSECTORS;
    const uint64_t STRETCH =
        std::min(std::max<uint64_t>(GROWN, COUNT), MAPPED->SECTORS - FIRSTSECTOR);
    if (VIEW.LENGTH > 0) munmap(VIEW.BASE, VIEW.LENGTH);
    VIEW.BASE = nullptr;
    VIEW.LENGTH = 0;
    if (VIEW.DRIVE == DRIVE && FIRSTSECTOR < READUNTIL) return nullptr;
    VIEW.DRIVE = DRIVE;
    VIEW.FIRST = FIRSTSECTOR;
    VIEW.COUNT = STRETCH;
    if (!MAPSTRETCH(*MAPPED, FIRSTSECTOR, STRETCH)) return nullptr;
    WATCHFORLOSTPAGES(*MAPPED);
  }
  if (VIEW.LENGTH == 0) return nullptr;  // a stretch that could not be brought in
  return VIEW.BASE + VIEW.LEAD + (FIRSTSECTOR - VIEW.FIRST) * SECTORBYTES;
}
