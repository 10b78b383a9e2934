// SPDX-License-Identifier: MIT
#include "workers/helpers.hpp"

#include <array>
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

unsigned run_with_helpers(Spare* spare, unsigned most, void (*run)(void*), void* context,
                          void (*run_here)(void*)) {
  const unsigned lent = borrow(spare, most < MOST_HELPERS ? most : MOST_HELPERS);
  std::array<Thread*, MOST_HELPERS> helpers{};
  unsigned started = 0;
  for (; started < lent; ++started) {
    helpers[started] = start_thread(run, context);
    if (helpers[started] == nullptr) break;
  }
  give_back(spare, lent - started);  // those no thread could be started for
  (run_here != nullptr ? run_here : run)(context);
  for (unsigned i = 0; i < started; ++i) join_thread(helpers[i]);
  give_back(spare, started);
  return started;
}

}  // namespace lcm
