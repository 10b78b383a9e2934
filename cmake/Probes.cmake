# SPDX-License-Identifier: MIT
# What the toolchain and the target offer, found by compiling (and, where the
# program can be run, running) small probes rather than by compiler name.
#
# Sets:
#   LCM_STANDARD_STREAMS_SOURCE  the file that reaches the standard streams
#   LCM_TERMINAL_SOURCE          the file that edits lines at a terminal and
#                                keeps a progress line there up to date
#   LCM_TERMINAL_LIBRARIES       what that file needs linked (threads)
#   LCM_THREADS_SOURCE           the file that starts the workers' threads
#   LCM_THREADS_LIBRARIES        what that file needs linked
#   LCM_HAVE_SCHED_GETAFFINITY   the process's affinity mask can be read
#   LCM_HAVE_UINT128, LCM_HAVE_VECTOR_EXTENSION, LCM_HAVE_SSE2,
#   LCM_HAVE_X86_DISPATCH,
#   LCM_HAVE_ALIGNING_HANDLERS   what was found, for lcm_config.hpp
#   LCM_X86_COPIES               (cache) whether the per-CPU copies are built
include(CheckCXXSourceCompiles)
include(CheckCXXSourceRuns)

# POSIX descriptors with poll (Linux, macOS, the BSDs); else the C runtime's
# descriptor I/O with binary mode (Windows).
check_cxx_source_compiles([=[
#include <poll.h>
#include <unistd.h>
int main() {
  pollfd watch{0, POLLIN, 0};
  char byte;
  return ::poll(&watch, 1, 0) + static_cast<int>(::read(0, &byte, 1));
}]=] LCM_HAVE_POSIX_STREAMS)
if(LCM_HAVE_POSIX_STREAMS)
  set(LCM_STANDARD_STREAMS_SOURCE dialogue/standard_streams_posix.cpp)
else()
  check_cxx_source_compiles([=[
#include <fcntl.h>
#include <io.h>
int main() {
  char byte;
  return ::_setmode(0, _O_BINARY) + ::_read(0, &byte, 1) + ::_write(1, &byte, 1);
}]=] LCM_HAVE_CRT_STREAMS)
  if(NOT LCM_HAVE_CRT_STREAMS)
    message(FATAL_ERROR "lcm needs POSIX read/write/poll or the C runtime's _read/_write/_setmode")
  endif()
  set(LCM_STANDARD_STREAMS_SOURCE dialogue/standard_streams_crt.cpp)
endif()

# A terminal's modes, signals and a thread (POSIX): line editing in the
# dialogue, a progress line drawn while a number is worked on, both taken
# back on every way out; else the Windows console, which edits lines
# itself, and a thread of the Windows API; else neither (the progress line
# then changes only between numbers).
set(LCM_TERMINAL_LIBRARIES "")
find_package(Threads)
if(LCM_HAVE_POSIX_STREAMS AND Threads_FOUND)
  set(CMAKE_REQUIRED_LIBRARIES ${CMAKE_THREAD_LIBS_INIT})
  check_cxx_source_compiles([=[
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
void* run(void*) { return nullptr; }
int main() {
  termios modes{};
  winsize size{};
  struct sigaction action{};
  pthread_t thread;
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  return ::tcgetattr(0, &modes) + ::ioctl(1, TIOCGWINSZ, &size) + ::sigaction(SIGINT, &action, nullptr) +
         ::pthread_create(&thread, nullptr, run, nullptr) + ::pthread_mutex_lock(&lock);
}]=] LCM_HAVE_POSIX_TERMINAL)
  unset(CMAKE_REQUIRED_LIBRARIES)
endif()
if(LCM_PORTABLE)
  # The portable build takes the path any C++20 platform gets.
  set(LCM_TERMINAL_SOURCE dialogue/terminal_plain.cpp)
elseif(LCM_HAVE_POSIX_TERMINAL)
  set(LCM_TERMINAL_SOURCE dialogue/terminal_posix.cpp)
  set(LCM_TERMINAL_LIBRARIES Threads::Threads)
  # Signal handlers that align their own stack (x86): qemu-user 7.2 enters
  # an x86-64 handler with its stack 8 bytes off the ABI's 16, and the C
  # library's tcsetattr then faults on an aligned store, leaving the
  # terminal raw. A compiler that ignores the attribute warns, and fails
  # the probe.
  set(CMAKE_REQUIRED_FLAGS "-Werror")
  check_cxx_source_compiles([=[
[[gnu::force_align_arg_pointer]] void on_signal(int) {}
int main() { on_signal(0); }]=] LCM_HAVE_ALIGNING_HANDLERS)
  unset(CMAKE_REQUIRED_FLAGS)
else()
  check_cxx_source_compiles([=[
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
DWORD WINAPI run(LPVOID) { return 0; }
int main() {
  CRITICAL_SECTION lock;
  ::InitializeCriticalSection(&lock);
  return ::CreateThread(nullptr, 0, run, nullptr, 0, nullptr) != nullptr &&
         ::SetConsoleCtrlHandler(nullptr, FALSE);
}]=] LCM_HAVE_WINDOWS_TERMINAL)
  if(LCM_HAVE_WINDOWS_TERMINAL)
    set(LCM_TERMINAL_SOURCE dialogue/terminal_windows.cpp)
  else()
    set(LCM_TERMINAL_SOURCE dialogue/terminal_plain.cpp)
  endif()
endif()

# The workers' threads: POSIX threads where the system has POSIX streams and
# them, else Windows threads (a slim lock and a condition variable), else
# none: the one-thread build, which the portable build takes too.
set(LCM_THREADS_SOURCE workers/threads_none.cpp)
set(LCM_THREADS_LIBRARIES "")
if(LCM_PORTABLE OR NOT LCM_THREADS)
  message(STATUS "One thread (LCM_PORTABLE or LCM_THREADS off)")
elseif(LCM_HAVE_POSIX_STREAMS AND Threads_FOUND)
  set(CMAKE_REQUIRED_LIBRARIES ${CMAKE_THREAD_LIBS_INIT})
  check_cxx_source_compiles([=[
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
void* run(void*) { return nullptr; }
int main() {
  pthread_t thread;
  pthread_mutex_t lock;
  pthread_cond_t wake;
  sigset_t all;
  ::sigfillset(&all);
  return ::pthread_mutex_init(&lock, nullptr) + ::pthread_cond_init(&wake, nullptr) +
         ::pthread_sigmask(SIG_BLOCK, &all, nullptr) +
         ::pthread_create(&thread, nullptr, run, nullptr) + ::pthread_join(thread, nullptr) +
         ::pthread_cond_broadcast(&wake) + static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
}]=] LCM_HAVE_POSIX_THREADS)
  check_cxx_source_compiles([=[
#include <sched.h>
int main() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  return ::sched_getaffinity(0, sizeof allowed, &allowed) + CPU_COUNT(&allowed);
}]=] LCM_HAVE_SCHED_GETAFFINITY)
  unset(CMAKE_REQUIRED_LIBRARIES)
  if(LCM_HAVE_POSIX_THREADS)
    set(LCM_THREADS_SOURCE workers/threads_posix.cpp)
    set(LCM_THREADS_LIBRARIES Threads::Threads)
  endif()
else()
  check_cxx_source_compiles([=[
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
DWORD WINAPI run(LPVOID) { return 0; }
int main() {
  SRWLOCK lock;
  CONDITION_VARIABLE wake;
  DWORD_PTR process = 0, system = 0;
  ::InitializeSRWLock(&lock);
  ::InitializeConditionVariable(&wake);
  ::AcquireSRWLockExclusive(&lock);
  ::SleepConditionVariableSRW(&wake, &lock, 0, 0);
  ::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system);
  return ::CreateThread(nullptr, 0, run, nullptr, 0, nullptr) != nullptr;
}]=] LCM_HAVE_WINDOWS_THREADS)
  if(LCM_HAVE_WINDOWS_THREADS)
    set(LCM_THREADS_SOURCE workers/threads_windows.cpp)
  endif()
endif()
message(STATUS "Workers' threads: ${LCM_THREADS_SOURCE}")

# Whether the per-CPU copies are built, for the record of the build.
set(LCM_X86_COPIES OFF CACHE INTERNAL "Whether the per-CPU copies are built")
if(LCM_PORTABLE)
  message(STATUS "Portable build: plain C++20 arithmetic, no vector code, no per-CPU copies")
  return()
endif()

# A 128-bit product (GNU extension): the primality test then reduces modulo
# 2^64, one step shorter per squaring than modulo 2^32.
check_cxx_source_compiles([=[
#include <cstdint>
__extension__ using Product128 = unsigned __int128;
int main(int argc, char**) {
  const std::uint64_t m = 0x9E3779B97F4A7C15U * static_cast<std::uint64_t>(argc);
  return static_cast<int>((Product128{m} * 2147483647U) >> 64) & 1;
}]=] LCM_HAVE_UINT128)

# The GNU vector extension: eight divisibility tests in one operation.
check_cxx_source_compiles([=[
#include <cstdint>
using Lanes [[gnu::vector_size(8 * sizeof(std::uint32_t))]] = std::uint32_t;
int main() {
  Lanes a{};
  Lanes b{};
  const Lanes hits = a * b <= b;
  return static_cast<int>(hits[0]);
}]=] LCM_HAVE_VECTOR_EXTENSION)

# SSE2, which every x86-64 processor has: eight divisibility tests per
# multiplication, in 16-bit halves, where the vector extension would fall back
# on slow emulation of a 32-bit lane multiplication.
check_cxx_source_compiles([=[
#include <emmintrin.h>
int main() {
  const __m128i a = _mm_set1_epi32(3);
  return _mm_movemask_epi8(_mm_cmpgt_epi32(_mm_mul_epu32(a, a), a));
}]=] LCM_HAVE_SSE2)

# Copies of the trial division for AVX2 and AVX-512 processors, chosen per
# call by the processor's own report: they need x86 target attributes, the
# intrinsics and __builtin_cpu_supports. The probe runs where it can (natively
# or through the emulator), and keeps vectors on the stack at two depths:
# where the compiler does not align the stack for them (a known fault of GCC
# for 64-bit Windows), the probe faults and the copies are left out.
if(NOT LCM_CPU_COPIES)
  message(STATUS "No per-CPU copies: one build for the baseline instruction set")
  return()
endif()
set(dispatch_probe [=[
#include <immintrin.h>
#include <cstdint>
__attribute__((noinline)) int opaque(int x) {
  volatile int copy = x;
  return copy;
}
// Vectors live across a call are kept on the stack; so is an aligned array.
__attribute__((target("avx2"), noinline)) int avx2_lanes(int x) {
  alignas(32) __m256i keep[2];
  keep[0] = _mm256_set1_epi32(x);
  keep[1] = _mm256_min_epu32(keep[0], _mm256_set1_epi32(opaque(3)));
  volatile std::uintptr_t address = reinterpret_cast<std::uintptr_t>(&keep[0]);
  const __m256i spilled = _mm256_add_epi32(keep[0], keep[1]);
  const int y = opaque(x);
  const __m256i any = _mm256_or_si256(spilled, _mm256_set1_epi32(y));
  return (address % 32 != 0) + _mm256_testz_si256(any, any) +
         _mm256_movemask_ps(_mm256_castsi256_ps(any));
}
__attribute__((target("avx512f,avx512bw,avx512vl"), flatten)) int avx512_lanes(int x) {
  const __m256i v = _mm256_set1_epi16(static_cast<short>(x));
  const __m256i square = _mm256_add_epi16(_mm256_mulhi_epu16(v, v), _mm256_mullo_epi16(v, v));
  const int y = opaque(x);
  return static_cast<int>(_mm256_cmple_epu16_mask(square, _mm256_set1_epi16(static_cast<short>(y))));
}
__attribute__((noinline)) int deeper(int (*lanes)(int), int x) {
  volatile char pad[16] = {};
  return lanes(x + pad[0]);
}
int main(int argc, char**) {
  int failed = 0;
  if (__builtin_cpu_supports("avx2")) failed += avx2_lanes(argc) + deeper(avx2_lanes, argc);
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl")) {
    failed += (avx512_lanes(argc) != 0xffff) + (deeper(avx512_lanes, argc) != 0xffff);
  }
  return failed;
}]=])
# Where the probe cannot run (cross-compiling without an emulator), compiling
# it proves nothing about the stack: the copies are left out unless
# LCM_FORCE_CPU_COPIES asks for them on the builder's word.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  check_cxx_source_compiles("${dispatch_probe}" LCM_X86_DISPATCH_COMPILES)
  if(LCM_X86_DISPATCH_COMPILES AND LCM_FORCE_CPU_COPIES)
    message(STATUS "Per-CPU copies forced (LCM_FORCE_CPU_COPIES): their probe could not run")
    set(lcm_copies ON)
  elseif(LCM_X86_DISPATCH_COMPILES)
    message(STATUS "Per-CPU copies left out: cross-compiling without an emulator, their "
                   "probe cannot check that the toolchain aligns vectors on the stack; "
                   "-DLCM_FORCE_CPU_COPIES=ON builds them unchecked")
    set(lcm_copies OFF)
  endif()
else()
  check_cxx_source_runs("${dispatch_probe}" LCM_HAVE_X86_DISPATCH)
  set(lcm_copies ${LCM_HAVE_X86_DISPATCH})
endif()
if(lcm_copies)
  set(LCM_HAVE_X86_DISPATCH ON)
  set(LCM_X86_COPIES ON CACHE INTERNAL "Whether the per-CPU copies are built")
endif()
