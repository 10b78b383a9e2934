#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that two builds of lcm answer alike: the same standard output,
standard error and exit status, byte for byte, on every workload that
generate.py wrote, in every form and mode that applies to it:

  31-bit pairs (narrow, uniform31, primes): the dialogue plain, with
    --number and with --factors; --batch with --number and with --factors
  64-bit and 128-bit classes: --batch with --factors, --number and
    --explain, the pairs as they are and their numbers joined into lists
    of seven

--batch reads each workload's lines without the dialogue's 0,0, and
without --number or --factors is not compared: since 2.0 it writes the
number where 1.x let a 32-bit guard choose.

For a change that must leave every answer as it was (a new layout of the
code, a faster method). The runs go in parallel, one a core.

Usage: same_output.py OLD_LCM NEW_LCM DIR   (DIR as written by generate.py)"""
import concurrent.futures
import hashlib
import os
import subprocess
import sys
import tempfile

SMALL = ["narrow", "uniform31", "primes"]
LARGE = ["uniform64", "semiprimes", "primes64", "uniform40",
         "uniform128", "p40", "p48", "semiprimes128"]


def outcome(lcm, arguments, input_path):
    """The digests of both output streams and the exit status."""
    with open(input_path, "rb") as given:
        run = subprocess.run([lcm] + arguments, stdin=given, capture_output=True)
    return (hashlib.sha256(run.stdout).hexdigest(), hashlib.sha256(run.stderr).hexdigest(),
            run.returncode, len(run.stdout))


def lists_of_seven(pairs_path, scratch):
    """The workload's numbers, seven a line (the last line what is left, at
    least two: 1.x refused a list of one, which 2.0 answers), as a file in
    scratch."""
    with open(pairs_path) as pairs:
        numbers = [n for line in pairs for n in line.strip().split(",") if n]
    path = os.path.join(scratch, os.path.basename(pairs_path) + ".lists")
    with open(path, "w") as lists:
        for i in range(0, len(numbers), 7):
            if len(numbers[i:i + 7]) > 1:
                lists.write(",".join(numbers[i:i + 7]) + "\n")
    return path


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    old, new, directory = sys.argv[1:]
    jobs = []
    with tempfile.TemporaryDirectory() as scratch:
        for name in SMALL:
            path = os.path.join(directory, name + ".pairs")
            for form in ([], ["--number"], ["--factors"]):
                jobs.append((name, form, path))
            for form in (["--number"], ["--factors"]):
                jobs.append((name, ["--batch"] + form, os.path.join(directory, name + ".lines")))
        for name in LARGE:
            path = os.path.join(directory, name + ".lines")
            for source in (path, lists_of_seven(path, scratch)):
                for form in (["--factors"], ["--number"], ["--explain"]):
                    jobs.append((os.path.basename(source), ["--batch"] + form, source))
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
            futures = [(job, pool.submit(outcome, old, job[1], job[2]),
                        pool.submit(outcome, new, job[1], job[2])) for job in jobs]
            different = 0
            for (name, arguments, _), before, after in futures:
                same = before.result() == after.result()
                different += 0 if same else 1
                print(f"{'same' if same else 'DIFFERENT'}  {name} {' '.join(arguments)}"
                      f"  ({after.result()[3]} bytes, status {after.result()[2]})", flush=True)
    print(f"{len(jobs) - different} of {len(jobs)} runs alike")
    sys.exit(1 if different else 0)


if __name__ == "__main__":
    main()
