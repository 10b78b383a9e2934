# SPDX-License-Identifier: MIT
# What the toolchain and the target offer, found by compiling (and, where the
# program can be run, running) small probes rather than by compiler name.
#
# Sets:
#   LCM_STANDARD_STREAMS_SOURCE  the file that reaches the standard streams
#   LCM_ARITH_DEFINITIONS        definitions for the arithmetic core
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

set(LCM_ARITH_DEFINITIONS "")
if(LCM_PORTABLE)
  message(STATUS "Portable build: plain C++20 trial division, no per-CPU copies")
  return()
endif()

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
if(LCM_HAVE_VECTOR_EXTENSION)
  list(APPEND LCM_ARITH_DEFINITIONS LCM_HAVE_VECTOR_EXTENSION)
endif()

# A second copy of factorize for AVX2, picked by the loader. It needs the
# attribute (x86 targets), and a loader that resolves the pick (ifunc): MinGW
# refuses the attribute, and musl's loader accepts the program but fails to
# start it, so the probe runs where it can (natively, or through the emulator).
# The attribute's text must match LCM_VECTOR_CLONES in arith/factorize.cpp.
if(NOT LCM_CPU_COPIES)
  message(STATUS "No per-CPU copies: one build for the baseline instruction set")
  return()
endif()
set(clones_probe [=[
__attribute__((target_clones("avx2", "default")))
int twice(int x) { return 2 * x; }
int main(int argc, char**) { return twice(argc) == 2 ? 0 : 1; }]=])
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  check_cxx_source_compiles("${clones_probe}" LCM_HAVE_TARGET_CLONES)
else()
  check_cxx_source_runs("${clones_probe}" LCM_HAVE_TARGET_CLONES)
endif()
if(LCM_HAVE_VECTOR_EXTENSION AND LCM_HAVE_TARGET_CLONES)
  list(APPEND LCM_ARITH_DEFINITIONS LCM_HAVE_TARGET_CLONES)
endif()
