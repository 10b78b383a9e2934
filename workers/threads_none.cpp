// SPDX-License-Identifier: MIT
// No threads: the one-thread build, where every list is answered on the
// thread the program starts on, whatever -j asks for.
#include "base/check.hpp"
#include "workers/threads.hpp"

namespace lcm {

struct Gate {};
struct Thread {};

Gate* make_gate() { return nullptr; }
void free_gate(Gate*) {}
void enter(Gate&) {}
void leave(Gate&) {}
// No gate is ever made, so none is waited on: a wait here would return
// at once and its caller's loop would spin.
void wait(Gate&) { LCM_FAIL("a wait on a gate of the one-thread build"); }
void wake_all(Gate&) {}
void wake_one(Gate&) {}
Thread* start_thread(void (*)(void*), void*) { return nullptr; }
void join_thread(Thread*) {}
unsigned available_processors() { return 1; }

}  // namespace lcm
