// SPDX-License-Identifier: MIT
// Threads where the system has POSIX threads.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "lcm_config.hpp"
#include "workers/threads.hpp"

namespace lcm {

struct Gate {
  pthread_mutex_t lock;
  pthread_cond_t wake;
};

struct Thread {
  pthread_t thread;
  void (*run)(void*);
  void* context;
};

namespace {

void* run_thread(void* argument) {
  const auto* thread = static_cast<const Thread*>(argument);
  thread->run(thread->context);
  return nullptr;
}

}  // namespace

Gate* make_gate() {
  auto* gate = static_cast<Gate*>(std::malloc(sizeof(Gate)));
  if (gate == nullptr) return nullptr;
  if (::pthread_mutex_init(&gate->lock, nullptr) != 0) {
    std::free(gate);
    return nullptr;
  }
  if (::pthread_cond_init(&gate->wake, nullptr) != 0) {
    ::pthread_mutex_destroy(&gate->lock);
    std::free(gate);
    return nullptr;
  }
  return gate;
}

void free_gate(Gate* gate) {
  if (gate == nullptr) return;
  ::pthread_cond_destroy(&gate->wake);
  ::pthread_mutex_destroy(&gate->lock);
  std::free(gate);
}

void enter(Gate& gate) { ::pthread_mutex_lock(&gate.lock); }
void leave(Gate& gate) { ::pthread_mutex_unlock(&gate.lock); }
void wait(Gate& gate) { ::pthread_cond_wait(&gate.wake, &gate.lock); }
void wake_all(Gate& gate) { ::pthread_cond_broadcast(&gate.wake); }
void wake_one(Gate& gate) { ::pthread_cond_signal(&gate.wake); }

Thread* start_thread(void (*run)(void*), void* context) {
  auto* thread = static_cast<Thread*>(std::malloc(sizeof(Thread)));
  if (thread == nullptr) return nullptr;
  thread->run = run;
  thread->context = context;
  // The new thread inherits the signal mask of the one that creates it.
  sigset_t all;
  sigset_t before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  const bool started = ::pthread_create(&thread->thread, nullptr, run_thread, thread) == 0;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!started) {
    std::free(thread);
    return nullptr;
  }
  return thread;
}

void join_thread(Thread* thread) {
  ::pthread_join(thread->thread, nullptr);
  std::free(thread);
}

unsigned available_processors() {
#if LCM_HAVE_SCHED_GETAFFINITY
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

}  // namespace lcm
