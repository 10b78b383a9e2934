#!/usr/bin/env python3
"""End-to-end checks of lcm under failing or unusual standard streams.

Usage: faults.py LCM CHECK. Each check runs the built program as a separate
process, bounds every wait, and compares its output and exit status."""
import os
import pty
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from checks import Failure, run_named_check, skip

GREETING = (b"This program computes the least common multiple (LCM)\n"
            b"Input two natural numbers between 1 and 46340, separated by commas\n"
            b"(Input two zeros to terminate program)\n\n")
PROMPT = b"Input the two numbers separated by a comma\n"
WAIT = 30  # seconds; nothing here should take more than a fraction of that
NOT_A_PAIR = b"Please input two whole numbers separated by a comma, such as 12,18\n"
TOO_LARGE = b"Please use numbers no larger than 2147483647\n"



def expect(what, got, wanted):
    if got != wanted:
        raise Failure(f"{what}: got {got!r}, expected {wanted!r}")


def check_stdin_is_a_directory(lcm):
    directory = os.open(os.path.dirname(os.path.abspath(__file__)), os.O_RDONLY)
    try:
        run = subprocess.run([lcm], stdin=directory, capture_output=True, timeout=WAIT)
    finally:
        os.close(directory)
    expect("exit status", run.returncode, 1)
    expect("standard output", run.stdout, GREETING + PROMPT)
    expect("standard error", run.stderr, b"lcm: cannot read standard input: Is a directory\n")


def check_stdout_is_full(lcm):
    with open("/dev/full", "wb") as full:
        run = subprocess.run([lcm], input=b"12,18\n0,0\n", stdout=full,
                             stderr=subprocess.PIPE, timeout=WAIT)
    expect("exit status", run.returncode, 1)
    expect("standard error", run.stderr,
           b"lcm: cannot write standard output: No space left on device\n")


def read_until(fd, wanted, seen):
    """Reads from fd into seen until it holds wanted; fails after WAIT seconds."""
    deadline = time.monotonic() + WAIT
    while wanted not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise Failure(f"waited {WAIT}s for {wanted!r}; got {bytes(seen)!r}")
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # a terminal reports the other side's close as EIO
            chunk = b""
        if not chunk:
            raise Failure(f"output ended before {wanted!r}; got {bytes(seen)!r}")
        seen += chunk
    return seen


def check_driven_through_pipes(lcm):
    """A program answers each prompt only after it has seen it, keeping the
    pipe to lcm open: every prompt and answer must arrive before lcm waits."""
    child = subprocess.Popen([lcm], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
    try:
        seen = read_until(child.stdout.fileno(), PROMPT, bytearray())
        child.stdin.write(b"12,18\n")
        child.stdin.flush()
        seen = read_until(child.stdout.fileno(), b"LCM(12,18)=36\n\n" + PROMPT, seen)
        child.stdin.write(b"0,0\n")
        child.stdin.flush()
        expect("exit status", child.wait(timeout=WAIT), 0)
        seen += child.stdout.read()
        expect("transcript", bytes(seen), GREETING + PROMPT + b"LCM(12,18)=36\n\n" + PROMPT)
        expect("standard error", child.stderr.read(), b"")
    finally:
        child.kill()
        child.wait()


def check_driven_through_a_terminal(lcm):
    """As a person at a terminal sees it: the terminal echoes what is typed
    and ends each line with CR LF."""
    master, slave = pty.openpty()
    child = subprocess.Popen([lcm], stdin=slave, stdout=slave, stderr=slave)
    os.close(slave)
    try:
        seen = read_until(master, b"comma\r\n", bytearray())
        os.write(master, b"3,50000\n")
        seen = read_until(master, b"2^4 x 3 x 5^5\r\n\r\n" + PROMPT.replace(b"\n", b"\r\n"), seen)
        os.write(master, b"0,0\n")
        expect("exit status", child.wait(timeout=WAIT), 0)
        screen = GREETING + PROMPT + b"3,50000\n" + b"2^4 x 3 x 5^5\n\n" + PROMPT + b"0,0\n"
        try:
            seen = read_until(master, screen.replace(b"\n", b"\r\n"), seen)
        except Failure:
            pass  # compared below, with what did arrive
        expect("screen", bytes(seen), screen.replace(b"\n", b"\r\n"))
    finally:
        child.kill()
        child.wait()
        os.close(master)


def wide_pairs(count):
    draw = random.Random(7).randint
    return "".join(f"{draw(1, 2**31 - 1)},{draw(1, 2**31 - 1)}\n" for _ in range(count)).encode()


def run_into_head(lcm, ignore_sigpipe):
    """Runs lcm < many pairs | head -n 1; returns (status, stderr, head's line)."""
    with tempfile.TemporaryFile() as pairs:
        pairs.write(wide_pairs(200000))
        pairs.seek(0)
        keep = signal.signal(signal.SIGPIPE, signal.SIG_IGN if ignore_sigpipe else signal.SIG_DFL)
        try:
            child = subprocess.Popen([lcm], stdin=pairs, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, restore_signals=False)
        finally:
            signal.signal(signal.SIGPIPE, keep)
        head = subprocess.Popen(["head", "-n", "1"], stdin=child.stdout, stdout=subprocess.PIPE)
        child.stdout.close()
        try:
            line = head.communicate(timeout=WAIT)[0]
            status = child.wait(timeout=WAIT)
            return status, child.stderr.read(), line
        finally:
            child.kill()
            child.wait()


def check_reader_goes_away(lcm):
    status, errors, line = run_into_head(lcm, ignore_sigpipe=False)
    expect("first line", line, GREETING.split(b"\n")[0] + b"\n")
    expect("exit status", status, -signal.SIGPIPE)
    expect("standard error", errors, b"")


def check_reader_goes_away_with_sigpipe_ignored(lcm):
    status, errors, line = run_into_head(lcm, ignore_sigpipe=True)
    expect("first line", line, GREETING.split(b"\n")[0] + b"\n")
    expect("exit status", status, 1)
    expect("standard error", errors, b"lcm: cannot write standard output: Broken pipe\n")


def run_on(lcm, data):
    run = subprocess.run([lcm], input=data, capture_output=True, timeout=WAIT)
    expect("exit status", run.returncode, 0)
    expect("standard error", run.stderr, b"")
    return run.stdout


def check_fifty_million_digits(lcm):
    digits = 50_000_000
    out = run_on(lcm, b"1" + b"0" * digits + b",5\n" + b"0" * digits + b"12,18\n0,0\n")
    expect("transcript", out, GREETING + PROMPT + TOO_LARGE + PROMPT + b"LCM(12,18)=36\n\n" + PROMPT)


def check_junk_lines(lcm):
    draw = random.Random(11)
    junk = bytes(b for b in draw.randbytes(10_000_000) if b != ord("\n"))
    data = (b"\0\0\0\n" + b"\xc3\x28\xa0\xa1\xf0\x28\x8c\xbc\n" + b"x" + junk + b"\n" +
            b"4,6\n" + b"y" * 3_000_000 + b"\n5,7\n0,0\n")
    out = run_on(lcm, data)
    expect("transcript", out, GREETING + (PROMPT + NOT_A_PAIR) * 3 + PROMPT + b"LCM(4,6)=12\n\n" +
           PROMPT + NOT_A_PAIR + PROMPT + b"LCM(5,7)=35\n\n" + PROMPT)


def heap_allocations(lcm, data):
    with tempfile.NamedTemporaryFile() as given:
        given.write(data)
        given.flush()
        with open(given.name, "rb") as stdin:
            run = subprocess.run(["valgrind", "--tool=memcheck", "--error-exitcode=3", lcm],
                                 stdin=stdin, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, timeout=600)
    expect("valgrind exit status", run.returncode, 0)
    found = re.search(rb"total heap usage: ([\d,]+) allocs", run.stderr)
    if not found:
        raise Failure(f"no heap summary from valgrind: {run.stderr[-500:]!r}")
    return int(found.group(1).replace(b",", b""))


def check_heap_allocations_do_not_grow(lcm):
    if shutil.which("valgrind") is None:
        skip("valgrind not installed")
    small = heap_allocations(lcm, b"12,18\n0,0\n")
    large = heap_allocations(lcm, wide_pairs(20000) + b"bad line\n" * 1000 + b"0,0\n")
    print(f"heap allocations: {small} for one pair, {large} for 21,000 lines")
    expect("allocations for a large input", large, small)


if __name__ == "__main__":
    sys.exit(run_named_check(globals()))
