#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Peak resident memory of lcm on hostile and large inputs, and its heap
allocations on a small and a large input.

Usage: memory.py LCM"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile


def inputs():
    draw = random.Random(5)
    yield "one pair", b"12,18\n0,0\n"
    yield "50 million digits", b"1" + b"0" * 50_000_000 + b",5\n0,0\n"
    junk = bytes(b for b in draw.randbytes(20_000_000) if b != ord("\n"))
    yield "20 MB line of junk", b"x" + junk + b"\n4,6\n0,0\n"
    pairs = "".join(f"{draw.randint(1, 2**31 - 1)},{draw.randint(1, 2**31 - 1)}\n"
                    for _ in range(1_000_000))
    yield "1,000,000 wide pairs", pairs.encode() + b"0,0\n"


def measure(lcm, data, command):
    with tempfile.NamedTemporaryFile() as given:
        given.write(data)
        given.flush()
        with open(given.name, "rb") as stdin:
            return subprocess.run(command + [lcm], stdin=stdin, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, check=True).stderr.decode()


def main():
    lcm = sys.argv[1]
    valgrind = shutil.which("valgrind")
    for name, data in inputs():
        report = measure(lcm, data, ["/usr/bin/time", "-v"])
        peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", report).group(1))
        line = f"{name:>22}: {len(data):>11,} bytes in, peak resident {peak / 1024:.2f} MB"
        if valgrind and len(data) < 30_000_000:
            heap = re.search(r"total heap usage: ([\d,]+) allocs",
                             measure(lcm, data, [valgrind, "--tool=memcheck"]))
            line += f", heap allocations {heap.group(1)}"
        print(line)


if __name__ == "__main__":
    main()
