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


def check_layers_refuse_what_their_graph_forbids(source):
    """The layer check, run on a folder of its own sources: an include of a
    folder that the graph does not let arith/ use fails, in each form
    ("...", <...>, a path that climbs out of the folder), and names the
    folder; includes of base/, of arith/ itself and of system headers pass,
    and so does a configured flag read after its header, but not before."""
    script = os.path.join(source, "cmake", "CheckLayers.cmake")
    layers = "base;arith;modular;primality;factor;decimal;dialogue;cli"
    allowed = ('#include <algorithm>\n#include "lcm_config.hpp"\n#include "arith/arith.hpp"\n'
               '#include "base/u128.hpp"\n#include "near.hpp"\n#if LCM_HAVE_UINT128\n#endif\n')
    cases = [
        ("allowed.cpp", allowed, None),
        ("quoted.cpp", '#include "factor/factor.hpp"\n', "factor/"),
        ("angled.cpp", "#include <decimal/decimal.hpp>\n", "decimal/"),
        ("climbing.cpp", '#include "../cli/program.hpp"\n', "cli/"),
        ("flag.cpp", "#if LCM_HAVE_SSE2\n#endif\n", "lcm_config.hpp"),
    ]
    with tempfile.TemporaryDirectory() as root:
        for folder in ("arith", "base", "factor", "decimal", "cli"):
            os.makedirs(os.path.join(root, folder))
        for path in ("arith/near.hpp", "factor/factor.hpp", "decimal/decimal.hpp",
                     "cli/program.hpp"):
            open(os.path.join(root, path), "w").close()
        for name, text, refused in cases:
            with open(os.path.join(root, "arith", name), "w") as written:
                written.write(text)
            done = subprocess.run(
                ["cmake", f"-DROOT={root}", "-DFOLDER=arith", "-DMAY_USE=base",
                 f"-DLAYERS={layers}", f"-DSTAMP={os.path.join(root, name + '.checked')}",
                 f"-DSOURCES=arith/{name}", "-P", script],
                capture_output=True, timeout=WAIT, text=True)
            said = done.stdout + done.stderr
            if refused is None and done.returncode != 0:
                raise Failure(f"{name} refused although arith/ may use what it includes:\n{said}")
            if refused is not None and (done.returncode == 0 or refused not in said):
                raise Failure(f"{name} not refused for {refused} (status {done.returncode}):\n{said}")


if __name__ == "__main__":
    sys.exit(run_named_check(globals()))
