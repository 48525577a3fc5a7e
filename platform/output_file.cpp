#include "platform/output_file.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

#include "platform/console.h"
#include "platform/edition.h"
#include "platform/end_program.h"
#include "platform/exit_status.h"
#include "platform/folder_files.h"
#include "platform/host_drives.h"
#include "platform/host_names.h"
#include "platform/run_end.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "platform/volume_identity.h"
#include "text/code_page.h"

namespace {

// The one file a run opens, while it is open.
struct OPENOUTPUT {
  int DESCRIPTOR = -1;
  std::string NAME;        // the host's name, for messages
  bool CREATED = false;    // this run created it
  bool CUTTABLE = false;   // a regular file, which can be cut
  bool CHANGED = false;    // the run wrote into it, or cut it
  uint64_t WRITTEN = 0;    // bytes taken since it was opened
  bool SIZEKNOWN = false;  // EXPECTED holds the size it is to have
  uint64_t EXPECTED = 0;
  int FOLDER = -1;  // a bulk copy's file: the folder it was made in, NAME its name there
};
OPENOUTPUT OUTPUT;
std::string PROBLEM;
bool CONSOLETOSTDERR = false;

// A signal that ends the run (see ENDINGSIGNAL) while the output is being opened or is open
// waits for the next write, which cuts the file and ends the run; at any other time the run
// ends at once.
volatile sig_atomic_t GUARDING = 0;
volatile sig_atomic_t CAUGHT = 0;

// The run has no output open any more: a signal ends it at once again.
void FORGETOUTPUT() {
  OUTPUT = OPENOUTPUT();
  GUARDING = 0;
}

// Whether signal NUMBER is one the run catches: every signal whose default on Linux ends the
// process and that can be caught, but those the program's own fault raises (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT: a handler that returns would meet the fault again)
// and SIGPIPE and SIGXFSZ, which are ignored so that the write fails instead.
bool ENDINGSIGNAL(const int& NUMBER) {
  switch (NUMBER) {
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGTERM:
    case SIGUSR1:
    case SIGUSR2:
    case SIGALRM:
    case SIGVTALRM:
    case SIGPROF:
    case SIGXCPU:
    case SIGIO:  // SIGPOLL
#if defined(SIGPWR)
    case SIGPWR:
#endif
#if defined(SIGSTKFLT)
    case SIGSTKFLT:
#endif
      return true;
    default: return NUMBER >= SIGRTMIN && NUMBER <= SIGRTMAX;
  }
}

// The names of the real-time signals, "SIGRTMIN+K", made before any handler is installed: the
// handler only reads them.
char REALTIMENAMES[64][16];

const char* SIGNALNAME(const int& NUMBER) {
  switch (NUMBER) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    case SIGUSR1: return "SIGUSR1";
    case SIGUSR2: return "SIGUSR2";
    case SIGALRM: return "SIGALRM";
    case SIGVTALRM: return "SIGVTALRM";
    case SIGPROF: return "SIGPROF";
    case SIGXCPU: return "SIGXCPU";
    case SIGIO: return "SIGIO";
#if defined(SIGPWR)
    case SIGPWR: return "SIGPWR";
#endif
#if defined(SIGSTKFLT)
    case SIGSTKFLT: return "SIGSTKFLT";
#endif
    default:
      if (NUMBER >= SIGRTMIN && NUMBER <= SIGRTMAX && NUMBER - SIGRTMIN < 64)
        return REALTIMENAMES[NUMBER - SIGRTMIN];
      return "a signal";
  }
}

void ADD(char* LINE, size_t& LENGTH, const size_t& ROOM, const char* TEXT) {
  while (*TEXT && LENGTH + 1 < ROOM) LINE[LENGTH++] = *TEXT++;
}

// Only what may be done inside a signal handler: a flag, or a line by write and _exit.
void ONSIGNAL(int NUMBER) {
  if (GUARDING) {
    CAUGHT = NUMBER;
    return;
  }
  char LINE[128];
  size_t LENGTH = 0;
  ADD(LINE, LENGTH, sizeof LINE, EDITION.NAME);
  ADD(LINE, LENGTH, sizeof LINE, ": interrupted by ");
  ADD(LINE, LENGTH, sizeof LINE, SIGNALNAME(NUMBER));
  LINE[LENGTH++] = '\n';
  (void)!write(2, LINE, LENGTH);
  _exit(ENDEDBYSIGNAL + NUMBER);
}

void ONNOMEMORY() { OUTOFMEMORY(); }

// The cut and the line of a run that ends before its copy is complete; WHY, when not empty,
// starts the line, and with SAY false no line is written. Closes the output.
void ENDOUTPUT(const std::string& WHY, const bool& SAY) {
  if (OUTPUT.DESCRIPTOR < 0) {
    if (SAY && !WHY.empty()) HOSTMESSAGE(WHY);
    return;
  }
  std::string LINE = WHY.empty() ? "" : WHY + "; ";
  if (OUTPUT.FOLDER >= 0) {
    // A bulk copy's file that did not finish goes: a later run would take it for a whole one.
    unlinkat(OUTPUT.FOLDER, OUTPUT.NAME.c_str(), 0);
    LINE += OUTPUT.NAME + " was not finished (" + std::to_string(OUTPUT.WRITTEN) +
            (OUTPUT.SIZEKNOWN ? " of " + std::to_string(OUTPUT.EXPECTED) : "") +
            " bytes written) and was removed";
  } else if (OUTPUT.CHANGED) {
    const off_t HERE = lseek(OUTPUT.DESCRIPTOR, 0, SEEK_CUR);
    const bool CUT = OUTPUT.CUTTABLE && HERE >= 0 && ftruncate(OUTPUT.DESCRIPTOR, HERE) == 0;
    LINE += OUTPUT.NAME + ": " + std::to_string(OUTPUT.WRITTEN) +
            (OUTPUT.SIZEKNOWN ? " of " + std::to_string(OUTPUT.EXPECTED) : "") + " bytes written" +
            (CUT ? "; the file ends there" : "");
  } else {
    // Nothing of this run is in it: a file the run created goes again, an older one stays.
    if (OUTPUT.CREATED) unlink(OUTPUT.NAME.c_str());
    LINE += "nothing was written to " + OUTPUT.NAME +
            (OUTPUT.CREATED    ? ", which was removed"
             : OUTPUT.CUTTABLE ? ", which is as it was"
                               : "");
  }
  if (SAY) HOSTMESSAGE(LINE);
  close(OUTPUT.DESCRIPTOR);
  FORGETOUTPUT();
}

// A caught signal ends the run here, outside the handler, with 128 + its number.
[[noreturn]] void ENDINTERRUPTED() {
  const int NUMBER = CAUGHT;
  ENDOUTPUT(std::string("interrupted by ") + SIGNALNAME(NUMBER), true);
  ENDPROGRAM(ENDEDBYSIGNAL + NUMBER);
}

// DOS's number for a failed open or create.
uint16_t OPENERROR(const int& NUMBER, const bool& CREATING) {
  switch (NUMBER) {
    case ENOENT: return CREATING ? 3 : 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    default: return 5;
  }
}

// Whether a file described by FACTS is the same file or pipe as standard output.
bool SAMEASSTANDARDOUTPUT(const struct stat& FACTS) {
  struct stat STANDARD {};
  return fstat(1, &STANDARD) == 0 && STANDARD.st_dev == FACTS.st_dev &&
         STANDARD.st_ino == FACTS.st_ino;
}

// Whether HOSTNAME means standard output: "-", /dev/stdout, or a name of the same file or pipe
// (not of the same character device: writing /dev/null while stdout is /dev/null is no reason
// to move the console).
bool NAMESSTANDARDOUTPUT(const std::string& HOSTNAME) {
  if (HOSTNAME == "-") return true;
  struct stat FACTS {};
  if (stat(HOSTNAME.c_str(), &FACTS) != 0 || !SAMEASSTANDARDOUTPUT(FACTS)) return false;
  return !S_ISCHR(FACTS.st_mode) || HOSTNAME == "/dev/stdout";
}

// One run at a time writes a file or device: a second one would mix its bytes in. Locks
// DESCRIPTOR, open on a file or block device described by FACTS, for this run; false when
// another run holds it. Both the one output and each file of a bulk copy are locked so, and a
// one-file run on a bulk copy's file is refused as one on another one-file run's output is.
bool LOCKFORRUN(const int& DESCRIPTOR, const struct stat& FACTS) {
  if (!S_ISREG(FACTS.st_mode) && !S_ISBLK(FACTS.st_mode)) return true;  // a pipe, a terminal
  return flock(DESCRIPTOR, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// Opens NAME for the copy: standard output, when NAME means it; a pipe or character device for
// writing only, so that a pipe waits for its reader; anything else for reading and writing, and
// a missing file only when CREATING. Refuses, before any write, storage of a mapped drive; and
// a file another run is writing (status 75).
uint16_t OPENFILE(const std::string& NAME, const bool& CREATING, uint16_t& HANDLE) {
  const std::string HOSTNAME = HOSTFILENAME(NAME);
  if (HOSTNAME.empty()) {
    PROBLEM = "no output file was named";
    return CREATING ? 3 : 2;
  }
  struct stat FACTS {};
  if (CREATING && stat(FOLDEROF(HOSTNAME).c_str(), &FACTS) == 0 &&
      ONADRIVE(HOSTNAME, FACTS, -1, PROBLEM))
    return 5;  // not even made: making it would write the drive's file system
  GUARDING = 1;
  int DESCRIPTOR = -1;
  bool CREATED = false;
  int REASON = 0;
  // Standard output itself when it is named so, or is a pipe under another name (opening a
  // pipe whose reader has gone would wait for ever); a file under its own name is opened anew,
  // from its first byte, as any other.
  const bool REGULAR = stat(HOSTNAME.c_str(), &FACTS) == 0 && S_ISREG(FACTS.st_mode);
  if (HOSTNAME == "-" || (!REGULAR && NAMESSTANDARDOUTPUT(HOSTNAME))) {
    DESCRIPTOR = fcntl(1, F_DUPFD_CLOEXEC, 3);
    REASON = errno;
  } else {
    const bool STREAM =
        stat(HOSTNAME.c_str(), &FACTS) == 0 && (S_ISFIFO(FACTS.st_mode) || S_ISCHR(FACTS.st_mode));
    const int FLAGS = (STREAM ? O_WRONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY;
    // A create makes the file only when it is missing, so that the run knows it made it.
    int EXTRA = CREATING ? O_CREAT | O_EXCL : 0;
    for (;;) {
      DESCRIPTOR = open(HOSTNAME.c_str(), FLAGS | EXTRA, 0666);
      REASON = errno;
      if (DESCRIPTOR < 0 && REASON == EINTR) {
        if (CAUGHT) ENDINTERRUPTED();
        continue;
      }
      if (DESCRIPTOR < 0 && REASON == EEXIST && EXTRA != 0) {
        EXTRA = 0;
        continue;
      }
      break;
    }
    CREATED = DESCRIPTOR >= 0 && EXTRA != 0;
  }
  if (DESCRIPTOR < 0) {
    GUARDING = 0;
    if (CAUGHT) ENDINTERRUPTED();
    PROBLEM =
        (CREATING ? "cannot create " : "cannot open ") + HOSTNAME + ": " + std::strerror(REASON);
    return OPENERROR(REASON, CREATING);
  }
  OUTPUT.DESCRIPTOR = DESCRIPTOR;
  OUTPUT.NAME = HOSTNAME == "-" ? "standard output" : HOSTNAME;
  OUTPUT.CREATED = CREATED;
  if (fstat(DESCRIPTOR, &FACTS) == 0 && ONADRIVE(HOSTNAME, FACTS, DESCRIPTOR, PROBLEM)) {
    ENDOUTPUT("", false);  // the error stop's line says why
    return 5;
  }
  OUTPUT.CUTTABLE = S_ISREG(FACTS.st_mode);
  if (!LOCKFORRUN(DESCRIPTOR, FACTS)) {
    close(DESCRIPTOR);
    FORGETOUTPUT();
    HOSTMESSAGE(HOSTNAME + " is being written by another run; nothing was written to it");
    ENDPROGRAM(OUTPUTINUSE);
  }
  if (CAUGHT) ENDINTERRUPTED();
  HANDLE = static_cast<uint16_t>(DESCRIPTOR);
  return 0;
}

}  // namespace

void PREPARERUN() {
  static bool PREPARED = false;
  if (PREPARED) return;
  PREPARED = true;
  // Before anything is opened: a descriptor 0, 1 or 2 the shell left closed (">&-") would be
  // the next file opened, and the image would pass for standard output, or the lines for
  // stderr would land in the output file. They go to /dev/null instead.
  for (int STANDARD = 0; STANDARD <= 2; ++STANDARD) {
    if (fcntl(STANDARD, F_GETFD) >= 0 || errno != EBADF) continue;
    const int NOTHING = open("/dev/null", STANDARD == 0 ? O_RDONLY : O_WRONLY);
    if (NOTHING >= 0 && NOTHING != STANDARD) {
      dup2(NOTHING, STANDARD);
      close(NOTHING);
    }
  }
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  for (int K = 0; K < 64 && SIGRTMIN + K <= SIGRTMAX; ++K) {
    char* NAME = REALTIMENAMES[K];
    size_t LENGTH = 0;
    ADD(NAME, LENGTH, sizeof REALTIMENAMES[K], K == 0 ? "SIGRTMIN" : "SIGRTMIN+");
    if (K >= 10) NAME[LENGTH++] = static_cast<char>('0' + K / 10);
    if (K > 0) NAME[LENGTH++] = static_cast<char>('0' + K % 10);
    NAME[LENGTH] = '\0';
  }
  struct sigaction ACTION {};
  ACTION.sa_handler = ONSIGNAL;
  sigemptyset(&ACTION.sa_mask);
  ACTION.sa_flags = 0;  // no restart: a write that waits on a pipe returns, and the run ends
  for (int NUMBER = 1; NUMBER < NSIG; ++NUMBER)
    if (ENDINGSIGNAL(NUMBER)) sigaction(NUMBER, &ACTION, nullptr);
  std::set_new_handler(ONNOMEMORY);
  // The threads of a pass ask for little: a stack of 1 MiB, not the 8 of the stack limit, and
  // the allocator's one arena, not 64 MiB of address space reserved for each. What a run may do
  // under a memory limit (ulimit -v) then hardly depends on whether its threads could start.
  mallopt(M_ARENA_MAX, 1);
  pthread_attr_t THREADS;
  if (pthread_getattr_default_np(&THREADS) == 0) {
    pthread_attr_setstacksize(&THREADS, size_t(1) << 20);
    pthread_setattr_default_np(&THREADS);
    pthread_attr_destroy(&THREADS);
  }
}

bool CONSOLEONSTDERR() { return CONSOLETOSTDERR; }

void CHOOSECONSOLE(const std::string& OUTPUTNAME) {
  CONSOLETOSTDERR = !OUTPUTNAME.empty() && NAMESSTANDARDOUTPUT(OUTPUTNAME);
}

void ABANDONOUTPUT() { ENDOUTPUT("", true); }

void REFUSECONSOLEONDRIVE() {
  struct stat FACTS {};
  if (fstat(1, &FACTS) != 0 || !ONADRIVE("standard output", FACTS, 1, PROBLEM)) return;
  USAGESTOP(PROBLEM + "; nothing is written there: send standard output elsewhere");
}

// The line goes out through the console, which shows the run's code page: a name the host spells
// in UTF-8 is given back in that code page, so that it shows as typed, not converted twice.
const std::string& FILEPROBLEM() {
  static std::string SHOWN;
  UTF8TOCODEPAGE(PROBLEM, SETTINGS().CODEPAGE, SHOWN);
  return SHOWN;
}

uint16_t FILEOPEN(const std::string& NAME, uint16_t& HANDLE) {
  return OPENFILE(NAME, false, HANDLE);
}

uint16_t FILECREATE(const std::string& NAME, uint16_t& HANDLE) {
  return OPENFILE(NAME, true, HANDLE);
}

void EXPECTFILESIZE(const uint16_t& HANDLE, const uint64_t& BYTES) {
  if (HANDLE != OUTPUT.DESCRIPTOR) return;
  OUTPUT.SIZEKNOWN = true;
  OUTPUT.EXPECTED = BYTES;
}

uint16_t FILEWRITE(const uint16_t& HANDLE, const uint8_t& DATA, const uint32_t& COUNT,
                   uint32_t& WRITTEN) {
  WRITTEN = 0;
  const bool OURS = HANDLE == OUTPUT.DESCRIPTOR;
  if (OURS && CAUGHT) ENDINTERRUPTED();
  if (COUNT == 0) {
    // DOS cuts the file at the current position; a device cannot be cut and stays as it is. A
    // file that already ends there is left alone: on some file systems even a cut that changes
    // nothing costs a journal entry.
    const off_t HERE = lseek(HANDLE, 0, SEEK_CUR);
    struct stat FACTS {};
    if (HERE >= 0 && fstat(HANDLE, &FACTS) == 0 && S_ISREG(FACTS.st_mode) &&
        FACTS.st_size != HERE && ftruncate(HANDLE, HERE) == 0 && OURS)
      OUTPUT.CHANGED = true;
    return 0;
  }
  const uint8_t* FROM = &DATA;
  while (WRITTEN < COUNT) {
    const ssize_t PUT = write(HANDLE, FROM + WRITTEN, COUNT - WRITTEN);
    const int REASON = PUT == 0 ? ENOSPC : errno;
    if (PUT > 0) {
      WRITTEN += static_cast<uint32_t>(PUT);
      if (OURS) {
        OUTPUT.WRITTEN += static_cast<uint64_t>(PUT);
        OUTPUT.CHANGED = true;
      }
    }
    if (OURS && CAUGHT) ENDINTERRUPTED();
    if (PUT > 0 || (PUT < 0 && REASON == EINTR)) continue;
    PROBLEM = std::string("writing the output file: ") + std::strerror(REASON);
    // A full disk is a short write, as DOS reports it; the caller makes it error stop 61.
    if (REASON == ENOSPC || REASON == EDQUOT || REASON == EFBIG) return 0;
    if (REASON == EBADF || REASON == EACCES || REASON == EPERM) return 5;
    return 29;
  }
  return 0;
}

int OPENNEWFILEAT(const int& FOLDER, const std::string& NAME) {
  GUARDING = 1;
  // O_EXCL with O_CREAT fails on any existing name, a dangling link included; O_NOFOLLOW says the
  // same for the last element once more.
  const int DESCRIPTOR = openat(
      FOLDER, NAME.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  const int REASON = errno;
  if (DESCRIPTOR < 0) {
    GUARDING = 0;
    if (CAUGHT) ENDINTERRUPTED();
    errno = REASON;
    return -1;
  }
  // Made just now, yet a one-file run may have opened it since: then it is that run's output,
  // left to it as it is.
  struct stat FACTS {};
  if (fstat(DESCRIPTOR, &FACTS) != 0 || !LOCKFORRUN(DESCRIPTOR, FACTS)) {
    close(DESCRIPTOR);
    GUARDING = 0;
    if (CAUGHT) ENDINTERRUPTED();
    errno = EWOULDBLOCK;
    return -1;
  }
  OUTPUT.DESCRIPTOR = DESCRIPTOR;
  OUTPUT.NAME = NAME;
  OUTPUT.CREATED = true;
  OUTPUT.CUTTABLE = true;
  OUTPUT.FOLDER = FOLDER;
  if (CAUGHT) ENDINTERRUPTED();
  return DESCRIPTOR;
}

void DISCARDFILE(const uint16_t& HANDLE) {
  if (HANDLE != OUTPUT.DESCRIPTOR || OUTPUT.FOLDER < 0) {
    close(HANDLE);
    return;
  }
  close(HANDLE);
  unlinkat(OUTPUT.FOLDER, OUTPUT.NAME.c_str(), 0);
  FORGETOUTPUT();
  if (CAUGHT) ENDINTERRUPTED();
}

void FILECLOSE(const uint16_t& HANDLE) {
  if (HANDLE != OUTPUT.DESCRIPTOR) {
    close(HANDLE);
    return;
  }
  const std::string NAME = OUTPUT.NAME;
  close(HANDLE);
  FORGETOUTPUT();
  // A signal after the last write: the file is whole, and the run still ends as asked.
  if (CAUGHT) {
    const int NUMBER = CAUGHT;
    HOSTMESSAGE(std::string("interrupted by ") + SIGNALNAME(NUMBER) + " after " + NAME +
                " was written in full");
    ENDPROGRAM(ENDEDBYSIGNAL + NUMBER);
  }
}

void CLOSEOUTPUT() {
  if (OUTPUT.DESCRIPTOR >= 0) close(OUTPUT.DESCRIPTOR);
  FORGETOUTPUT();
}
