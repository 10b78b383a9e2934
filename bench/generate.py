#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the benchmark workloads into DIR, with a fixed seed:

  narrow.pairs    1,000,000 pairs drawn uniformly from 1 to 46340, then 0,0
  wide.pairs      1,000,000 pairs drawn uniformly from 1 to 2147483647, then 0,0
  narrow.numbers  the same numbers as narrow.pairs, one per line (for factor)
  wide.numbers    the same numbers as wide.pairs, one per line

Usage: generate.py DIR [PAIRS]"""
import os
import random
import sys

WORKLOADS = {"narrow": 46340, "wide": 2147483647}
SEED = 20261215


def main():
    directory = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    os.makedirs(directory, exist_ok=True)
    for name, top in WORKLOADS.items():
        draw = random.Random(f"{SEED}-{name}").randint
        numbers = [draw(1, top) for _ in range(2 * count)]
        pairs = [f"{numbers[i]},{numbers[i + 1]}\n" for i in range(0, len(numbers), 2)]
        with open(os.path.join(directory, name + ".pairs"), "w") as out:
            out.write("".join(pairs) + "0,0\n")
        with open(os.path.join(directory, name + ".numbers"), "w") as out:
            out.write("\n".join(map(str, numbers)) + "\n")


if __name__ == "__main__":
    main()
