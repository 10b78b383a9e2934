// SPDX-License-Identifier: MIT
#include "workers/helpers.hpp"

#include <atomic>

#include "workers/threads.hpp"

namespace lcm {
namespace {

// Returns: up to most processors taken from spare, none when it has none.
unsigned borrow(Spare* spare, unsigned most) {
  if (spare == nullptr || most == 0) return 0;
  int seen = spare->count.load(std::memory_order_relaxed);
  // Ends: each failed exchange saw another thread change the count.
  for (;;) {
    if (seen <= 0) return 0;
    const int taken = seen < static_cast<int>(most) ? seen : static_cast<int>(most);
    if (spare->count.compare_exchange_weak(seen, seen - taken, std::memory_order_acq_rel)) {
      return static_cast<unsigned>(taken);
    }
  }
}

void give_back(Spare* spare, unsigned count) {
  if (spare != nullptr && count > 0) {
    spare->count.fetch_add(static_cast<int>(count), std::memory_order_acq_rel);
  }
}

}  // namespace

void occupy(Spare* spare) {
  if (spare != nullptr) spare->count.fetch_sub(1, std::memory_order_acq_rel);
}

void release(Spare* spare) { give_back(spare, 1); }

bool recruit(Crew& crew) {
  if (crew.started >= crew.most || borrow(crew.spare, 1) == 0) return false;
  crew.threads[crew.started] = start_thread(crew.run, crew.context);
  if (crew.threads[crew.started] == nullptr) {
    give_back(crew.spare, 1);
    return false;
  }
  ++crew.started;
  return true;
}

void start_crew(Crew& crew, Spare* spare, unsigned most, void (*run)(void*), void* context) {
  crew.spare = spare;
  crew.run = run;
  crew.context = context;
  crew.most = most < MOST_HELPERS ? most : MOST_HELPERS;
  crew.started = 0;
  // Ends: each pass starts a helper, up to crew.most.
  while (recruit(crew)) {
  }
}

void join_crew(Crew& crew) {
  for (unsigned i = 0; i < crew.started; ++i) join_thread(crew.threads[i]);
  give_back(crew.spare, crew.started);
  crew.started = 0;
}

void run_with_helpers(Spare* spare, unsigned most, void (*run)(void*), void* context,
                      void (*run_here)(void*)) {
  Crew crew;
  start_crew(crew, spare, most, run, context);
  (run_here != nullptr ? run_here : run)(context);
  join_crew(crew);
}

}  // namespace lcm
