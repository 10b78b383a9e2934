#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the benchmark workloads into DIR, with a fixed seed:

  narrow.pairs    1,000,000 pairs drawn uniformly from 1 to 46340, then 0,0
  wide.pairs      1,000,000 pairs drawn uniformly from 1 to 2147483647, then 0,0
  primes.pairs    200,000 pairs of primes drawn uniformly from 2^30 to 2^31, then 0,0
  W.numbers       the same numbers as W.pairs, one per line (for factor)

Usage: generate.py DIR [PAIRS]   (PAIRS for narrow and wide; primes get a fifth)"""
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
        write(directory, name, numbers)
    draw = random.Random(f"{SEED}-primes").randint
    primes = []
    while len(primes) < 2 * (count // 5):
        n = draw(2**30, 2**31 - 1) | 1
        if is_prime(n):
            primes.append(n)
    write(directory, "primes", primes)


def is_prime(n):
    """Miller-Rabin with the bases 2, 3, 5 and 7, exact below 3.2 * 10^9."""
    if n < 2:
        return False
    for p in (2, 3, 5, 7):
        if n % p == 0:
            return n == p
    d, s = n - 1, 0
    while d % 2 == 0:
        d, s = d // 2, s + 1
    for a in (2, 3, 5, 7):
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = x * x % n
            if x == n - 1:
                break
        else:
            return False
    return True


def write(directory, name, numbers):
    """Writes the numbers as pairs, ended by 0,0, and one per line."""
    pairs = [f"{numbers[i]},{numbers[i + 1]}\n" for i in range(0, len(numbers), 2)]
    with open(os.path.join(directory, name + ".pairs"), "w") as out:
        out.write("".join(pairs) + "0,0\n")
    with open(os.path.join(directory, name + ".numbers"), "w") as out:
        out.write("\n".join(map(str, numbers)) + "\n")


if __name__ == "__main__":
    main()
