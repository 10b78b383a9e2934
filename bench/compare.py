#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times lcm against GNU factor on the generated workloads.

For each workload it runs, alternating, `lcm < W.pairs` and `factor < W.numbers`
ROUNDS times, checks every answer of lcm against a 64-bit LCM, and prints the
median wall times, their ratio lcm/factor and the peak resident memory of lcm.
lcm is timed writing to /dev/null and, in the same rounds, to a pipe drained by
this script in 64 KB reads (the write path counts there too).

Usage: compare.py LCM DIR [ROUNDS]   (DIR as written by generate.py)"""
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time


def timed(command, stdin_path, stdout):
    """Runs command; returns (seconds, peak resident kilobytes).

    GNU time reports the peak: a child started straight from this script would
    be charged with the script's own memory, which it shares until exec."""
    with open(stdin_path, "rb") as given, tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        run = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                             stdin=given, stdout=stdout)
        elapsed = time.perf_counter() - start
        if run.returncode != 0:
            sys.exit(f"{command[0]} exited with status {run.returncode}")
        return elapsed, int(report.read().split()[-1])


def timed_to_pipe(command, stdin_path):
    """Runs command with its output drained from a pipe; returns seconds."""
    with open(stdin_path, "rb") as given:
        start = time.perf_counter()
        run = subprocess.Popen(command, stdin=given, stdout=subprocess.PIPE)
        while run.stdout.read(1 << 16):
            pass
        status = run.wait()
        elapsed = time.perf_counter() - start
        if status != 0:
            sys.exit(f"{command[0]} exited with status {status}")
        return elapsed


def check_answers(pairs_path, answers_path):
    """Every pair gets one answer line, equal to the LCM in 64 bits."""
    with open(pairs_path) as f:
        pairs = [tuple(map(int, line.split(","))) for line in f]
    with open(answers_path) as f:
        lines = f.read().split("\n")
    prompt = "Input the two numbers separated by a comma"
    answers = [lines[i + 1] for i, line in enumerate(lines) if line == prompt and i + 1 < len(lines)
               and lines[i + 1] != ""]
    pairs = pairs[:-1]  # 0,0 ends the run
    if len(answers) != len(pairs):
        sys.exit(f"{len(answers)} answers for {len(pairs)} pairs")
    for (a, b), answer in zip(pairs, answers):
        if answer.startswith("LCM("):
            value = int(answer.rsplit("=", 1)[1])
            echoed = answer[4:answer.index(")")]
            if echoed != f"{a},{b}":
                sys.exit(f"pair {a},{b} echoed as {echoed}")
        else:
            value = 1
            for power in answer.split(" x "):
                prime, _, exponent = power.partition("^")
                value *= int(prime) ** int(exponent or 1)
        if value != math.lcm(a, b):
            sys.exit(f"wrong answer for {a},{b}: {answer}")
    return len(pairs)


def main():
    lcm, directory = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    for name in ("narrow", "wide"):
        pairs = os.path.join(directory, name + ".pairs")
        numbers = os.path.join(directory, name + ".numbers")
        with tempfile.TemporaryFile() as answers:
            timed([lcm], pairs, answers)
            answers.seek(0)
            with tempfile.NamedTemporaryFile("wb") as copy:
                copy.write(answers.read())
                copy.flush()
                checked = check_answers(pairs, copy.name)
        lcm_times, piped_times, factor_times, peaks = [], [], [], []
        with open(os.devnull, "wb") as sink:
            for _ in range(rounds):
                seconds, peak = timed([lcm], pairs, sink)
                lcm_times.append(seconds)
                peaks.append(peak)
                factor_times.append(timed(["factor"], numbers, sink)[0])
                piped_times.append(timed_to_pipe([lcm], pairs))
        lcm_median = statistics.median(lcm_times)
        factor_median = statistics.median(factor_times)
        piped_median = statistics.median(piped_times)
        print(f"{name}: {checked} pairs checked; median of {rounds}: "
              f"lcm {lcm_median:.3f} s, factor {factor_median:.3f} s, "
              f"ratio lcm/factor {lcm_median / factor_median:.3f}; "
              f"to a pipe lcm {piped_median:.3f} s, ratio {piped_median / factor_median:.3f}; "
              f"lcm peak memory {max(peaks) / 1024:.2f} MB")


if __name__ == "__main__":
    main()
