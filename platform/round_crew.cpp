#include "platform/round_crew.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

unsigned CREWPROCESSORS = 0;

// A member's life: its share of every round, until the crew ends.
static void SERVE(ROUNDCREW& CREW, const size_t& K) {
  uint64_t DONEROUND = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> HOLD(CREW.LOCK);
      CREW.START.wait(HOLD, [&] { return CREW.OVER || CREW.ROUND != DONEROUND; });
      if (CREW.OVER) return;
      DONEROUND = CREW.ROUND;
    }
    CREW.WORK(K);
    std::lock_guard<std::mutex> HOLD(CREW.LOCK);
    if (--CREW.BUSY == 0) CREW.DONE.notify_one();
  }
}

size_t CREWSIZE() {
  const unsigned MACHINE = std::max(1u, std::thread::hardware_concurrency());
  return CREWPROCESSORS > 0 ? CREWPROCESSORS : std::min(4u, MACHINE);
}

size_t STARTCREW(ROUNDCREW& CREW, const std::function<void(const size_t&)>& WORK,
                 const size_t& MOST) {
  CREW.WORK = WORK;
  const size_t SIZE = std::min(MOST, CREWSIZE());
  // A member starts only while MEMBERROOM more stays free for it beside its stack: what it asks
  // for as it works (its candidates, its own lists) must not run the run out of memory, when it
  // could have done without the member. The room is held until every member has started, then
  // given back for them.
  std::vector<void*> ROOM;
  ROOM.reserve(SIZE);
  for (size_t K = 1; K < SIZE; ++K) {
    void* HELD = std::malloc(MEMBERROOM);  // not new: its failure is no end of the run
    if (HELD == nullptr) break;
    ROOM.push_back(HELD);
    try {
      CREW.MEMBERS.emplace_back(SERVE, std::ref(CREW), K);
    } catch (const std::system_error&) {
      break;  // the system gives no more threads: the crew works with those it has
    }
  }
  for (void* HELD : ROOM) std::free(HELD);
  return CREW.MEMBERS.size() + 1;
}

void RUNROUND(ROUNDCREW& CREW) {
  {
    std::lock_guard<std::mutex> HOLD(CREW.LOCK);
    CREW.BUSY = CREW.MEMBERS.size();
    ++CREW.ROUND;
  }
  CREW.START.notify_all();
  CREW.WORK(0);
  std::unique_lock<std::mutex> HOLD(CREW.LOCK);
  CREW.DONE.wait(HOLD, [&] { return CREW.BUSY == 0; });
}

void ENDCREW(ROUNDCREW& CREW) {
  {
    std::lock_guard<std::mutex> HOLD(CREW.LOCK);
    CREW.OVER = true;
  }
  CREW.START.notify_all();
  for (std::thread& MEMBER : CREW.MEMBERS) MEMBER.join();
  CREW.MEMBERS.clear();
}

ROUNDCREW::~ROUNDCREW() { ENDCREW(*this); }
