#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times lcm against GNU factor on the generated workloads.

For each workload it checks every answer of lcm, in the dialogue and in batch
mode, against a 64-bit LCM, then runs in turn, ROUNDS times, `factor <
W.numbers` and lcm on W.pairs in the dialogue, with --number, with --batch and
with --batch --number. It prints the median CPU time (user and system) of
each, its ratio to factor's and the peak resident memory of lcm. The dialogue and the batch mode
are timed writing to /dev/null and, in the same rounds, to a pipe drained by
this script in 64 KB reads (the write path counts there too).

Further builds of lcm given after ROUNDS (an earlier commit, another way of
trial division) are checked and timed in the dialogue in the same rounds,
each against the same round's factor and the same round's run of LCM in the
dialogue ("to the first lcm"), so that the machine's drift cancels; the
second ratio, taken between runs seconds apart, drifts least.

On the 64-bit workloads it checks every answer of `lcm --batch --factors`
and times it against `factor` on the same numbers, and the other builds
against LCM in the same rounds; on the 128-bit ones the same in one run,
and the products of two 64-bit primes against factor's time for one number
of the p48 class; and every 128-bit class against PARI/GP's factorint
(Debian's pari-gp) on the same numbers, per number, gp's start-up left out.

Usage: compare.py LCM DIR [ROUNDS [OTHER_LCM...]]   (DIR as written by generate.py)"""
import functools
import math
import os
import statistics
import subprocess
import sys
import tempfile

# Each line as soon as it is known, also into a pipe or a file: the 128-bit
# workloads take GNU factor minutes.
print = functools.partial(print, flush=True)  # noqa: A001

VARIANTS = [("lcm", []), ("lcm --number", ["--number"]), ("lcm --batch", ["--batch"]),
            ("lcm --batch --number", ["--batch", "--number"])]
PIPED = ("lcm", "lcm --batch")


def batch_input(pairs_path):
    """The input of --batch for the workload pairs_path: its pairs without
    the dialogue's 0,0, which --batch refuses as any zero."""
    return pairs_path[:-len(".pairs")] + ".lines"


def input_of(command, pairs_path):
    return batch_input(pairs_path) if "--batch" in command else pairs_path


def timed(command, stdin_path, stdout=None):
    """Runs command, its output to stdout or, when that is None, to a pipe
    drained here in 64 KB reads; returns its CPU seconds (user and system).

    The command is this script's own child, so that the kernel's account of
    it holds its CPU time alone: under GNU time it would also hold time's own
    start, which takes about 3 ms on some machines, a quarter of lcm's time on
    the 64-bit primes."""
    with open(stdin_path, "rb") as given:
        run = subprocess.Popen(command, stdin=given,
                               stdout=subprocess.PIPE if stdout is None else stdout)
        if stdout is None:
            while run.stdout.read(1 << 16):
                pass
        _, status, usage = os.wait4(run.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{' '.join(command)} exited with status {status}")
        return usage.ru_utime + usage.ru_stime


def peak_memory(command, stdin_path):
    """Runs command with its output to /dev/null; returns its peak resident
    kilobytes. GNU time runs it: a child started straight from this script
    would be charged with the script's own memory, which it shares until
    exec."""
    with open(stdin_path, "rb") as given, tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                       stdin=given, stdout=subprocess.DEVNULL, check=True)
        return int(report.read().split()[-1])


def value_of(text):
    """The number that an answer states, as a decimal or as prime powers."""
    value = 1
    for power in text.split(" x "):
        prime, _, exponent = power.partition("^")
        value *= int(prime) ** int(exponent or 1)
    return value


def check(lcm, arguments, pairs_path):
    """Every pair but the last (0,0) gets one answer, equal to the LCM in 64
    bits: in the dialogue the line after each prompt, in batch mode each line,
    which names its pair. Returns the number of pairs checked."""
    with open(pairs_path) as f:
        pairs = [tuple(map(int, line.split(","))) for line in f][:-1]
    with open(input_of(arguments, pairs_path), "rb") as given:
        lines = subprocess.run([lcm] + arguments, stdin=given, capture_output=True,
                               check=True).stdout.decode().split("\n")
    if "--batch" in arguments:
        answers = lines[:-1]
    else:
        prompt = "Input the two numbers separated by a comma"
        answers = [lines[i + 1] for i, line in enumerate(lines)
                   if line == prompt and i + 1 < len(lines) and lines[i + 1] != ""]
    if len(answers) != len(pairs):
        sys.exit(f"lcm {' '.join(arguments)}: {len(answers)} answers for {len(pairs)} pairs")
    for (a, b), answer in zip(pairs, answers):
        named = answer.startswith("LCM(")
        if named:
            echoed, _, answer = answer[4:].partition(")=")
            if echoed != f"{a},{b}":
                sys.exit(f"pair {a},{b} echoed as {echoed}")
        elif "--batch" in arguments or "--number" in arguments:
            sys.exit(f"lcm {' '.join(arguments)}: answer to {a},{b} does not name it")
        if value_of(answer) != math.lcm(a, b):
            sys.exit(f"lcm {' '.join(arguments)}: wrong answer for {a},{b}: {answer}")
    return len(pairs)


WORKLOADS_64 = ("uniform64", "semiprimes", "primes64", "uniform40")


def compare_64_bit(lcm, directory, rounds, others):
    """lcm --batch --factors against factor on the 64-bit workloads; other
    builds in the same rounds, each against that round's run of lcm."""
    arguments = ["--batch", "--factors"]
    with open(os.devnull, "wb") as sink:
        for name in WORKLOADS_64:
            pairs = os.path.join(directory, name + ".pairs")
            numbers = os.path.join(directory, name + ".numbers")
            if not os.path.exists(pairs):
                continue
            checked = check(lcm, arguments, pairs)
            for other in others:
                check(other, arguments, pairs)
            lcm_times, factor_times = [], []
            to_main = {other: [] for other in others}
            for _ in range(rounds):
                factor_times.append(timed(["factor"], numbers, sink))
                lcm_times.append(timed([lcm] + arguments, input_of(arguments, pairs), sink))
                for other in others:
                    seconds = timed([other] + arguments, input_of(arguments, pairs), sink)
                    to_main[other].append(seconds / lcm_times[-1])
            peak = peak_memory([lcm] + arguments, input_of(arguments, pairs))
            ratios = [a / b for a, b in zip(lcm_times, factor_times)]
            factor = statistics.median(factor_times)
            seconds = statistics.median(lcm_times)
            print(f"{name}: {checked} pairs checked; medians of {rounds} rounds; factor "
                  f"{factor:.3f} s ({factor / (2 * checked) * 1e6:.2f} us a number); "
                  f"lcm --batch --factors {seconds:.3f} s, ratio to factor "
                  f"{statistics.median(ratios):.3f}; peak memory {peak / 1024:.2f} MB")
            for other in others:
                print(f"  {other}: to the first lcm {statistics.median(to_main[other]):.3f} "
                      f"(median of the rounds' ratios)")


WORKLOADS_128 = ("uniform128", "p40", "p48")


def compare_128_bit(lcm, directory):
    """lcm --batch --factors against factor on the 128-bit workloads, one
    run each (factor takes minutes); the products of two 64-bit primes,
    which factor cannot finish, against factor's time for one number of
    the p48 class."""
    arguments = ["--batch", "--factors"]
    per_number = {}
    with open(os.devnull, "wb") as sink:
        for name in WORKLOADS_128:
            pairs = os.path.join(directory, name + ".pairs")
            numbers = os.path.join(directory, name + ".numbers")
            if not os.path.exists(pairs):
                continue
            checked = check(lcm, arguments, pairs)
            factor = timed(["factor"], numbers, sink)
            seconds = timed([lcm] + arguments, input_of(arguments, pairs), sink)
            peak = peak_memory([lcm] + arguments, input_of(arguments, pairs))
            per_number[name] = factor / checked
            print(f"{name}: {checked} numbers checked; one run; factor {factor:.3f} s "
                  f"({factor / checked * 1e3:.1f} ms a number); lcm --batch --factors "
                  f"{seconds:.3f} s ({seconds / checked * 1e3:.2f} ms a number), ratio to "
                  f"factor {seconds / factor:.4f}; peak memory {peak / 1024:.2f} MB")
        pairs = os.path.join(directory, "semiprimes128.pairs")
        if os.path.exists(pairs) and "p48" in per_number:
            checked = check(lcm, arguments, pairs)
            seconds = timed([lcm] + arguments, input_of(arguments, pairs), sink)
            peak = peak_memory([lcm] + arguments, input_of(arguments, pairs))
            print(f"semiprimes128: {checked} numbers checked; lcm --batch --factors "
                  f"{seconds / checked * 1e3:.2f} ms a number, ratio to factor's time for one "
                  f"number of p48 {seconds / checked / per_number['p48']:.4f}; peak memory "
                  f"{peak / 1024:.2f} MB")


CLASSES_128 = ("uniform128", "p40", "p48", "p56", "semiprimes128", "three42")

PARI_LOOP = """v = [{numbers}];
t = getabstime(); for (i = 1, #v, factorint(v[i])); print(getabstime() - t);
quit
"""


def pari_seconds(numbers):
    """PARI/GP's time for factorint on each of numbers, its start-up and
    reading left out (gp's own clock around the loop), or None without gp."""
    try:
        run = subprocess.run(["gp", "-q", "-f"], capture_output=True, check=True,
                             input=PARI_LOOP.format(numbers=",".join(map(str, numbers))).encode())
    except FileNotFoundError:
        return None
    return int(run.stdout.decode().split()[-1]) / 1000


def compare_to_pari(lcm, directory, rounds):
    """lcm --batch --factors against PARI/GP's factorint on every 128-bit
    class, per number: the least of rounds runs each (the classes' numbers
    are few, so that their runs are short and the least is the steadiest)."""
    arguments = ["--batch", "--factors"]
    with open(os.devnull, "wb") as sink:
        for name in CLASSES_128:
            pairs = os.path.join(directory, name + ".pairs")
            if not os.path.exists(pairs):
                continue
            with open(batch_input(pairs)) as f:
                numbers = [int(line.split(",")[0]) for line in f]
            checked = check(lcm, arguments, pairs)
            pari = [pari_seconds(numbers) for _ in range(rounds)]
            if pari[0] is None:
                print("PARI/GP: no gp here (Debian's pari-gp)")
                return
            ours = [timed([lcm] + arguments, input_of(arguments, pairs), sink)
                    for _ in range(rounds)]
            mine, theirs = min(ours) / checked, min(pari) / checked
            print(f"{name}: {checked} numbers checked; least of {rounds} runs; lcm --batch "
                  f"--factors {mine * 1e3:.2f} ms a number, PARI/GP factorint "
                  f"{theirs * 1e3:.2f} ms, ratio {mine / theirs:.3f}")


def main():
    lcm, directory = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    others = sys.argv[4:]
    compare_to_pari(lcm, directory, rounds)
    compare_128_bit(lcm, directory)
    compare_64_bit(lcm, directory, rounds, others)
    for name in ("narrow", "uniform31", "primes"):
        pairs = os.path.join(directory, name + ".pairs")
        numbers = os.path.join(directory, name + ".numbers")
        if not os.path.exists(pairs):
            continue
        checked = [check(lcm, arguments, pairs) for _, arguments in VARIANTS]
        for other in others:
            check(other, [], pairs)
        times = {label: [] for label, _ in VARIANTS}
        piped = {label: [] for label in PIPED}
        other_ratios = {other: [] for other in others}
        to_main = {other: [] for other in others}
        factor_times = []
        with open(os.devnull, "wb") as sink:
            for _ in range(rounds):
                factor_seconds = timed(["factor"], numbers, sink)
                factor_times.append(factor_seconds)
                for label, arguments in VARIANTS:
                    times[label].append(timed([lcm] + arguments, input_of(arguments, pairs), sink))
                    if label in piped:
                        piped[label].append(timed([lcm] + arguments, input_of(arguments, pairs)))
                # Other builds in the same round, each against this round's
                # factor and this round's run of the first build: the
                # machine's speed drifts from round to round.
                for other in others:
                    seconds = timed([other], pairs, sink)
                    other_ratios[other].append(seconds / factor_seconds)
                    to_main[other].append(seconds / times["lcm"][-1])
        peak = max(peak_memory([lcm] + arguments, input_of(arguments, pairs)) for _, arguments in VARIANTS)
        factor = statistics.median(factor_times)
        print(f"{name}: {checked[0]} pairs checked in each form; medians of {rounds} rounds; "
              f"factor {factor:.3f} s; lcm peak memory {peak / 1024:.2f} MB")
        for label, _ in VARIANTS:
            seconds = statistics.median(times[label])
            row = f"  {label:<22} {seconds:.3f} s  ratio to factor {seconds / factor:.3f}"
            if label in piped:
                to_pipe = statistics.median(piped[label])
                row += f"; to a pipe {to_pipe:.3f} s, ratio {to_pipe / factor:.3f}"
            print(row)
        for other in others:
            print(f"  {other}: ratio to factor {statistics.median(other_ratios[other]):.3f}, "
                  f"to the first lcm {statistics.median(to_main[other]):.3f} (medians of the rounds' ratios)")


if __name__ == "__main__":
    main()
