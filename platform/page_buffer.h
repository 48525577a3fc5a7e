#pragma once
// Buffers that the kernel reads into or writes from start on a page boundary, by construction:
// on some processors the kernel's copy to or from a buffer that starts a few bytes into a page
// runs several times slower than to one that starts on it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

constexpr size_t PAGEBYTES = 4096;

struct PAGEFREE {
  void operator()(uint8_t* BYTES) const { std::free(BYTES); }
};

/// A buffer that starts on a page boundary; null when there was no memory for it.
typedef std::unique_ptr<uint8_t[], PAGEFREE> PAGEBUFFER;

/// A new buffer of at least BYTES zero bytes (a whole number of pages, one at the least) that
/// starts on a page boundary; null when memory ran out. With CLEARED false its bytes are left as
/// they come, for a buffer whose every use overwrites what it then reads: its pages are then
/// only touched, and so only made resident, as they are used.
inline PAGEBUFFER NEWPAGEBUFFER(const size_t& BYTES, const bool& CLEARED = true) {
  const size_t PAGES = BYTES == 0 ? 1 : (BYTES + PAGEBYTES - 1) / PAGEBYTES;
  void* MEMORY = std::aligned_alloc(PAGEBYTES, PAGES * PAGEBYTES);
  if (MEMORY && CLEARED) std::memset(MEMORY, 0, PAGES * PAGEBYTES);
  return PAGEBUFFER(static_cast<uint8_t*>(MEMORY));
}
