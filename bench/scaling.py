#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times lcm --batch with -j T against -j 1 on the same build: wall time,
CPU time (user and system, of the process and its threads) and peak
memory, for T = 2, 4, 8, ... up to the processors this process may run on
(and that count itself), on seeded workloads of one number a line:

  semiprimes64   100,000 products of two primes from 2^31 to 2^32
  uniform128     10,000 numbers drawn uniformly from 2^127 to 2^128 - 1
  hard128        20 products of two primes from 2^63 to 2^64
  pairs31        the 1,000,000 pairs of uniform31 (generate.py): small
                 work, where -j T must cost what -j 1 does

each answered as prime powers (-f: a number alone is its own LCM, which
-n writes without factoring it) and as numbers (-n), which for these
lines is reading and writing alone.

Each run is checked to write the bytes of -j 1. Speed-up is -j 1's wall
time over -j T's; efficiency that over T; CPU is -j T's CPU time over -j 1's.
Beside them, the same lines dealt to T processes of -j 1 run at once: what
the machine itself gives T busy cores (their clocks and shared caches),
with nothing shared to pay for. Rounds alternate between the settings, and
each figure is the median. Peak memory needs /usr/bin/time.

Usage: scaling.py LCM [ROUNDS] [WORKLOAD...]"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import is_prime  # noqa: E402

SEED = 20261218


def prime_between(draw, low, high):
    while True:
        n = draw.randrange(low, high) | 1
        if is_prime(n):
            return n


WORKLOADS = ("semiprimes64", "uniform128", "hard128", "pairs31")


def workloads(directory):
    draw = random.Random(SEED)

    def write(name, lines):
        with open(os.path.join(directory, name), "w") as out:
            out.write("".join(f"{line}\n" for line in lines))

    write("semiprimes64", [prime_between(draw, 2**31, 2**32) * prime_between(draw, 2**31, 2**32)
                           for _ in range(100_000)])
    write("uniform128", [draw.randrange(2**127, 2**128) for _ in range(10_000)])
    write("hard128", [prime_between(draw, 2**63, 2**64) * prime_between(draw, 2**63, 2**64)
                      for _ in range(20)])
    pairs = random.Random("20261215-uniform31").randint
    write("pairs31", [f"{pairs(1, 2147483647)},{pairs(1, 2147483647)}"
                      for _ in range(1_000_000)])


def run(lcm, form, jobs, path):
    """Returns: (wall seconds, CPU seconds, peak KB, output) of one run.
    /usr/bin/time reports the peak: a child of this process would count
    this process's memory, which it held from its fork until its exec."""
    start = time.perf_counter()
    with open(path, "rb") as source, tempfile.NamedTemporaryFile("r") as peak:
        done = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", peak.name, lcm,
                               "--batch", form, "-j", str(jobs)], stdin=source,
                              capture_output=True)
        wall = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"{lcm} -j {jobs} {form} < {path}: status {done.returncode}")
        kb, user, system = peak.read().split()
    return wall, float(user) + float(system), int(kb), done.stdout


def run_apart(lcm, form, parts, paths):
    """Returns: (wall seconds, CPU seconds) of one -j 1 process a part, all
    at once: the machine's own scaling, with no sharing to pay for."""
    start = time.perf_counter()
    children = []
    for path in paths[:parts]:
        with open(path, "rb") as source:
            children.append(subprocess.Popen([lcm, "--batch", form, "-j", "1"], stdin=source,
                                             stdout=subprocess.DEVNULL))
    cpu = 0.0
    for child in children:
        _, _, usage = os.wait4(child.pid, 0)
        cpu += usage.ru_utime + usage.ru_stime
    return time.perf_counter() - start, cpu


def split_file(path, parts):
    """Returns: paths of parts files holding path's lines, dealt in turn."""
    with open(path) as source:
        lines = source.readlines()
    made = []
    for k in range(parts):
        part = f"{path}.{parts}.{k}"
        with open(part, "w") as out:
            out.writelines(lines[k::parts])
        made.append(part)
    return made


def ratio(a, b):
    return a / b if b > 0 else float("nan")


def main():
    if sys.argv[1] == "--write":
        workloads(sys.argv[2])
        return
    lcm = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    chosen = sys.argv[3:]
    cores = len(os.sched_getaffinity(0))
    settings = [1]
    while settings[-1] * 2 < cores:
        settings.append(settings[-1] * 2)
    if cores > 1:
        settings.append(cores)
    print(f"{cores} processors; {rounds} rounds; medians")
    with tempfile.TemporaryDirectory() as directory:
        # Written by a process of their own, so that the memory their numbers
        # took is not in this one's, which every child's peak would count
        # from its fork.
        subprocess.run([sys.executable, __file__, "--write", directory], check=True)
        made = {name: os.path.join(directory, name) for name in WORKLOADS}
        for (name, path), form in [(item, form) for item in made.items()
                                   for form in ("-f", "-n")]:
            if chosen and name not in chosen:
                continue
            times = {jobs: [] for jobs in settings}
            cpus = {jobs: [] for jobs in settings}
            apart = {jobs: [] for jobs in settings}
            apart_cpus = {jobs: [] for jobs in settings}
            peaks = {jobs: 0 for jobs in settings}
            parts = {jobs: split_file(path, jobs) for jobs in settings}
            expected = None
            for _ in range(rounds):
                for jobs in settings:
                    wall, cpu, peak, output = run(lcm, form, jobs, path)
                    if expected is None:
                        expected = output
                    if output != expected:
                        sys.exit(f"{name}: -j {jobs} wrote other bytes than -j 1")
                    times[jobs].append(wall)
                    cpus[jobs].append(cpu)
                    peaks[jobs] = max(peaks[jobs], peak)
                    wall, cpu = run_apart(lcm, form, jobs, parts[jobs])
                    apart[jobs].append(wall)
                    apart_cpus[jobs].append(cpu)
            one = statistics.median(times[1])
            one_cpu = statistics.median(cpus[1])
            print(f"\n{name} {form}: -j 1 {one:.3f} s wall, {one_cpu:.3f} s CPU")
            print("  T   wall s   speed-up  per T   CPU/-j 1   peak    "
                  "| T processes apart: speed-up  CPU/-j 1")
            for jobs in settings:
                wall = statistics.median(times[jobs])
                cpu = statistics.median(cpus[jobs])
                speed = ratio(one, wall)
                cpu_ratio = ratio(cpu, one_cpu)
                apart_wall = statistics.median(apart[jobs])
                apart_cpu = statistics.median(apart_cpus[jobs])
                print(f"{jobs:>3} {wall:8.3f} {speed:9.2f} {speed / jobs:7.2f} "
                      f"{cpu_ratio:9.2f} {peaks[jobs] / 1024:6.1f} MB | "
                      f"{ratio(one, apart_wall):26.2f} {ratio(apart_cpu, one_cpu):9.2f}")


if __name__ == "__main__":
    main()
