#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Peak resident memory of lcm on hostile and large inputs, in the dialogue
and with --batch (a 10,000-number list of 64-bit numbers among them), and its
heap allocations on the smaller ones.

Usage: memory.py LCM"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile


def inputs():
    """(name, input, arguments) for each run."""
    draw = random.Random(5)
    yield "one pair", b"12,18\n0,0\n", []
    yield "50 million digits", b"1" + b"0" * 50_000_000 + b",5\n0,0\n", []
    junk = bytes(b for b in draw.randbytes(20_000_000) if b != ord("\n"))
    yield "20 MB line of junk", b"x" + junk + b"\n4,6\n0,0\n", []
    lines = "".join(f"{draw.randint(1, 2**31 - 1)},{draw.randint(1, 2**31 - 1)}\n"
                    for _ in range(1_000_000)).encode()
    yield "1,000,000 uniform 31-bit pairs", lines + b"0,0\n", []
    yield "the same, --batch", lines, ["--batch"]
    # Refused lines, which --batch must pass over holding no more than a
    # list's cap: a number of 50 million digits, a list of a million.
    yield "-b, 50 million digits", b"1" + b"0" * 50_000_000 + b",5\n4,6\n", ["--batch"]
    yield "-b, 1,000,000-number list", b"7" + b",7" * 999_999 + b"\n4,6\n", ["--batch"]
    list_64 = ",".join(str(draw.randint(1, 2**64 - 1)) for _ in range(10_000)).encode() + b"\n"
    yield "10,000-number list, -b -f", list_64, ["--batch", "--factors"]
    yield "10,000-number list, -b -n", list_64, ["--batch", "--number"]


def measure(lcm, data, command, arguments):
    with tempfile.NamedTemporaryFile() as given:
        given.write(data)
        given.flush()
        with open(given.name, "rb") as stdin:
            run = subprocess.run(command + [lcm] + arguments, stdin=stdin,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    # 1: a line refused, as some of these inputs are meant to be.
    if run.returncode not in (0, 1):
        sys.exit(f"{' '.join(command + [lcm] + arguments)} ended with status {run.returncode}")
    return run.stderr.decode()


def main():
    lcm = sys.argv[1]
    valgrind = shutil.which("valgrind")
    for name, data, arguments in inputs():
        report = measure(lcm, data, ["/usr/bin/time", "-v"], arguments)
        peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", report).group(1))
        seconds = sum(float(re.search(rf"{kind} time \(seconds\): ([\d.]+)", report).group(1))
                      for kind in ("User", "System"))
        line = (f"{name:>30}: {len(data):>11,} bytes in, peak resident {peak / 1024:.2f} MB, "
                f"{seconds:.2f} s")
        if valgrind and len(data) < 30_000_000:
            heap = re.search(r"total heap usage: ([\d,]+) allocs",
                             measure(lcm, data, [valgrind, "--tool=memcheck"], arguments))
            line += f", heap allocations {heap.group(1)}"
        print(line)


if __name__ == "__main__":
    main()
