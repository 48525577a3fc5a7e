#include <cstdio>

#include "platform/code_page.h"
#include "platform/host.h"

void PRINTLINE(const std::string& TEXT) {
  ENDPROGRESS();
  const std::string LINE = CODEPAGETOUTF8(TEXT, SETTINGS().CODEPAGE, true) + "\r\n";
  std::fwrite(LINE.data(), 1, LINE.size(), stdout);
}

void HOSTMESSAGE(const std::string& TEXT) {
  ENDPROGRESS();
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", EDITION.NAME, TEXT.c_str());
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
  ENDPROGRAM(NUMBER);
}

void USAGESTOP(const std::string& TEXT) {
  HOSTMESSAGE(TEXT);
  ENDPROGRAM(64);
}

uint64_t DIVIDE(const uint64_t& DIVIDEND, const uint64_t& DIVISOR) {
  if (DIVISOR == 0) ERRORSTOP(11);
  return DIVIDEND / DIVISOR;
}
