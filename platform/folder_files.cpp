#include "platform/folder_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/run_end.h"
#include "platform/volume_identity.h"

// Holds the latest failure only. Success does not clear it, so it has meaning just after a call
// that returned an error.
static std::string PROBLEM;

const std::string& FOLDERPROBLEM() { return PROBLEM; }

static void SETFILEPROBLEM(const std::string& TEXT) { PROBLEM = TEXT; }

// Errors without a DOS counterpart here become 5, access denied. 80 stays apart so that a caller
// can tell a name already taken from a real failure.
static uint16_t FOLDERERROR(const int& NUMBER) {
  switch (NUMBER) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EEXIST: return 80;
    case ENOSPC:
    case EDQUOT: return 61;
    default: return 5;
  }
}

uint16_t FOLDEROPEN(const std::string& PATH, int32_t& FOLDER) {
  if (PATH.empty()) {
    SETFILEPROBLEM("no output folder was named");
    return 3;
  }
  // Nothing is made on storage of a mapped drive: not the folder, nor anything in it.
  struct stat FACTS {};
  std::string WHY;
  // A missing folder has no facts of its own, so those of the folder FOLDEROF gives are used
  // instead. When neither can be examined, mkdir below reports the trouble.
  if ((stat(PATH.c_str(), &FACTS) == 0 || stat(FOLDEROF(PATH).c_str(), &FACTS) == 0) &&
      ONADRIVE(PATH, FACTS, -1, WHY)) {
    SETFILEPROBLEM(WHY + "; nothing was written there");
    return 5;
  }
  // EEXIST also comes back when a plain file has that name; O_DIRECTORY then makes the open fail.
  if (mkdir(PATH.c_str(), 0777) != 0 && errno != EEXIST) {
    SETFILEPROBLEM("cannot create the folder " + PATH + ": " + std::strerror(errno));
    return 3;
  }
  // The folder the user named may itself be reached through a link of the user's own making.
  const int D = open(PATH.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (D < 0) {
    SETFILEPROBLEM("cannot open the folder " + PATH + ": " + std::strerror(errno));
    return 3;
  }
  // The check is repeated on the folder actually opened, which now surely exists. On refusal D is
  // closed here, because FOLDER has not been set and the caller has nothing to close.
  if (fstat(D, &FACTS) == 0 && ONADRIVE(PATH, FACTS, D, WHY)) {
    close(D);
    SETFILEPROBLEM(WHY + "; nothing was written there");
    return 5;
  }
  FOLDER = D;
  return 0;
}

uint16_t SUBFOLDEROPEN(const int32_t& FOLDER, const std::string& NAME, int32_t& CHILD,
                       bool& CREATED) {
  CREATED = mkdirat(FOLDER, NAME.c_str(), 0777) == 0;
  if (!CREATED && errno != EEXIST) {
    SETFILEPROBLEM("cannot create the folder " + NAME + ": " + std::strerror(errno));
    return FOLDERERROR(errno);
  }
  // O_NOFOLLOW with O_DIRECTORY: a link planted under that name is refused, not followed.
  const int D = openat(FOLDER, NAME.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (D < 0) {
    const int REASON = errno;
    SETFILEPROBLEM("cannot open the folder " + NAME + ": " + std::strerror(REASON));
    return REASON == EMFILE || REASON == ENFILE ? 4 : 5;
  }
  CHILD = D;
  return 0;
}

uint16_t NEWFILEIN(const int32_t& FOLDER, const std::string& NAME, uint16_t& HANDLE) {
  const int D = OPENNEWFILEAT(FOLDER, NAME);
  if (D < 0) {
    const int REASON = errno;
    SETFILEPROBLEM(REASON == EWOULDBLOCK
                       ? NAME + " is being written by another run, which opened it as it was made"
                       : "cannot create " + NAME + ": " + std::strerror(REASON));
    return FOLDERERROR(REASON);
  }
  HANDLE = static_cast<uint16_t>(D);
  return 0;
}

// The host time of a local time; -1 when the host cannot represent it.
static std::time_t LOCALTIME(const uint16_t& YEAR, const uint16_t& MONTH, const uint16_t& DAY,
                             const uint16_t& HOURS, const uint16_t& MINUTES,
                             const uint16_t& SECONDS) {
  std::tm LOCAL{};
  LOCAL.tm_year = YEAR - 1900;
  LOCAL.tm_mon = MONTH - 1;
  LOCAL.tm_mday = DAY;
  LOCAL.tm_hour = HOURS;
  LOCAL.tm_min = MINUTES;
  LOCAL.tm_sec = SECONDS;
  LOCAL.tm_isdst = -1;  // DOS stamps are local time, summer or not
  return std::mktime(&LOCAL);
}

bool SAMEFILEIN(const int32_t& FOLDER, const std::string& NAME, const uint64_t& SIZE,
                const uint16_t& YEAR, const uint16_t& MONTH, const uint16_t& DAY,
                const uint16_t& HOURS, const uint16_t& MINUTES, const uint16_t& SECONDS) {
  struct stat FOUND {};
  if (fstatat(FOLDER, NAME.c_str(), &FOUND, AT_SYMLINK_NOFOLLOW) != 0) return false;
  const std::time_t WHEN = LOCALTIME(YEAR, MONTH, DAY, HOURS, MINUTES, SECONDS);
  return S_ISREG(FOUND.st_mode) && uint64_t(FOUND.st_size) == SIZE &&
         WHEN != static_cast<std::time_t>(-1) && FOUND.st_mtime == WHEN;
}

void SETFILETIME(const uint16_t& HANDLE, const uint16_t& YEAR, const uint16_t& MONTH,
                 const uint16_t& DAY, const uint16_t& HOURS, const uint16_t& MINUTES,
                 const uint16_t& SECONDS) {
  const std::time_t WHEN = LOCALTIME(YEAR, MONTH, DAY, HOURS, MINUTES, SECONDS);
  if (WHEN == static_cast<std::time_t>(-1)) return;
  const timespec TIMES[2] = {{WHEN, 0}, {WHEN, 0}};
  (void)futimens(HANDLE, TIMES);
}

void SETFILEMOMENT(const uint16_t& HANDLE, const uint16_t& YEAR, const uint16_t& MONTH,
                   const uint16_t& DAY, const uint16_t& HOURS, const uint16_t& MINUTES,
                   const uint16_t& SECONDS, const uint32_t& NANOSECONDS, const bool& UTCKNOWN,
                   const int16_t& UTCMINUTES) {
  std::tm WALL{};
  WALL.tm_year = YEAR - 1900;
  WALL.tm_mon = MONTH - 1;
  WALL.tm_mday = DAY;
  WALL.tm_hour = HOURS;
  WALL.tm_min = MINUTES;
  WALL.tm_sec = SECONDS;
  WALL.tm_isdst = -1;
  // A time with its offset from UTC is that wall-clock time less the offset; one without is the
  // host's local time, as a DOS stamp is taken.
  std::time_t WHEN = UTCKNOWN ? timegm(&WALL) : std::mktime(&WALL);
  if (WHEN == static_cast<std::time_t>(-1) || NANOSECONDS >= 1000000000) return;
  if (UTCKNOWN) WHEN -= static_cast<std::time_t>(UTCMINUTES) * 60;
  const timespec TIMES[2] = {{WHEN, long(NANOSECONDS)}, {WHEN, long(NANOSECONDS)}};
  (void)futimens(HANDLE, TIMES);
}

void FOLDERCLOSE(const int32_t& FOLDER) { close(FOLDER); }
