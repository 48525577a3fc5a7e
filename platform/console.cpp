#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/edition.h"
#include "platform/end_program.h"
#include "platform/exit_status.h"
#include "platform/progress.h"
#include "platform/run_end.h"
#include "platform/settings.h"
#include "text/code_page.h"

void PRINTLINE(const std::string& TEXT) {
  ENDPROGRESS();
  const std::string LINE = CODEPAGETOUTF8(TEXT, SETTINGS().CODEPAGE, true) + "\r\n";
  std::fwrite(LINE.data(), 1, LINE.size(), CONSOLEONSTDERR() ? stderr : stdout);
}

// TEXT with what a terminal could take as a command written as \xNN: the C0 controls, DEL, the
// C1 controls, and bytes that are no UTF-8 (a lone 0x9B is a command on some terminals).
static std::string CONTROLSESCAPED(const std::string& TEXT) {
  static const char DIGITS[] = "0123456789ABCDEF";
  std::string OUT;
  size_t AT = 0;
  while (AT < TEXT.size()) {
    uint32_t CODE = 0;
    size_t NEXT = AT;
    const size_t LENGTH = NEXTUTF8(TEXT, NEXT, CODE) ? NEXT - AT : 0;
    const bool CONTROL = LENGTH == 0 || CODE < 0x20 || (CODE >= 0x7F && CODE <= 0x9F);
    const size_t TAKEN = LENGTH == 0 ? 1 : LENGTH;
    for (size_t K = 0; K < TAKEN; ++K) {
      const uint8_t BYTE = static_cast<uint8_t>(TEXT[AT + K]);
      if (!CONTROL) {
        OUT += TEXT[AT + K];
        continue;
      }
      OUT += "\\x";
      OUT += DIGITS[BYTE >> 4];
      OUT += DIGITS[BYTE & 15];
    }
    AT += TAKEN;
  }
  return OUT;
}

static int STDOUTFAILURE = 0;

bool FLUSHCONSOLE() {
  errno = 0;
  const bool FAILED = std::fflush(stdout) != 0 || std::ferror(stdout);
  if (FAILED && STDOUTFAILURE == 0) STDOUTFAILURE = errno;
  return FAILED;
}

int CONSOLEFAILURE() { return STDOUTFAILURE; }

void HOSTMESSAGE(const std::string& TEXT) {
  ENDPROGRESS();
  FLUSHCONSOLE();
  std::fprintf(stderr, "%s: %s\n", EDITION.NAME, CONTROLSESCAPED(TEXT).c_str());
}

// What each error stop number means, as DOS names its errors.
static const char* ERRORMEANING(const uint16_t& NUMBER) {
  switch (NUMBER) {
    case 2: return "file not found";
    case 3: return "path not found";
    case 4: return "too many open files";
    case 5: return "access denied";
    case 11: return "division by zero";
    case 29: return "write fault";
    case 61: return "disk full";
    default: return "error";
  }
}

void ERRORSTOP(const uint16_t& NUMBER, const std::string& DETAIL) {
  std::string LINE = "Error " + std::to_string(NUMBER) + ": " + ERRORMEANING(NUMBER);
  if (!DETAIL.empty()) LINE += " (" + DETAIL + ")";
  PRINTLINE(LINE);
  ABANDONOUTPUT();
  ENDPROGRAM(NUMBER);
}

void OUTOFMEMORY() {
  // Written without taking memory; a second shortage on the way out ends at once.
  static bool ENDING = false;
  if (ENDING) _exit(NOMEMORY);
  ENDING = true;
  ENDPROGRESS();
  std::fflush(stdout);
  std::fputs(EDITION.NAME, stderr);
  std::fputs(": out of memory\n", stderr);
  ABANDONOUTPUT();
  ENDPROGRAM(NOMEMORY);
}

void USAGESTOP(const std::string& TEXT) {
  HOSTMESSAGE(TEXT);
  ENDPROGRAM(USAGEERROR);
}

void PERMISSIONSTOP(const std::string& TEXT) {
  HOSTMESSAGE(TEXT);
  ENDPROGRAM(NOPERMISSION);
}

uint64_t DIVIDE(const uint64_t& DIVIDEND, const uint64_t& DIVISOR) {
  if (DIVISOR == 0) ERRORSTOP(11);
  return DIVIDEND / DIVISOR;
}
