#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks of what the build decides when it is configured.

Usage: configure.py SOURCE_DIR CHECK"""
import os
import shutil
import subprocess
import sys
import tempfile

from checks import EMULATOR, TARGET_SYSTEM, Failure, cache_value, run_named_check, skip

WAIT = 300


def configure(source, build, toolchain, *options):
    done = subprocess.run(["cmake", "-S", source, "-B", build,
                           f"-DCMAKE_TOOLCHAIN_FILE={toolchain}", "-DLCM_BUILD_TESTS=OFF",
                           *options], capture_output=True, timeout=WAIT, text=True)
    if done.returncode != 0:
        raise Failure(f"configure failed: {done.stdout}{done.stderr}")
    return done.stdout


def check_copies_wait_for_their_probe(source):
    """Cross-compiling for Windows x86-64 without an emulator, the probe of
    the per-CPU copies compiles but cannot run its check of the stack's
    alignment: the copies stay out, and the configure says so, unless
    LCM_FORCE_CPU_COPIES asks for them."""
    if TARGET_SYSTEM != "Linux" or EMULATOR:
        skip("configures a cross build from the machine's own Linux")
    if shutil.which("x86_64-w64-mingw32-g++-posix") is None:
        skip("no MinGW-w64 cross compiler (g++-mingw-w64-x86-64-posix)")
    with tempfile.TemporaryDirectory() as scratch:
        toolchain = os.path.join(scratch, "no-emulator.cmake")
        with open(toolchain, "w") as written:
            mingw = os.path.join(source, "cmake", "toolchains", "mingw-w64-x86_64.cmake")
            written.write(f'include("{mingw}")\nunset(CMAKE_CROSSCOMPILING_EMULATOR)\n')
        left_out = configure(source, os.path.join(scratch, "left-out"), toolchain)
        copies = cache_value(os.path.join(scratch, "left-out"), "LCM_X86_COPIES")
        if copies != "OFF":
            raise Failure(f"copies built without their probe's run: LCM_X86_COPIES={copies}")
        if "Per-CPU copies left out" not in left_out:
            raise Failure(f"the configure does not say that the copies are left out:\n{left_out}")
        configure(source, os.path.join(scratch, "forced"), toolchain, "-DLCM_FORCE_CPU_COPIES=ON")
        copies = cache_value(os.path.join(scratch, "forced"), "LCM_X86_COPIES")
        if copies != "ON":
            raise Failure(f"LCM_FORCE_CPU_COPIES=ON, yet LCM_X86_COPIES={copies}")


if __name__ == "__main__":
    sys.exit(run_named_check(globals()))
