#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times the LCM as a number (`lcm --batch`, its default form) on the
classes where it needs no factorisation, against Python's integers on the
same numbers, and, given an older build, on lists below 2^64 against it.
Every answer is checked against Python's math.lcm first.

  pairs128   20,000 lines, each a pair of products of two primes from 2^63
             to 2^64: against Python reading the lines, math.lcm and writing
             the answer lines
  uniform128 one list of 1,000 and one of 10,000 numbers drawn uniformly
             from 2^127 to 2^128 - 1: against math.lcm(*numbers) and str
  with OLD:  one list each of 1,000 and 10,000 primes from 2^63, of
             products of two primes from 2^31 to 2^32, and of numbers drawn
             from 2^63 to 2^64 - 1: lcm against OLD, medians of ROUNDS
             alternating rounds

lcm's time is its whole process's CPU time; Python's is its own process
time around the work named, its start and the reading of the numbers left
out where the work named leaves them out. Reports medians of ROUNDS rounds,
the ratios within each round, and lcm's peak memory.

Usage: number_way.py LCM [OLD] [ROUNDS]   (ROUNDS default 7)"""
import os
import random
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare import peak_memory, timed  # noqa: E402
from generate import prime_in  # noqa: E402

SEED = 20261218

PYTHON_LINES = r"""
import math, sys, time
start = time.process_time()
out = []
for line in sys.stdin:
    a, b = line.split(",")
    a, b = int(a), int(b)
    out.append(f"LCM({a},{b})={math.lcm(a, b)}\n")
sys.stdout.write("".join(out))
sys.stdout.flush()
sys.stderr.write(f"{time.process_time() - start}\n")
"""

PYTHON_LIST = r"""
import math, sys, time
sys.set_int_max_str_digits(0)
numbers = [int(n) for n in sys.stdin.read().split(",")]
start = time.process_time()
text = str(math.lcm(*numbers))
seconds = time.process_time() - start
sys.stdout.write(text)
sys.stderr.write(f"{seconds}\n")
"""


def python_seconds(script, path):
    with open(path, "rb") as given:
        run = subprocess.run([sys.executable, "-c", script], stdin=given, capture_output=True,
                             check=True)
    return float(run.stderr), run.stdout.decode()


def answers_of(lcm, path, extra=()):
    with open(path, "rb") as given:
        return subprocess.run([lcm, "--batch", *extra], stdin=given, capture_output=True,
                              check=True).stdout.decode()


def write_lines(path, lines):
    with open(path, "w") as f:
        f.write("".join(line + "\n" for line in lines))


def against_python(lcm, name, path, script, expected, rounds):
    if answers_of(lcm, path) != expected:
        sys.exit(f"{name}: lcm's answers are not Python's")
    lcm_times, python_times = [], []
    with open(os.devnull, "wb") as sink:
        for _ in range(rounds):
            lcm_times.append(timed([lcm, "--batch"], path, sink))
            python_times.append(python_seconds(script, path)[0])
    ratios = [a / b for a, b in zip(lcm_times, python_times)]
    peak = peak_memory([lcm, "--batch"], path)
    print(f"{name:<24} lcm {statistics.median(lcm_times):8.4f} s  Python "
          f"{statistics.median(python_times):8.4f} s  ratio {statistics.median(ratios):.3f}  "
          f"peak {peak / 1024:.1f} MB", flush=True)


def against_old(lcm, old, name, path, rounds):
    # 1.x answered with prime powers unless -n asked for the number.
    if answers_of(lcm, path) != answers_of(old, path, ["-n"]):
        sys.exit(f"{name}: the two builds disagree")
    new_times, old_times = [], []
    with open(os.devnull, "wb") as sink:
        for _ in range(rounds):
            new_times.append(timed([lcm, "--batch"], path, sink))
            old_times.append(timed([old, "--batch", "-n"], path, sink))
    ratios = [a / b for a, b in zip(new_times, old_times)]
    peak = peak_memory([lcm, "--batch"], path)
    print(f"{name:<24} new {statistics.median(new_times):8.4f} s  old "
          f"{statistics.median(old_times):8.4f} s  new/old {statistics.median(ratios):.3f}  "
          f"peak {peak / 1024:.1f} MB", flush=True)


def main():
    lcm = sys.argv[1]
    old = sys.argv[2] if len(sys.argv) > 2 and not sys.argv[2].isdigit() else None
    rounds = int(sys.argv[-1]) if len(sys.argv) > 2 and sys.argv[-1].isdigit() else 7
    draw = random.Random(SEED)
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "pairs128.lines")
        pairs = [(prime_in(draw, 2**63, 2**64) * prime_in(draw, 2**63, 2**64),
                  prime_in(draw, 2**63, 2**64) * prime_in(draw, 2**63, 2**64))
                 for _ in range(20_000)]
        write_lines(path, [f"{a},{b}" for a, b in pairs])
        expected = python_seconds(PYTHON_LINES, path)[1]
        against_python(lcm, "pairs128 20000 lines", path, PYTHON_LINES, expected, rounds)

        for count in (1_000, 10_000):
            numbers = [draw.randint(2**127, 2**128 - 1) for _ in range(count)]
            path = os.path.join(scratch, f"uniform128-{count}.list")
            write_lines(path, [",".join(map(str, numbers))])
            digits = python_seconds(PYTHON_LIST, path)[1]
            expected = "LCM(" + ",".join(map(str, numbers)) + ")=" + digits + "\n"
            against_python(lcm, f"uniform128 list {count}", path, PYTHON_LIST, expected, rounds)

        if old is None:
            return
        classes = {
            "primes64": lambda: prime_in(draw, 2**63, 2**64 - 1),
            "semiprimes32x32": lambda: prime_in(draw, 2**31, 2**32) * prime_in(draw, 2**31, 2**32),
            "uniform64": lambda: draw.randint(2**63, 2**64 - 1),
        }
        for name, draw_one in classes.items():
            for count in (1_000, 10_000):
                path = os.path.join(scratch, f"{name}-{count}.list")
                write_lines(path, [",".join(str(draw_one()) for _ in range(count))])
                against_old(lcm, old, f"{name} list {count}", path, rounds)


if __name__ == "__main__":
    main()
