#include "platform/sector_reads.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "platform/end_program.h"
#include "platform/host_drives.h"
#include "platform/page_buffer.h"
#include "platform/seams.h"
#include "platform/unread_sectors.h"

static const uint64_t SECTORBYTES = 512;
// Reads may come from several threads at once (the passes over a data region): the count is atomic,
// and the read-ahead window is filled and served under a lock.
static std::atomic<uint64_t> FAILED{0};
static std::atomic<uint64_t> PASTEND{0};  // of FAILED, those past the volume's end
static std::mutex WINDOWLOCK;
static std::set<std::pair<uint8_t, uint64_t>> FAULTS;

// The read-ahead window: a run of sectors of one drive read in one request, from which the
// walk's one-sector requests are served, so that scanning costs what a sequential read costs.
// It starts small, so a short walk reads little, and doubles while the reads go on in order.
static const uint64_t WINDOWSECTORS = 2048;  // 1 MiB at the most
static const uint64_t FIRSTWINDOW = 128;     // 64 KiB after a jump
struct READAHEAD {
  PAGEBUFFER BYTES;   // on a page boundary; not cleared first: every fill overwrites what it serves
  uint8_t DRIVE = 0;  // 0: holds nothing
  uint64_t FIRST = 0;
  uint64_t COUNT = 0;
};
static READAHEAD WINDOW;

void EMPTYREADAHEAD() { WINDOW.DRIVE = 0; }

void FAILSECTOR(const uint8_t& DRIVE, const uint64_t& SECTOR) {
  FAULTS.insert({DRIVE, SECTOR});
  EMPTYREADAHEAD();
}

void CLEARSECTORFAULTS() {
  FAULTS.clear();
  FAILED = 0;
  PASTEND = 0;
  EMPTYREADAHEAD();
}

uint64_t FAILEDSECTORS() { return FAILED; }

uint64_t PASTENDSECTORS() { return PASTEND; }

void SKIPPASTEND(const uint8_t& DRIVE, const uint64_t& FIRSTSECTOR, const uint64_t& COUNT) {
  const HOSTDRIVE* MAPPED = MAPPEDDRIVE(DRIVE);
  const uint64_t END = MAPPED ? MAPPED->SECTORS : 0;
  const uint64_t FROM = std::max(FIRSTSECTOR, END);
  if (COUNT == 0 || FIRSTSECTOR + COUNT <= FROM) return;
  FAILED += FIRSTSECTOR + COUNT - FROM;
  PASTEND += FIRSTSECTOR + COUNT - FROM;
}

void FORGETFAILEDSINCE(const uint64_t& FAILEDCOUNT, const uint64_t& PASTENDCOUNT) {
  FAILED = FAILEDCOUNT;
  PASTEND = PASTENDCOUNT;
}

static bool FAULTED(const uint8_t& DRIVE, const uint64_t& FIRST, const uint64_t& COUNT) {
  if (FAULTS.empty()) return false;
  const auto AT = FAULTS.lower_bound({DRIVE, FIRST});
  return AT != FAULTS.end() && AT->first == DRIVE && AT->second < FIRST + COUNT;
}

// Reads BYTES bytes at OFFSET in full, or says it could not.
static bool READFULLY(const int& DESCRIPTOR, uint8_t* DESTINATION, const uint64_t& BYTES,
                      const uint64_t& OFFSET) {
  uint64_t DONE = 0;
  while (DONE < BYTES) {
    const ssize_t GOT =
        pread(DESCRIPTOR, DESTINATION + DONE, BYTES - DONE, static_cast<off_t>(OFFSET + DONE));
    if (GOT < 0 && errno == EINTR) continue;
    if (GOT <= 0) return false;
    DONE += static_cast<uint64_t>(GOT);
  }
  return true;
}

// Reads sectors FIRST to FIRST + COUNT - 1 of one drive into DESTINATION. Sectors that cannot be
// read become zeros and are counted; when a run fails, it is retried sector by sector so that
// only the sectors that failed are lost.
static void READRUN(const uint8_t& DRIVE, const uint64_t& FIRST, const uint64_t& COUNT,
                    uint8_t* DESTINATION) {
  const HOSTDRIVE* MAPPED = MAPPEDDRIVE(DRIVE);
  const uint64_t INSIDE =
      MAPPED && FIRST < MAPPED->SECTORS ? std::min(COUNT, MAPPED->SECTORS - FIRST) : 0;
  if (INSIDE > 0 && !FAULTED(DRIVE, FIRST, INSIDE) &&
      READFULLY(MAPPED->DESCRIPTOR, DESTINATION, INSIDE * SECTORBYTES,
                MAPPED->FIRSTBYTE + FIRST * SECTORBYTES)) {
    // the whole run arrived
  } else {
    for (uint64_t I = 0; I < INSIDE; ++I) {
      uint8_t* SECTOR = DESTINATION + I * SECTORBYTES;
      if (FAULTED(DRIVE, FIRST + I, 1) ||
          !READFULLY(MAPPED->DESCRIPTOR, SECTOR, SECTORBYTES,
                     MAPPED->FIRSTBYTE + (FIRST + I) * SECTORBYTES)) {
        std::memset(SECTOR, 0, SECTORBYTES);
        ++FAILED;
      }
    }
  }
  if (COUNT > INSIDE) {
    std::memset(DESTINATION + INSIDE * SECTORBYTES, 0, (COUNT - INSIDE) * SECTORBYTES);
    FAILED += COUNT - INSIDE;
    PASTEND += COUNT - INSIDE;
  }
}

// Refills the window from sector FIRST of DRIVE, with at least NEEDED sectors; false when the
// run cannot be read whole (then the request is served sector by sector, so only the sectors
// that failed are lost).
static bool FILLWINDOW(const uint8_t& DRIVE, const uint64_t& FIRST, const uint64_t& NEEDED) {
  const bool INORDER = WINDOW.DRIVE == DRIVE && FIRST == WINDOW.FIRST + WINDOW.COUNT;
  const uint64_t GROWN = INORDER ? std::min(2 * WINDOW.COUNT, WINDOWSECTORS) : FIRSTWINDOW;
  const uint64_t SIZE = std::max(GROWN, NEEDED);
  EMPTYREADAHEAD();
  const HOSTDRIVE* MAPPED = MAPPEDDRIVE(DRIVE);
  if (!MAPPED || FIRST >= MAPPED->SECTORS) return false;
  const uint64_t COUNT = std::min(SIZE, MAPPED->SECTORS - FIRST);
  if (FAULTED(DRIVE, FIRST, COUNT)) return false;
  if (!WINDOW.BYTES) WINDOW.BYTES = NEWPAGEBUFFER(WINDOWSECTORS * SECTORBYTES, false);
  if (!WINDOW.BYTES) OUTOFMEMORY();
  if (!READFULLY(MAPPED->DESCRIPTOR, WINDOW.BYTES.get(), COUNT * SECTORBYTES,
                 MAPPED->FIRSTBYTE + FIRST * SECTORBYTES))
    return false;
  WINDOW.DRIVE = DRIVE;
  WINDOW.FIRST = FIRST;
  WINDOW.COUNT = COUNT;
  return true;
}

static bool INWINDOW(const uint8_t& DRIVE, const uint64_t& FIRST, const uint64_t& COUNT) {
  return WINDOW.DRIVE == DRIVE && DRIVE != 0 && FIRST >= WINDOW.FIRST &&
         FIRST + COUNT <= WINDOW.FIRST + WINDOW.COUNT;
}

void EXTENDEDREAD(const uint8_t& DRIVE, const uint32_t& FIRSTSECTOR, const uint16_t& COUNT,
                  uint8_t& DESTINATION, const uint32_t& CAPACITY) {
  // Never past the caller's buffer: only the whole sectors that fit in it are read.
  const uint64_t FITS = std::min<uint64_t>(COUNT, CAPACITY / SECTORBYTES);
  if (FITS == 0) return;
  // A request as large as the window goes straight to the destination.
  if (FITS < WINDOWSECTORS) {
    std::lock_guard<std::mutex> HOLD(WINDOWLOCK);
    if (INWINDOW(DRIVE, FIRSTSECTOR, FITS) ||
        (FILLWINDOW(DRIVE, FIRSTSECTOR, FITS) && INWINDOW(DRIVE, FIRSTSECTOR, FITS))) {
      std::memcpy(&DESTINATION, WINDOW.BYTES.get() + (FIRSTSECTOR - WINDOW.FIRST) * SECTORBYTES,
                  FITS * SECTORBYTES);
      return;
    }
  }
  READRUN(DRIVE, FIRSTSECTOR, FITS, &DESTINATION);
}

void ABSOLUTEREAD(const uint8_t& DRIVE, const uint32_t& FIRSTSECTOR, const uint16_t& COUNT,
                  uint8_t& DESTINATION, const uint32_t& CAPACITY) {
  const uint8_t FROMONE = static_cast<uint8_t>(DRIVE + 1);  // 255 wraps to 0: never mapped
  EXTENDEDREAD(FROMONE, FIRSTSECTOR, COUNT, DESTINATION, CAPACITY);
}

void READSOON(const uint8_t& DRIVE, const uint64_t& FIRSTSECTOR, const uint64_t& COUNT) {
  const HOSTDRIVE* MAPPED = MAPPEDDRIVE(DRIVE);
  if (!MAPPED || FIRSTSECTOR >= MAPPED->SECTORS) return;
  const uint64_t INSIDE = std::min(COUNT, MAPPED->SECTORS - FIRSTSECTOR);
  posix_fadvise(MAPPED->DESCRIPTOR,
                static_cast<off_t>(MAPPED->FIRSTBYTE + FIRSTSECTOR * SECTORBYTES),
                static_cast<off_t>(INSIDE * SECTORBYTES), POSIX_FADV_WILLNEED);
}
