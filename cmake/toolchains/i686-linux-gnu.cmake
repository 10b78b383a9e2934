# SPDX-License-Identifier: MIT
# Linux i686 (32-bit x86) with Debian's cross compiler. Tests run on the
# x86-64 kernel itself, through the i686 loader, where it runs 32-bit
# programs: qemu-i386 7.2 cannot run two threads that wait on each other (a
# condition variable passed back and forth between two threads hangs it),
# which the workers do. Where the kernel cannot, they run under qemu-i386
# and the build has one thread (LCM_THREADS off).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
execute_process(COMMAND /usr/i686-linux-gnu/lib/ld-linux.so.2 --version
                RESULT_VARIABLE lcm_i686_loader OUTPUT_QUIET ERROR_QUIET)
if(lcm_i686_loader STREQUAL "0")
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/i686-linux-gnu/lib/ld-linux.so.2
      --library-path /usr/i686-linux-gnu/lib)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/i686-linux-gnu)
  set(LCM_THREADS OFF CACHE BOOL "The workers' threads, where the platform has them" FORCE)
endif()
