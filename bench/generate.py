#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the benchmark workloads into DIR, with a fixed seed:

  narrow.pairs    1,000,000 pairs drawn uniformly from 1 to 46340, then 0,0
  uniform31.pairs 1,000,000 pairs drawn uniformly from 1 to 2147483647, then 0,0
  primes.pairs    200,000 pairs of primes drawn uniformly from 2^30 to 2^31, then 0,0
  W.lines         the same pairs without the 0,0 (for --batch, where 0,0 is
                  refused as any zero and only the end of input ends it)
  W.numbers       the same numbers as W.pairs, one per line (for factor)

and the 64-bit workloads, as pairs (their numbers taken two at a time) and
one number a line:

  uniform64       20,000 numbers drawn uniformly from 2^63 to 2^64 - 1
  semiprimes      2,000 products of two primes drawn from 2^31 to 2^32
  primes64        10,000 primes drawn uniformly from 2^63 to 2^64 - 1
  uniform40       100,000 numbers drawn uniformly from 2^32 to 2^40

and the 128-bit workloads, as lines "x,1" and one number a line:

  uniform128      40 numbers drawn uniformly from 2^127 to 2^128 - 1
  p40             20 products of a prime of 38 to 40 bits and one of 88
  p48             10 products of a prime of 46 to 48 bits and one of 80
  semiprimes128   10 products of two primes from 2^63 to 2^64 (no
                  .numbers: GNU factor takes many minutes on each)
  p56             10 products of a prime of 54 to 56 bits and one of 72
                  (no .numbers either)
  three42         10 products of three primes of 40 to 42 bits

Usage: generate.py DIR [PAIRS]   (PAIRS for narrow and uniform31; primes get a
fifth; the 64-bit and 128-bit workloads keep their counts times
PAIRS / 1,000,000, at least one number each)"""
import os
import random
import sys

WORKLOADS = {"narrow": 46340, "uniform31": 2147483647}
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

    scale = count / 1_000_000
    draw64 = random.Random(f"{SEED}-64")
    classes = {
        "uniform64": (20_000, lambda: draw64.randint(2**63, 2**64 - 1)),
        "semiprimes": (2_000, lambda: prime_in(draw64, 2**31, 2**32 - 1) *
                       prime_in(draw64, 2**31, 2**32 - 1)),
        "primes64": (10_000, lambda: prime_in(draw64, 2**63, 2**64 - 1)),
        "uniform40": (100_000, lambda: draw64.randint(2**32, 2**40)),
    }
    for name, (numbers, draw_one) in classes.items():
        numbers = max(2, int(numbers * scale)) // 2 * 2
        write(directory, name, [draw_one() for _ in range(numbers)])

    draw128 = random.Random(f"{SEED}-128")
    classes_128 = {
        "uniform128": (40, lambda: draw128.randint(2**127, 2**128 - 1)),
        "p40": (20, lambda: prime_in(draw128, 2**37, 2**40 - 1) *
                prime_in(draw128, 2**87, 2**88 - 1)),
        "p48": (10, lambda: prime_in(draw128, 2**45, 2**48 - 1) *
                prime_in(draw128, 2**79, 2**80 - 1)),
        "semiprimes128": (10, lambda: prime_in(draw128, 2**63, 2**64 - 1) *
                          prime_in(draw128, 2**63, 2**64 - 1)),
        "p56": (10, lambda: prime_in(draw128, 2**53, 2**56 - 1) *
                prime_in(draw128, 2**71, 2**72 - 1)),
        "three42": (10, lambda: prime_in(draw128, 2**39, 2**42 - 1) *
                    prime_in(draw128, 2**39, 2**42 - 1) * prime_in(draw128, 2**39, 2**42 - 1)),
    }
    for name, (count, draw_one) in classes_128.items():
        count = max(1, int(count * scale))
        write_singles(directory, name, [draw_one() for _ in range(count)],
                      numbers=name not in ("semiprimes128", "p56"))


def prime_in(draw, low, high):
    """A prime drawn uniformly from low to high."""
    while True:
        n = draw.randint(low, high) | 1
        if is_prime(n):
            return n


BASES = (2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73,
         79, 83, 89, 97)


def is_prime(n):
    """Miller-Rabin with the primes below 100 as bases: exact below
    3.3 * 10^24 (those to 41 suffice there), beyond that a probable prime
    to 25 bases, which is all a workload needs."""
    if n < 2:
        return False
    for p in BASES:
        if n % p == 0:
            return n == p
    d, s = n - 1, 0
    while d % 2 == 0:
        d, s = d // 2, s + 1
    for a in BASES:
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


def write_singles(directory, name, values, numbers=True):
    """Writes each number as the line "x,1", ended by 0,0, the same lines
    alone, and (with numbers) one per line."""
    lines = "".join(f"{n},1\n" for n in values)
    with open(os.path.join(directory, name + ".pairs"), "w") as out:
        out.write(lines + "0,0\n")
    with open(os.path.join(directory, name + ".lines"), "w") as out:
        out.write(lines)
    if numbers:
        with open(os.path.join(directory, name + ".numbers"), "w") as out:
            out.write("\n".join(map(str, values)) + "\n")


def write(directory, name, numbers):
    """Writes the numbers as pairs, ended by 0,0, the same pairs alone, and
    the numbers one per line."""
    pairs = "".join(f"{numbers[i]},{numbers[i + 1]}\n" for i in range(0, len(numbers), 2))
    with open(os.path.join(directory, name + ".pairs"), "w") as out:
        out.write(pairs + "0,0\n")
    with open(os.path.join(directory, name + ".lines"), "w") as out:
        out.write(pairs)
    with open(os.path.join(directory, name + ".numbers"), "w") as out:
        out.write("\n".join(map(str, numbers)) + "\n")


if __name__ == "__main__":
    main()
