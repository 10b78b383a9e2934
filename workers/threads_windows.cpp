// SPDX-License-Identifier: MIT
// Threads of the Windows API: a slim reader/writer lock held exclusively
// and a condition variable (Windows Vista and later).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>

#include "workers/threads.hpp"

namespace lcm {

struct Gate {
  SRWLOCK lock;
  CONDITION_VARIABLE wake;
};

struct Thread {
  HANDLE handle;
  void (*run)(void*);
  void* context;
};

namespace {

DWORD WINAPI run_thread(LPVOID argument) {
  const auto* thread = static_cast<const Thread*>(argument);
  thread->run(thread->context);
  return 0;
}

}  // namespace

Gate* make_gate() {
  auto* gate = static_cast<Gate*>(std::malloc(sizeof(Gate)));
  if (gate == nullptr) return nullptr;
  ::InitializeSRWLock(&gate->lock);
  ::InitializeConditionVariable(&gate->wake);
  return gate;
}

void free_gate(Gate* gate) { std::free(gate); }
void enter(Gate& gate) { ::AcquireSRWLockExclusive(&gate.lock); }
void leave(Gate& gate) { ::ReleaseSRWLockExclusive(&gate.lock); }
void wait(Gate& gate) { ::SleepConditionVariableSRW(&gate.wake, &gate.lock, INFINITE, 0); }
void wake_all(Gate& gate) { ::WakeAllConditionVariable(&gate.wake); }
void wake_one(Gate& gate) { ::WakeConditionVariable(&gate.wake); }

// Console control events (Ctrl-C) reach a thread of their own, as the
// terminal's handler expects: nothing to block here.
Thread* start_thread(void (*run)(void*), void* context) {
  auto* thread = static_cast<Thread*>(std::malloc(sizeof(Thread)));
  if (thread == nullptr) return nullptr;
  thread->run = run;
  thread->context = context;
  thread->handle = ::CreateThread(nullptr, 0, run_thread, thread, 0, nullptr);
  if (thread->handle == nullptr) {
    std::free(thread);
    return nullptr;
  }
  return thread;
}

void join_thread(Thread* thread) {
  ::WaitForSingleObject(thread->handle, INFINITE);
  ::CloseHandle(thread->handle);
  std::free(thread);
}

unsigned available_processors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) != 0 && process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<unsigned>(info.dwNumberOfProcessors) : 1;
}

}  // namespace lcm
