#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End-to-end checks of lcm under failing or unusual standard streams.

Usage: faults.py LCM CHECK. Each check runs the built program as a separate
process, bounds every wait, and compares its output and exit status."""
import os
import random
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

from checks import (EMULATOR, TARGET_SYSTEM, Failure, command, native_posix_only, run_named_check,
                    skip)
from oracle import is_prime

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
    if TARGET_SYSTEM == "Windows":
        skip("Windows has no directory as a standard stream")
    directory = os.open(os.path.dirname(os.path.abspath(__file__)), os.O_RDONLY)
    try:
        run = subprocess.run(command(lcm), stdin=directory, capture_output=True, timeout=WAIT)
    finally:
        os.close(directory)
    expect("exit status", run.returncode, 1)
    expect("standard output", run.stdout, GREETING + PROMPT)
    expect("standard error", run.stderr, b"lcm: cannot read standard input: Is a directory\n")


def check_stdout_is_full(lcm):
    if TARGET_SYSTEM == "Windows" or not os.path.exists("/dev/full"):
        skip("no /dev/full for this target")
    with open("/dev/full", "wb") as full:
        run = subprocess.run(command(lcm), input=b"12,18\n0,0\n", stdout=full,
                             stderr=subprocess.PIPE, timeout=WAIT)
    expect("exit status", run.returncode, 1)
    expect("standard error", run.stderr,
           b"lcm: cannot write standard output: No space left on device\n")


def read_until(fd, wanted, seen, wait=WAIT):
    """Reads from fd into seen until it holds wanted; fails after wait seconds."""
    deadline = time.monotonic() + wait
    while wanted not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise Failure(f"waited {wait}s for {wanted!r}; got {bytes(seen)!r}")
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
    child = subprocess.Popen(command(lcm), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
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


def check_batch_on_workers_driven_through_pipes(lcm):
    """A program writes a line of --batch input and waits for its answer
    before it writes the next, the pipe to lcm open: with several workers
    too, each answer must come before lcm waits for more input."""
    child = subprocess.Popen(command(lcm) + ["--batch", "-f", "-j", "4"], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        seen = bytearray()
        lines = [(b"18446744073709551557,6\n", b"LCM(18446744073709551557,6)=2 x 3 x "
                  b"18446744073709551557\n"),
                 (b"12,18\n", b"LCM(12,18)=2^2 x 3^2\n"),
                 (b"4294967311,\n", b""),
                 (b"4294967357\n", b"LCM(4294967311,4294967357)=4294967311 x 4294967357\n")]
        for line, answer in lines:
            child.stdin.write(line)
            child.stdin.flush()
            if answer:
                seen = read_until(child.stdout.fileno(), answer, seen)
        child.stdin.close()
        expect("exit status", child.wait(timeout=WAIT), 0)
        seen += child.stdout.read()
        expect("answers", bytes(seen), b"".join(answer for _, answer in lines))
        expect("standard error", child.stderr.read(), b"")
    finally:
        child.kill()
        child.wait()


def check_interrupt_on_workers(lcm):
    """Ctrl-C (SIGINT) in the middle of a --batch run on several workers
    ends it at once, as the signal's own default does."""
    if TARGET_SYSTEM == "Windows":
        skip("Windows has no SIGINT to send")
    draw = random.Random(11)
    primes = []
    while len(primes) < 4000:
        p = draw.getrandbits(60) | 1 << 59 | 1
        if is_prime(p):
            primes.append(p)
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as lines:
        lines.write("".join(f"{p * q},1\n" for p, q in zip(primes[::2], primes[1::2])))
        lines.flush()
        child = subprocess.Popen(command(lcm) + ["--batch", "-f", "-j", "4", lines.name],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            # Some seconds of work on four workers, interrupted in the middle.
            time.sleep(0.5)
            child.send_signal(signal.SIGINT)
            sent = time.monotonic()
            expect("exit status after SIGINT", child.wait(timeout=WAIT), -signal.SIGINT)
            if time.monotonic() - sent > 2:
                raise Failure(f"lcm took {time.monotonic() - sent:.1f} s to end after SIGINT")
        finally:
            child.kill()
            child.wait()


def open_terminal():
    """Returns: (master, slave) of a new pseudo-terminal, or skips where
    there is none."""
    if TARGET_SYSTEM == "Windows":
        skip("Windows has no pseudo-terminals")
    try:
        import pty
        return pty.openpty()
    except (ImportError, OSError) as missing:
        skip(f"no pseudo-terminal here: {missing}")


def check_driven_through_a_terminal(lcm):
    """As a person at a terminal sees it: the terminal echoes what is typed
    and ends each line with CR LF."""
    master, slave = open_terminal()
    child = subprocess.Popen(command(lcm), stdin=slave, stdout=slave, stderr=slave)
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


def terminal_child(lcm, arguments=(), stderr_too=True):
    """Starts lcm on a new pseudo-terminal that is its controlling terminal,
    so that Ctrl-C there interrupts it. Returns: (child, master, slave): the
    slave kept open here to read the terminal's modes, which
    child.modes_found holds as they stood before lcm started (read after,
    they could already be the raw modes of its first line)."""
    import fcntl
    import termios
    master, slave = open_terminal()

    def take_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    modes_found = termios.tcgetattr(slave)
    child = subprocess.Popen(command(lcm) + list(arguments), stdin=slave, stdout=slave,
                             stderr=slave if stderr_too else subprocess.PIPE,
                             preexec_fn=take_terminal)
    child.modes_found = modes_found
    return child, master, slave


def screen_of(data):
    """The lines a terminal shows after data: "\\r" back to the line's start,
    "\\r\\n" a new line, "\\x1b[K" erasing to its end, "\\x1b[nC" n columns
    on; trailing blanks dropped."""
    lines = [[]]
    column = 0
    i = 0
    while i < len(data):
        byte = data[i:i + 1]
        if byte == b"\r":
            column = 0
        elif byte == b"\n":
            lines.append([])
            column = 0
        elif byte == b"\x1b":
            end = i + 2
            while end < len(data) and data[end:end + 1].isdigit():
                end += 1
            count = int(data[i + 2:end] or b"1")
            if data[end:end + 1] == b"K":
                del lines[-1][column:]
            elif data[end:end + 1] == b"C":
                column += count
            i = end
        else:
            line = lines[-1]
            line.extend(b" " * (column - len(line)))
            if column < len(line):
                line[column] = data[i]
            else:
                line.append(data[i])
            column += 1
        i += 1
    return [bytes(line).rstrip(b" ") for line in lines]


LEFT, UP = b"\x1b[D", b"\x1b[A"


def check_lines_edited_at_a_terminal(lcm):
    """At a terminal the dialogue edits its lines: 12,1, Left, Left, 3 asks
    for 123,1, what the screen shows; Up brings the line back; Ctrl-D on an
    empty line ends the run. From a pipe the same keys are bytes."""
    if os.environ.get("LCM_TERMINAL", "posix") != "posix":
        skip("this build edits no lines (its terminal is not POSIX's)")
    child, master, slave = terminal_child(lcm)
    try:
        seen = read_until(master, b"comma\r\n", bytearray())
        os.write(master, b"12,1" + LEFT + LEFT + b"3\r")
        seen = read_until(master, b"LCM(123,1)=123\r\n\r\n" + PROMPT.replace(b"\n", b"\r\n"), seen)
        os.write(master, UP + b"\x7f" + b"2\r")
        seen = read_until(master, b"LCM(123,2)=246\r\n", seen)
        os.write(master, b"\x04")
        expect("exit status", child.wait(timeout=WAIT), 0)
        screen = screen_of(bytes(seen))
        for line in (b"123,1", b"LCM(123,1)=123", b"123,2", b"LCM(123,2)=246"):
            if line not in screen:
                raise Failure(f"the screen does not show {line!r}: {screen!r}")
    finally:
        child.kill()
        child.wait()
        os.close(master)
        os.close(slave)
    piped = subprocess.run(command(lcm), input=b"12,1" + LEFT + LEFT + b"3\n0,0\n",
                           capture_output=True, timeout=WAIT)
    expect("exit status from a pipe", piped.returncode, 0)
    if b"LCM(12,1)=12" not in piped.stdout:
        raise Failure(f"from a pipe the keys are not bytes: {piped.stdout!r}")


def check_terminal_modes_come_back_after_an_interrupt(lcm):
    """While a line is edited the terminal is in raw mode; Ctrl-C or a
    termination ends lcm by its signal, 0,0 and Ctrl-D end it as usual, and
    each leaves the terminal's modes as they were found."""
    if os.environ.get("LCM_TERMINAL", "posix") != "posix":
        skip("this build edits no lines (its terminal is not POSIX's)")
    import termios
    ends = {"Ctrl-C": (b"\x03", -signal.SIGINT), "SIGTERM": (None, -signal.SIGTERM),
            "0,0": (b"\x15" + b"0,0\r", 0), "Ctrl-D": (b"\x15\x04", 0)}
    for way, (keys, wanted) in ends.items():
        child, master, slave = terminal_child(lcm)
        try:
            before = child.modes_found
            read_until(master, b"comma\r\n", bytearray())
            os.write(master, b"12")
            read_until(master, b"12", bytearray())
            raw = termios.tcgetattr(slave)
            if raw[3] & termios.ICANON:
                raise Failure("the line is not edited in raw mode")
            if keys is None:
                child.send_signal(signal.SIGTERM)
            else:
                os.write(master, keys)  # Ctrl-U first where the line must be empty
            status = child.wait(timeout=WAIT)
            expect(f"exit status after {way}", status, wanted)
            expect(f"terminal modes after {way}", termios.tcgetattr(slave), before)
        finally:
            child.kill()
            child.wait()
            os.close(master)
            os.close(slave)


def slow_list(count):
    """A list of count products of two primes just below 2^64, the hardest
    numbers, tens of milliseconds each."""
    primes = []
    n = 2**64 - 1
    while len(primes) < 2 * count:
        if is_prime(n):
            primes.append(n)
        n -= 2
    return ",".join(str(primes[i] * primes[i + 1]) for i in range(0, 2 * count, 2))


def check_progress_at_a_terminal(lcm):
    """With standard error a terminal, a list that takes over a second shows
    which list and which number of how many, erased before the answers, so
    that the screen ends with the answers alone; with standard error a pipe,
    nothing but the answers. Ctrl-C erases the line before lcm ends."""
    if EMULATOR and os.path.basename(EMULATOR[0]) == "qemu-i386":
        # Run natively (the x86-64 kernel runs i686 programs), the line shows
        # as elsewhere.
        skip("qemu-i386 runs no second thread while the first computes: the "
             "progress line's clock never ticks")
    # Prime powers: the number needs no factorisation and comes at once.
    # One thread: helpers would answer the list before a second is out.
    slow = slow_list(64)
    child, master, slave = terminal_child(lcm, ["-j", "1", "-f", slow, "12,18"])
    try:
        seen = read_until(master, b"\rlcm: list 1 of 2: number ", bytearray())
        seen = read_until(master, b"LCM(12,18)=2^2 x 3^2\r\n", seen, 10 * WAIT)
        expect("exit status", child.wait(timeout=WAIT), 0)
        screen = [line for line in screen_of(bytes(seen)) if line]
        if len(screen) != 2 or not screen[0].startswith(b"LCM(") or b"lcm:" in b"".join(screen):
            raise Failure(f"the screen is not the answers alone: {screen!r}")
    finally:
        child.kill()
        child.wait()
        os.close(master)
        os.close(slave)
    piped = subprocess.run(command(lcm) + ["-j", "1", "-f", slow], capture_output=True,
                           timeout=10 * WAIT)
    expect("standard error, not a terminal", piped.stderr, b"")
    if os.environ.get("LCM_TERMINAL", "posix") != "posix":
        return  # without signals nothing erases the line on an interrupt
    child, master, slave = terminal_child(lcm, ["-j", "1", "-f", slow])
    try:
        seen = read_until(master, b"lcm: number ", bytearray(), 10 * WAIT)
        os.write(master, b"\x03")
        expect("exit status after Ctrl-C", child.wait(timeout=WAIT), -signal.SIGINT)
        try:
            while select.select([master], [], [], 1)[0]:
                chunk = os.read(master, 65536)
                if not chunk:
                    break
                seen += chunk
        except OSError:
            pass
        screen = screen_of(bytes(seen))
        if b"lcm:" in screen[-1]:
            raise Failure(f"the progress line stays after Ctrl-C: {screen!r}")
    finally:
        child.kill()
        child.wait()
        os.close(master)
        os.close(slave)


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
            child = subprocess.Popen(command(lcm), stdin=pairs, stdout=subprocess.PIPE,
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
    if TARGET_SYSTEM == "Windows" or not hasattr(signal, "SIGPIPE"):
        skip("no SIGPIPE for this target")
    status, errors, line = run_into_head(lcm, ignore_sigpipe=False)
    expect("first line", line, GREETING.split(b"\n")[0] + b"\n")
    expect("exit status", status, -signal.SIGPIPE)
    expect("standard error", errors, b"")


def check_reader_goes_away_with_sigpipe_ignored(lcm):
    if not hasattr(signal, "SIGPIPE"):
        skip("no SIGPIPE on this host")
    status, errors, line = run_into_head(lcm, ignore_sigpipe=True)
    expect("first line", line, GREETING.split(b"\n")[0] + b"\n")
    expect("exit status", status, 1)
    expect("standard error", errors, b"lcm: cannot write standard output: Broken pipe\n")


def run_on(lcm, data):
    run = subprocess.run(command(lcm), input=data, capture_output=True, timeout=WAIT)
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


def sanitizer_in(program):
    """The sanitizer runtime built into program, found by the prefix of its
    entry points among the program's symbols, or None. It is looked for in
    the program itself, however the build gave its flags."""
    with open(program, "rb") as built:
        image = built.read()
    for runtime in (b"__asan_", b"__msan_", b"__tsan_", b"__hwasan_"):
        if runtime in image:
            return runtime.strip(b"_").decode()
    return None


def statically_linked(program):
    """Whether program is an ELF file without an interpreter (PT_INTERP),
    that is, linked statically."""
    with open(program, "rb") as built:
        image = built.read()
    if image[:4] != b"\x7fELF":
        return False
    elf64 = image[4] == 2
    order = "<" if image[5] == 1 else ">"
    if elf64:
        offset, = struct.unpack_from(order + "Q", image, 0x20)
        size, count = struct.unpack_from(order + "HH", image, 0x36)
    else:
        offset, = struct.unpack_from(order + "I", image, 0x1C)
        size, count = struct.unpack_from(order + "HH", image, 0x2A)
    PT_INTERP = 3
    return all(struct.unpack_from(order + "I", image, offset + i * size)[0] != PT_INTERP
               for i in range(count))


def check_heap_allocations_do_not_grow(lcm):
    native_posix_only("valgrind")
    if shutil.which("valgrind") is None:
        skip("valgrind not installed")
    sanitizer = sanitizer_in(lcm)
    if sanitizer:
        skip(f"valgrind cannot run a program built with a sanitizer ({sanitizer})")
    if statically_linked(lcm):
        skip("valgrind cannot count the allocations of a statically linked program")
    small = heap_allocations(lcm, b"12,18\n0,0\n")
    large = heap_allocations(lcm, wide_pairs(20000) + b"bad line\n" * 1000 + b"0,0\n")
    print(f"heap allocations: {small} for one pair, {large} for 21,000 lines")
    expect("allocations for a large input", large, small)


PAUSE = 0.3  # seconds between pieces of input: long enough for lcm to read each


def feed(path_or_fd, pieces):
    """Writes pieces to a FIFO path or a descriptor from a thread, pausing
    between them, then closes it; returns the thread."""
    def write():
        fd = os.open(path_or_fd, os.O_WRONLY) if isinstance(path_or_fd, str) else path_or_fd
        try:
            for i, piece in enumerate(pieces):
                if i:
                    time.sleep(PAUSE)
                os.write(fd, piece)
        except BrokenPipeError:
            pass
        finally:
            os.close(fd)
    thread = threading.Thread(target=write, daemon=True)
    thread.start()
    return thread


def run_fed(arguments, pieces, stdout=subprocess.PIPE, strace=None):
    """Runs arguments (lcm, or strace in front of it) with pieces arriving on
    standard input through a FIFO; strace(fifo) gives the strace options.
    Returns (status, output, errors)."""
    with tempfile.TemporaryDirectory() as scratch:
        fifo = os.path.join(scratch, "input")
        os.mkfifo(fifo)
        prefix = strace(fifo) if strace else []  # may skip: before the feeder waits on the FIFO
        feeder = feed(fifo, pieces)
        environment = dict(os.environ)
        if strace:
            # A sanitized build's leak check cannot run under ptrace; the
            # other checks can.
            options = environment.get("ASAN_OPTIONS", "")
            environment["ASAN_OPTIONS"] = (options + ":" if options else "") + "detect_leaks=0"
        with open(fifo, "rb") as given:
            run = subprocess.run(prefix + arguments, stdin=given, stdout=stdout,
                                 stderr=subprocess.PIPE, timeout=WAIT, env=environment)
        feeder.join(WAIT)
        return run.returncode, run.stdout or b"", run.stderr


def strace_injecting(syscall, fault, when):
    """strace options that make every `when`-th call of syscall on the traced
    path fail with (or return) fault, touching no other descriptor."""
    def options(path):
        if shutil.which("strace") is None:
            skip("strace not installed")
        return ["strace", "-qq", "-o", os.devnull, "-P", path, "-e", f"trace={syscall}",
                "-e", f"inject={syscall}:{fault}:when={when}"]
    return options


def into_file(lcm, pieces, fault=None, directory=None):
    """Runs lcm with standard output into a file, optionally with a write
    fault injected on that file alone; returns (status, file's bytes, errors)."""
    with tempfile.TemporaryDirectory(dir=directory) as scratch:
        path = os.path.join(scratch, "output")
        with open(path, "wb") as output:
            status, _, errors = run_fed([lcm], pieces, stdout=output,
                                        strace=(lambda _: fault(path)) if fault else None)
        with open(path, "rb") as written:
            return status, written.read(), errors


def nonblocking_stdin(lcm, pieces):
    readable, writable = os.pipe()
    os.set_blocking(readable, False)  # shared with lcm: one open pipe
    feeder = feed(writable, pieces)
    try:
        run = subprocess.run([lcm], stdin=readable, capture_output=True, timeout=WAIT)
    finally:
        os.close(readable)
        feeder.join(WAIT)
    return run.returncode, run.stdout, run.stderr


def nonblocking_stdout(lcm, data):
    """lcm writes into a small non-blocking pipe that is read only after a
    pause: its writes take part of a block, then find the pipe full."""
    readable, writable = os.pipe()
    try:
        import fcntl
        fcntl.fcntl(writable, getattr(fcntl, "F_SETPIPE_SZ", 1031), 4096)
    except OSError:
        pass  # a larger pipe only makes the check milder
    os.set_blocking(writable, False)
    with tempfile.TemporaryFile() as given:
        given.write(data)
        given.seek(0)
        child = subprocess.Popen([lcm], stdin=given, stdout=writable, stderr=subprocess.PIPE)
    os.close(writable)
    try:
        time.sleep(PAUSE)
        chunks = []
        while chunk := os.read(readable, 65536):
            chunks.append(chunk)
        status = child.wait(timeout=WAIT)
        return status, b"".join(chunks), child.stderr.read()
    finally:
        os.close(readable)
        child.kill()
        child.wait()


def full_filesystem(lcm, data):
    """Standard output into a file on a 64 KB tmpfs, where one can be mounted."""
    if shutil.which("mount") is None:
        skip("mount not installed")
    with tempfile.TemporaryDirectory() as mount_point:
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mount_point],
                                 capture_output=True)
        if mounted.returncode != 0:
            skip(f"cannot mount a small tmpfs here: {mounted.stderr.decode().strip()}")
        try:
            return into_file(lcm, [data], directory=mount_point)
        finally:
            subprocess.run(["umount", mount_point], check=True)


def closed(lcm, descriptor):
    """Runs lcm with standard input (0) or output (1) closed."""
    run = subprocess.run([lcm], input=b"12,18\n0,0\n", capture_output=True, timeout=WAIT,
                         preexec_fn=lambda: os.close(descriptor))
    return run.returncode, run.stdout, run.stderr


def check_stream_faults(lcm):
    """One row per fault of the standard streams: what lcm writes before it,
    its exit status and its standard error, every byte compared."""
    native_posix_only("stream faults")
    answer = b"LCM(12,18)=36\n\n"
    large = wide_pairs(3000) + b"0,0\n"  # over 64 KB of answers: more than one block
    whole_large = run_on(lcm, large)
    read_failed = b"lcm: cannot read standard input: "
    write_failed = b"lcm: cannot write standard output: "
    eio = strace_injecting("read", "error=EIO", 2)
    rows = [
        # name, run, status, standard error, output (None: a proper prefix of the large run's)
        ("EIO inside the first number", lambda: run_fed([lcm], [b"1", b"2,18\n0,0\n"], strace=eio),
         1, read_failed + b"Input/output error\n", GREETING + PROMPT),
        ("EIO inside the second number", lambda: run_fed([lcm], [b"12,1", b"8\n0,0\n"], strace=eio),
         1, read_failed + b"Input/output error\n", GREETING + PROMPT),
        ("EIO after a whole pair", lambda: run_fed([lcm], [b"12,18\n", b"3,5\n0,0\n"], strace=eio),
         1, read_failed + b"Input/output error\n", GREETING + PROMPT + answer + PROMPT),
        ("EINTR on every other read",
         lambda: run_fed([lcm], [b"12,", b"18\n", b"0,0\n"],
                         strace=strace_injecting("read", "error=EINTR", "1+2")),
         0, b"", GREETING + PROMPT + answer + PROMPT),
        ("EINTR on every other write",
         lambda: into_file(lcm, [b"12,", b"18\n", b"0,0\n"],
                           fault=strace_injecting("write", "error=EINTR", "1+2")),
         0, b"", GREETING + PROMPT + answer + PROMPT),
        ("a write that takes nothing",
         lambda: into_file(lcm, [b"12,18\n0,0\n"],
                           fault=strace_injecting("write", "retval=0", "1+")),
         1, write_failed + b"Input/output error\n", b""),
        ("non-blocking standard input", lambda: nonblocking_stdin(lcm, [b"12,1", b"8\n0,0\n"]),
         0, b"", GREETING + PROMPT + answer + PROMPT),
        ("non-blocking standard output, partial writes", lambda: nonblocking_stdout(lcm, large),
         0, b"", whole_large),
        ("a full 64 KB file system", lambda: full_filesystem(lcm, large),
         1, write_failed + b"No space left on device\n", None),
        ("standard input closed", lambda: closed(lcm, 0),
         1, read_failed + b"Bad file descriptor\n", GREETING + PROMPT),
        ("standard output closed", lambda: closed(lcm, 1),
         1, write_failed + b"Bad file descriptor\n", b""),
    ]
    problems = []
    for name, run, status, errors, output in rows:
        try:
            got_status, got_output, got_errors = run()
        except SystemExit:  # a row whose tool or privilege is missing
            print(f"{name}: skipped")
            continue
        except subprocess.TimeoutExpired as hung:
            problems.append(f"{name}: {hung}")
            continue
        if output is None:
            complete = (0 < len(got_output) < len(whole_large) and
                        whole_large.startswith(got_output))
            output = got_output if complete else b"a proper prefix of the whole output"
        for what, got, wanted in (("exit status", got_status, status),
                                  ("standard error", got_errors, errors),
                                  ("output", got_output, output)):
            if got != wanted:
                problems.append(f"{name}: {what}: got {got!r:.300}, expected {wanted!r:.300}")
        print(f"{name}: {'ok' if not problems or not problems[-1].startswith(name) else 'FAILED'}")
    if problems:
        raise Failure("\n".join(problems))


if __name__ == "__main__":
    sys.exit(run_named_check(globals()))
