#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Executions per second of a fuzz target on a fixed set of inputs of the size
its corpus grows to: for the dialogue, about 3.8 KB of random pairs and junk;
for the arithmetic layers, 28 pairs (224 bytes: 56 numbers for the table
path, 28 for the factorisation, of which the 128-bit target reads two).

Usage: throughput.py FUZZER {dialogue|arith|factor|factor128} [FILES] [ROUNDS]
Runs the fuzzer binary over FILES (default 500) inputs made with a fixed seed,
ROUNDS (default 5) times, and prints the median rate, start-up left out."""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time


def dialogue_input(draw):
    """Lines of pairs of every kind, with junk, up to about 3.8 KB."""
    lines = []
    size = 0
    while size < 3800:
        kind = draw.random()
        if kind < 0.5:
            line = f"{draw.randint(1, 2**31 - 1)},{draw.randint(1, 2**31 - 1)}"
        elif kind < 0.7:
            line = f"{draw.randint(1, 46340)},{draw.randint(1, 46340)}"
        elif kind < 0.8:
            line = f"{draw.randint(-99, 0)},{draw.randint(-5, 5)}"
        elif kind < 0.9:
            line = f"{draw.randint(2**31, 2**40)},{draw.randint(1, 9)}"
        else:
            line = draw.randbytes(draw.randint(1, 40)).decode("latin-1").replace("\n", "")
        lines.append(line)
        size += len(line) + 1
    return ("\n".join(lines) + "\n").encode("latin-1")


def arith_input(draw):
    return draw.randbytes(28 * 8)


def main():
    fuzzer, kind = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 500
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    make = {"dialogue": dialogue_input, "arith": arith_input, "factor": arith_input,
            "factor128": arith_input}[kind]
    draw = random.Random(20261216)
    with tempfile.TemporaryDirectory() as scratch:
        files = []
        for i in range(count):
            path = os.path.join(scratch, f"input{i:04}")
            with open(path, "wb") as f:
                f.write(make(draw))
            files.append(path)
        def seconds(inputs):
            start = time.perf_counter()
            subprocess.run([fuzzer, *inputs], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            return time.perf_counter() - start
        # The fuzzer's start-up is paid once per fuzzing run, not per input:
        # the rate is taken over the inputs after the first.
        rates = [(count - 1) / (seconds(files) - seconds(files[:1])) for _ in range(rounds)]
    print(f"{kind}: {count} inputs, median of {rounds} rounds: "
          f"{statistics.median(rates):.0f} executions per second")


if __name__ == "__main__":
    main()
