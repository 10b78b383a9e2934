#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs lcm on CASE.in and compares every byte of its standard output with
CASE.out; it must exit with status 0 and write nothing to standard error."""
import subprocess
import sys

from checks import command


def main() -> int:
    lcm, case = sys.argv[1], sys.argv[2]
    with open(case + ".in", "rb") as given:
        run = subprocess.run(command(lcm), stdin=given, capture_output=True, timeout=60)
    with open(case + ".out", "rb") as wanted:
        expected = wanted.read()
    failures = []
    if run.stdout != expected:
        at = next((i for i, (x, y) in enumerate(zip(run.stdout, expected)) if x != y),
                  min(len(run.stdout), len(expected)))
        failures.append(f"standard output differs at byte {at}:\n"
                        f"  got      {run.stdout[max(0, at - 40):at + 40]!r}\n"
                        f"  expected {expected[max(0, at - 40):at + 40]!r}")
    if run.returncode != 0:
        failures.append(f"exit status {run.returncode}, expected 0")
    if run.stderr:
        failures.append(f"unexpected standard error: {run.stderr!r}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
