#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times two builds of lcm against each other on the generated workloads,
in alternation, so that the machine's drift cancels: each round runs the old
build, then the new, on the same input, and the ratio new / old of their CPU
times (user and system) is taken per round; printed are the medians of the
rounds' ratios (below 1: the new build is faster) and of each build's time.

Paths: the 31-bit pairs in the dialogue and with --batch, plain and with
--number; the 64-bit and 128-bit classes with --batch --factors and
--batch --number.

Usage: ab.py OLD_LCM NEW_LCM DIR [ROUNDS]   (DIR as written by generate.py;
ROUNDS 7 unless given). Pin it to one core (taskset -c 1) for steadier
figures."""
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare import input_of, timed  # noqa: E402  (the same measure as compare.py)

PATHS = [(name, form) for name in ("narrow", "uniform31", "primes")
         for form in ([], ["--number"], ["--batch"], ["--batch", "--factors"],
                      ["--batch", "--number"])]
PATHS += [(name, ["--batch", form]) for name in ("uniform64", "semiprimes", "primes64",
                                                 "uniform40", "uniform128", "p40", "p48",
                                                 "semiprimes128")
          for form in ("--factors", "--number")]


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    old, new, directory = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    print(f"{rounds} alternating rounds; new / old is the median of the rounds' ratios")
    with open(os.devnull, "wb") as sink:
        for name, form in PATHS:
            pairs = os.path.join(directory, name + ".pairs")
            if not os.path.exists(pairs):
                continue
            old_times, new_times = [], []
            given = input_of(form, pairs)
            for _ in range(rounds):
                old_times.append(timed([old] + form, given, sink))
                new_times.append(timed([new] + form, given, sink))
            ratio = statistics.median(n / o for n, o in zip(new_times, old_times))
            print(f"{name + ' ' + ' '.join(form):<36} old {statistics.median(old_times):8.4f} s"
                  f"  new {statistics.median(new_times):8.4f} s  new / old {ratio:.3f}",
                  flush=True)


if __name__ == "__main__":
    main()
