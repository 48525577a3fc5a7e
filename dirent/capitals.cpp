#include "dirent/case_map.h"

// The length of the UTF-8 sequence that begins with LEAD, and its bits; 0 when LEAD begins none.
static int SEQUENCELENGTH(const uint8_t& LEAD, uint32_t& CODE) {
  if (LEAD < 0x80) return CODE = LEAD, 1;
  if ((LEAD & 0xE0) == 0xC0) return CODE = LEAD & 0x1Fu, 2;
  if ((LEAD & 0xF0) == 0xE0) return CODE = LEAD & 0x0Fu, 3;
  if ((LEAD & 0xF8) == 0xF0) return CODE = LEAD & 0x07u, 4;
  return 0;
}

static void PUTUTF8(const uint32_t& CODE, std::string& OUT) {
  if (CODE < 0x80) {
    OUT += static_cast<char>(CODE);
  } else if (CODE < 0x800) {
    OUT += static_cast<char>(0xC0 | CODE >> 6);
    OUT += static_cast<char>(0x80 | (CODE & 0x3F));
  } else if (CODE < 0x10000) {
    OUT += static_cast<char>(0xE0 | CODE >> 12);
    OUT += static_cast<char>(0x80 | (CODE >> 6 & 0x3F));
    OUT += static_cast<char>(0x80 | (CODE & 0x3F));
  } else {
    OUT += static_cast<char>(0xF0 | CODE >> 18);
    OUT += static_cast<char>(0x80 | (CODE >> 12 & 0x3F));
    OUT += static_cast<char>(0x80 | (CODE >> 6 & 0x3F));
    OUT += static_cast<char>(0x80 | (CODE & 0x3F));
  }
}

std::string CAPITALSOF(const std::string& TEXT) {
  std::string OUT;
  OUT.reserve(TEXT.size());
  for (size_t AT = 0; AT < TEXT.size();) {
    uint32_t CODE = 0;
    const int LENGTH = SEQUENCELENGTH(static_cast<uint8_t>(TEXT[AT]), CODE);
    bool WHOLE = LENGTH > 0 && AT + size_t(LENGTH) <= TEXT.size();
    for (int K = 1; WHOLE && K < LENGTH; ++K) {
      const uint8_t NEXT = static_cast<uint8_t>(TEXT[AT + size_t(K)]);
      WHOLE = (NEXT & 0xC0) == 0x80;
      CODE = CODE << 6 | (NEXT & 0x3Fu);
    }
    if (!WHOLE) {  // not UTF-8: the byte as it is
      OUT += TEXT[AT++];
      continue;
    }
    PUTUTF8(SIMPLEUPPER(CODE), OUT);
    AT += size_t(LENGTH);
  }
  return OUT;
}
