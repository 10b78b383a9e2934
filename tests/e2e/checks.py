# SPDX-License-Identifier: MIT
"""What the end-to-end check scripts share: how to start lcm (through the
emulator of a cross build), what the target is, a failure, a skip, and running
the check named on the command line."""
import os
import platform
import shlex
import subprocess
import sys

SKIPPED = 77  # ctest's SKIP_RETURN_CODE for these checks

# Set by the build for each test; a native build may leave them unset, and
# LCM_TEST_EMULATOR may be given by hand to run a native build emulated.
TARGET_SYSTEM = os.environ.get("LCM_TARGET_SYSTEM") or platform.system()
EMULATOR = shlex.split(os.environ.get("LCM_TEST_EMULATOR", ""))
EXECUTABLE_SUFFIX = os.environ.get("LCM_EXECUTABLE_SUFFIX", "")


class Failure(Exception):
    pass


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(SKIPPED)


def command(program):
    """The command line that starts program on this host."""
    return EMULATOR + [program]


def native_posix_only(what):
    """Skips unless lcm is a POSIX program running natively: what needs
    tools that see the program itself (strace, valgrind) or POSIX streams."""
    if TARGET_SYSTEM == "Windows":
        skip(f"{what}: not on Windows")
    if EMULATOR:
        skip(f"{what}: not through an emulator")


def cache_value(build, name):
    """The value of name in build's CMake cache, or None."""
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.rstrip("\n").split("=", 1)[1]
    return None


def run_named_check(module_globals):
    """Runs check_NAME(*arguments) for `script ARGUMENTS... NAME`; returns the
    exit status: 0 passed, 1 failed (with the reason printed)."""
    *arguments, name = sys.argv[1:]
    check = module_globals["check_" + name]
    try:
        check(*arguments)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"{name}: {failure}")
        return 1
    return 0
