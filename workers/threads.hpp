// SPDX-License-Identifier: MIT
// Threads for the workers: a thread started on a function, a gate (a lock
// with one condition that threads wait on), and how many processors the
// process may run on. The platform's own (POSIX threads, or Windows
// threads), chosen by probe; or none, where no thread starts and the
// program works on the one it has.
#pragma once

namespace lcm {

struct Gate;
struct Thread;

// Returns: a new gate, or nullptr where there are no threads or no memory.
Gate* make_gate();

// Frees gate. Preconditions: no thread holds it or waits on it.
void free_gate(Gate* gate);

// Takes gate's lock, waiting for it. Preconditions: the caller does not
// hold it.
void enter(Gate& gate);

// Gives gate's lock back. Preconditions: the caller holds it.
void leave(Gate& gate);

// Gives the lock back and waits until wake_all is called, then takes it
// again. A wait may also end with no call, so every caller waits in a loop
// on the condition it needs. Preconditions: the caller holds the lock.
void wait(Gate& gate);

// Ends every wait on gate that has begun.
void wake_all(Gate& gate);

// Ends one wait on gate that has begun, if any.
void wake_one(Gate& gate);

// Returns: a thread running run(context) with every signal blocked, so
// that the process's first thread takes them all (Ctrl-C and the terminal
// it restores); nullptr when no thread could be started.
Thread* start_thread(void (*run)(void*), void* context);

// Waits until thread's function has returned, and frees thread.
void join_thread(Thread* thread);

// Returns: how many processors this process may run on: its affinity mask
// where the system has one, else those online; at least 1. 1 where there
// are no threads.
unsigned available_processors();

// The lock of gate held for a scope.
struct Entered {
  explicit Entered(Gate& held) : gate(held) { enter(gate); }
  ~Entered() { leave(gate); }
  Entered(const Entered&) = delete;
  Entered& operator=(const Entered&) = delete;
  Gate& gate;
};

}  // namespace lcm
