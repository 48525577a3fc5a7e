#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/code_page.h"
#include "platform/drive_table.h"
#include "platform/host.h"
#include "platform/host_names.h"
#include "platform/seams.h"

static std::string PROBLEM;
static int OPENOUTPUT = -1;  // the one file a run opens, while it is open

// The line goes out through the console, which shows code page 437: a name the host spells in
// UTF-8 is given back in code page 437, so that it shows as typed, not converted twice.
const std::string& FILEPROBLEM() {
  static std::string SHOWN;
  UTF8TOCP437(PROBLEM, SHOWN);
  return SHOWN;
}

// DOS's number for a failed open or create.
static uint16_t OPENERROR(const int& NUMBER, const bool& CREATING) {
  switch (NUMBER) {
    case ENOENT: return CREATING ? 3 : 2;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return 3;
    case EMFILE: case ENFILE: return 4;
    default: return 5;
  }
}

// Opens NAME with FLAGS; refuses, after the open and before any write, a file that is the
// image or device behind a mapped drive.
static uint16_t OPENFILE(const std::string& NAME, const int& FLAGS, const bool& CREATING,
                         uint16_t& HANDLE) {
  // A write past a file size limit or into a closed pipe must fail as a write, not end the
  // program by a signal.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  const std::string HOSTNAME = HOSTFILENAME(NAME);
  if (HOSTNAME.empty()) {
    PROBLEM = "no output file was named";
    return CREATING ? 3 : 2;
  }
  const int DESCRIPTOR = open(HOSTNAME.c_str(), FLAGS | O_CLOEXEC | O_NOCTTY, 0666);
  if (DESCRIPTOR < 0) {
    const int REASON = errno;
    PROBLEM = (CREATING ? "cannot create " : "cannot open ") + HOSTNAME + ": " +
              std::strerror(REASON);
    return OPENERROR(REASON, CREATING);
  }
  struct stat FACTS {};
  if (fstat(DESCRIPTOR, &FACTS) == 0) {
    for (int DRIVE = 1; DRIVE <= 26; ++DRIVE) {
      const HOSTDRIVE& MAPPED = HOSTDRIVES[DRIVE];
      if (MAPPED.DESCRIPTOR < 0) continue;
      const bool SAMEFILE = MAPPED.DEVICE == FACTS.st_dev && MAPPED.INODE == FACTS.st_ino;
      const bool SAMEDEVICE = S_ISBLK(FACTS.st_mode) && MAPPED.BLOCKDEVICE == FACTS.st_rdev;
      if (SAMEFILE || SAMEDEVICE) {
        close(DESCRIPTOR);
        PROBLEM = HOSTNAME + " is the volume of drive " +
                  std::string(1, static_cast<char>('A' + DRIVE - 1)) + ":, which is only read";
        return 5;
      }
    }
  }
  HANDLE = static_cast<uint16_t>(DESCRIPTOR);
  OPENOUTPUT = DESCRIPTOR;
  return 0;
}

uint16_t FILEOPEN(const std::string& NAME, uint16_t& HANDLE) {
  return OPENFILE(NAME, O_RDWR, false, HANDLE);
}

uint16_t FILECREATE(const std::string& NAME, uint16_t& HANDLE) {
  return OPENFILE(NAME, O_RDWR | O_CREAT, true, HANDLE);
}

uint16_t FILEWRITE(const uint16_t& HANDLE, const uint8_t& DATA, const uint32_t& COUNT,
                   uint32_t& WRITTEN) {
  WRITTEN = 0;
  if (COUNT == 0) {
    // DOS cuts the file at the current position; a device cannot be cut and stays as it is. A
    // file that already ends there is left alone: on some file systems even a cut that changes
    // nothing costs a journal entry.
    const off_t HERE = lseek(HANDLE, 0, SEEK_CUR);
    struct stat FACTS {};
    if (HERE >= 0 && fstat(HANDLE, &FACTS) == 0 && S_ISREG(FACTS.st_mode) && FACTS.st_size != HERE)
      (void)ftruncate(HANDLE, HERE);
    return 0;
  }
  const uint8_t* FROM = &DATA;
  while (WRITTEN < COUNT) {
    const ssize_t PUT = write(HANDLE, FROM + WRITTEN, COUNT - WRITTEN);
    if (PUT < 0 && errno == EINTR) continue;
    if (PUT > 0) { WRITTEN += static_cast<uint32_t>(PUT); continue; }
    const int REASON = PUT == 0 ? ENOSPC : errno;
    PROBLEM = std::string("writing the output file: ") + std::strerror(REASON);
    // A full disk is a short write, as DOS reports it; the caller makes it error stop 61.
    if (REASON == ENOSPC || REASON == EDQUOT || REASON == EFBIG) return 0;
    if (REASON == EBADF || REASON == EACCES || REASON == EPERM) return 5;
    return 29;
  }
  return 0;
}

void FILECLOSE(const uint16_t& HANDLE) {
  close(HANDLE);
  if (HANDLE == OPENOUTPUT) OPENOUTPUT = -1;
}

void CLOSEOUTPUT() {
  if (OPENOUTPUT >= 0) close(OPENOUTPUT);
  OPENOUTPUT = -1;
}
