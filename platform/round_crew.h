#pragma once
// Processors that work beside the program's own thread, one round at a time: in each round member
// K (1 to the crew's size - 1) does share K of the work while the program's thread does share 0,
// and the round ends when every share is done. A pass over the data region reads and tests its
// shares so, each on the processor that reads it: the kernel's copy of the bytes out of its cache
// is most of such a pass's time, and it runs on the processor that asks for them.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/// How many rounds ahead of the one being worked a pass asks the kernel to read (READSOON): from
/// a disk, the runs of a round read at once would otherwise each wait for its own bytes, the
/// kernel's read-ahead not knowing the pattern.
constexpr uint64_t ROUNDSAHEAD = 4;

/// How many processors a crew has: 0 (the default) for as many as the machine has, at most 4.
/// What a pass finds is the same on any number; tests compare them.
extern unsigned CREWPROCESSORS;

struct ROUNDCREW {
  std::function<void(const size_t&)> WORK;  // does share K of the round
  std::vector<std::thread> MEMBERS;
  std::mutex LOCK;
  std::condition_variable START, DONE;
  uint64_t ROUND = 0;
  size_t BUSY = 0;
  bool OVER = false;
  ~ROUNDCREW();  // ends the crew, for a pass that returns in the middle of its rounds
};

/// The memory a member of a crew is sure of, beside its stack, when it starts.
constexpr size_t MEMBERROOM = size_t(4) << 20;

/// The size a crew asks for, the program's thread counted: CREWPROCESSORS, or as many processors
/// as the machine has, at most 4.
size_t CREWSIZE();

/// Starts the crew's members, each to do WORK of its share in every round: MOST less one of them
/// (MOST at most CREWSIZE), fewer when the system gives no more threads or no MEMBERROOM for one.
/// Returns the crew's size, the program's thread counted: the shares of a round. A pass takes the
/// memory its shares need first, and asks for a crew of as many shares as it got: a member is what
/// a pass can do without, its memory not, so that what the pass tries first does not depend on how
/// much memory the run may have.
size_t STARTCREW(ROUNDCREW& CREW, const std::function<void(const size_t&)>& WORK,
                 const size_t& MOST);

/// One round: every member does its share while the calling thread does share 0; returns when
/// all are done.
void RUNROUND(ROUNDCREW& CREW);

/// Ends the crew: its members stop and are joined. Nothing when it has none left.
void ENDCREW(ROUNDCREW& CREW);
