#!/usr/bin/env python3
"""End-to-end checks of lcm under failing or unusual standard streams.

Usage: faults.py LCM CHECK. Each check runs the built program as a separate
process, bounds every wait, and compares its output and exit status."""
import os
import subprocess
import sys

GREETING = (b"This program computes the least common multiple (LCM)\n"
            b"Input two natural numbers between 1 and 46340, separated by commas\n"
            b"(Input two zeros to terminate program)\n\n")
PROMPT = b"Input the two numbers separated by a comma\n"
WAIT = 30  # seconds; nothing here should take more than a fraction of that


class Failure(Exception):
    pass


def expect(what, got, wanted):
    if got != wanted:
        raise Failure(f"{what}: got {got!r}, expected {wanted!r}")


def check_stdin_is_a_directory(lcm):
    directory = os.open(os.path.dirname(os.path.abspath(__file__)), os.O_RDONLY)
    try:
        run = subprocess.run([lcm], stdin=directory, capture_output=True, timeout=WAIT)
    finally:
        os.close(directory)
    expect("exit status", run.returncode, 1)
    expect("standard output", run.stdout, GREETING + PROMPT)
    expect("standard error", run.stderr, b"lcm: cannot read standard input: Is a directory\n")


def check_stdout_is_full(lcm):
    with open("/dev/full", "wb") as full:
        run = subprocess.run([lcm], input=b"12,18\n0,0\n", stdout=full,
                             stderr=subprocess.PIPE, timeout=WAIT)
    expect("exit status", run.returncode, 1)
    expect("standard error", run.stderr,
           b"lcm: cannot write standard output: No space left on device\n")


CHECKS = {name[len("check_"):]: f for name, f in globals().items() if name.startswith("check_")}


def main():
    lcm, name = sys.argv[1], sys.argv[2]
    try:
        CHECKS[name](lcm)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"{name}: {failure}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
