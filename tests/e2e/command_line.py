#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs lcm with each command line of the table below, as a separate process,
and compares every byte of its standard output and standard error, and its
exit status.

Usage: command_line.py LCM   (LCM_VERSION names the version it must report)"""
import math
import os
import random
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

from checks import TARGET_SYSTEM, command
from oracle import answers, explained, is_prime

GREETING = ("This program computes the least common multiple (LCM)\n"
            "Input two natural numbers between 1 and 46340, separated by commas\n"
            "(Input two zeros to terminate program)\n\n")
PROMPT = "Input the two numbers separated by a comma\n"
NOT_A_PAIR = "Please input two whole numbers separated by a comma, such as 12,18\n"
NOT_A_LIST = "Please input whole numbers separated by commas, such as 12,18\n"
NOT_POSITIVE = "Please do not use negative numbers or a single zero\n"
TOO_LARGE = "Please use numbers no larger than 340282366920938463463374607431768211455\n"
TRY = "Try 'lcm --help' for more information.\n"
HELP = """\
Usage: lcm [OPTION]... NUMBER...
  or:  lcm [OPTION]... LIST...
  or:  lcm --batch [OPTION]... [FILE]...
  or:  lcm [OPTION]...
Compute the least common multiple (LCM) of natural numbers.

With NUMBERs, answer their LCM: lcm 12 18 30 writes LCM(12,18,30)=180.
With LISTs (numbers joined by commas, as 12,18), answer each on a line.
With --batch, read a list a line from each FILE (standard input for - or
none). With none of these, hold a dialogue: prompt for a pair on standard
input, answer it, and go on until the pair 0,0 or the end of input.

  -b, --batch     read lists from FILEs, a list a line: numbers separated
                    by commas, blanks or both; a line ending in a comma
                    goes on on the next
  -n, --number    write the LCM as a decimal number (the default)
  -f, --factors   write the LCM as a product of prime powers, such as
                    2^4 x 3 x 5^5
  -t, --terse     write the LCM alone, without LCM(...)=, as for
                    x=$(lcm -t 12 18)
  -e, --explain   show the work for each list: each number as prime powers,
                    then the LCM as prime powers and as a number
  -j, --jobs=N    work on up to N threads at once (1 to 1024; by default one
                    per processor), the output the same
  -h, --help      display this help and exit
      --version   output version information and exit

A number is a whole number from 1 to 340282366920938463463374607431768211455
(2^128-1); a list holds at most 100000. Each prime written is proven prime.
The dialogue takes pairs up to 2147483647 and writes an LCM as a number
when a 32-bit guard accepts the pair, else as prime powers (-n or -f choose
one form). Refusals go to standard error, naming the argument, or the line
and the file.

Exit status:
 0  every list answered (in the dialogue, refusals too)
 1  a list refused, a FILE not read, or input or output failed
 2  a wrong option

Full documentation: man lcm
"""
VERSION = f"""\
lcm {os.environ.get("LCM_VERSION", "(LCM_VERSION not set)")}
Copyright (C) 2026 The lcm developers.
License MIT <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
"""
SAMPLE = "12,18\n3,50000\n1,1\n0,0\n"


def long_lcm_row():
    """A row whose LCM has about 290,000 digits, checked against Python's
    own integers: the largest power below 2^64 of each prime below 200,000,
    shuffled, the first hundred again at the end. Powers of distinct primes,
    so the LCM is their product."""
    top = 200_000
    sieve = bytearray([1]) * top
    sieve[0] = sieve[1] = 0
    for i in range(2, int(top ** 0.5) + 1):
        if sieve[i]:
            sieve[i * i::i] = bytearray(len(sieve[i * i::i]))
    powers = []
    for p in (i for i in range(top) if sieve[i]):
        power = p
        while power * p < 2**64:
            power *= p
        powers.append(power)
    random.Random(34).shuffle(powers)
    numbers = powers + powers[:100]
    sys.set_int_max_str_digits(0)
    listed = ",".join(map(str, numbers))
    return ("batch, number, an LCM of about 290,000 digits", ["-b"], listed + "\n",
            f"LCM({listed})={math.prod(powers)}\n", "", 0)

def shared_factor_rows():
    """Lists whose numbers share factors of every size, the LCM as a number
    checked against Python's math.lcm: pairs of products of two 64-bit
    primes; one list of 128-bit numbers built from a pool of primes of 20 to
    64 bits; and a list long enough that its numbers below 2^64 are
    factorised first, mixed with 128-bit numbers made of the same primes."""
    draw = random.Random(41)
    pool = [p for p in (draw.getrandbits(draw.randint(20, 64)) | 1 for _ in range(400))
            if is_prime(p)][:24]
    product = lambda count: math.prod(draw.choice(pool) for _ in range(count))
    pairs = [(product(2), product(2)) for _ in range(8)]
    wide = [n for n in (product(draw.randint(2, 4)) for _ in range(1000)) if n < 2**128][:250]
    narrow = [n for n in (product(draw.randint(1, 3)) * draw.randint(1, 9) for _ in range(4000))
              if n < 2**64][:900]
    mixed = narrow[:400] + wide + narrow[400:]
    # Factorising is tried once the list's bits reach 44,211 (list_lcm.hpp).
    assert sum(n.bit_length() for n in mixed) > 50_000
    line = lambda numbers: f"LCM({','.join(map(str, numbers))})={math.lcm(*numbers)}\n"
    return [
        ("batch, number, pairs sharing factors beyond a word", ["-b"],
         "".join(f"{a},{b}\n" for a, b in pairs), "".join(line(pair) for pair in pairs), "", 0),
        ("batch, number, 128-bit numbers sharing factors", ["-b"],
         ",".join(map(str, wide[:150])) + "\n", line(wide[:150]), "", 0),
        ("batch, number, numbers below 2^64 factorised first", ["-b"],
         ",".join(map(str, mixed)) + "\n", line(mixed), "", 0),
    ]

def jobs_rows():
    """--batch on several workers, checked against Python's math.lcm: lines
    beyond 31 bits, refused lines and a list carried over lines among
    them, with -j 4 and with -j 1, which must write the same."""
    draw = random.Random(43)
    given, output, errors = "", "", ""
    for line in range(1, 2001):
        kind = line % 7
        if kind == 0:
            given += "x,5\n"
            errors += f"lcm: line {line}: {NOT_A_LIST}"
            continue
        if kind == 3:
            given += f"0,{draw.getrandbits(64)}\n"
            errors += f"lcm: line {line}: {NOT_POSITIVE}"
            continue
        numbers = [draw.getrandbits(draw.choice((31, 64, 100, 127))) | 1 for _ in range(2)]
        given += f"{numbers[0]},{numbers[1]}\n"
        output += f"LCM({numbers[0]},{numbers[1]})={math.lcm(*numbers)}\n"
    return [(f"batch on {jobs} workers, refusals among the answers", ["-b", "-j", jobs],
             given, output, errors, 1) for jobs in ("4", "1")]

# Numbers beyond 64 bits made of primes the oracle is told of (and tests
# itself), so that it factors them at once: 2^128 - 1, 2^127 - 1, products
# of two 64-bit primes, of a 39-bit prime and an 88-bit one, of a 47-bit
# and an 80-bit one, a square of 2^64 - 59, 2^64 + 1, and 2^128 - 159.
KNOWN = [67280421310721, 274177, 6700417, 2**127 - 1, 9223372036854786931, 9223372037854775863,
         549755826233, 154742504910672535350044879, 70368744232001,
         1208925819614629187051879, 18446744073709551557, 2**128 - 159]
WIDE = [[2**128 - 1, 2], [2**127 - 1, 2**128 - 159],
        [9223372036854786931 * 9223372037854775863, 549755826233 * 154742504910672535350044879],
        [18446744073709551557**2, 2**64 + 1, 6]]
WIDE_ARGUMENTS = [",".join(map(str, numbers)) for numbers in WIDE]
P47_P80 = 70368744232001 * 1208925819614629187051879

# name, arguments, standard input, standard output, standard error, exit status
TABLE = [
    # Help and version, whatever follows them.
    ("help", ["--help"], "", HELP, "", 0),
    ("help, short", ["-h"], "", HELP, "", 0),
    ("help, abbreviated, after a list", ["12,18", "--he"], "", HELP, "", 0),
    ("help before a wrong option", ["--help", "--bogus"], "", HELP, "", 0),
    ("version", ["--version"], "", VERSION, "", 0),
    ("version, abbreviated", ["--v", "-Z"], "", VERSION, "", 0),
    # Wrong options: named on standard error, nothing on standard output.
    ("unknown long option", ["--bogus"], SAMPLE, "",
     "lcm: unrecognized option '--bogus'\n" + TRY, 2),
    ("unknown long option with a value", ["--bogus=3", "12,18"], "", "",
     "lcm: unrecognized option '--bogus=3'\n" + TRY, 2),
    ("unknown short option", ["-Z"], "", "", "lcm: invalid option -- 'Z'\n" + TRY, 2),
    ("unknown short option in a bundle", ["-nZ"], "", "", "lcm: invalid option -- 'Z'\n" + TRY, 2),
    ("-v is not --version", ["-v"], "", "", "lcm: invalid option -- 'v'\n" + TRY, 2),
    ("-j without its number", ["-b", "-j"], "", "",
     "lcm: option requires an argument -- 'j'\n" + TRY, 2),
    ("--jobs without its number", ["--jobs"], "", "",
     "lcm: option '--jobs' requires an argument\n" + TRY, 2),
    *[(f"-j {jobs}", ["-b", "-j", jobs], "12,18\n", "",
       f"lcm: invalid argument '{jobs}' for '--jobs': a number of workers from 1 to 1024\n" +
       TRY, 2) for jobs in ("0", "-1", "x", "1025")],
    ("an option given a value", ["--batch=yes"], "", "",
     "lcm: option '--batch' doesn't allow an argument\n" + TRY, 2),
    ("a wrong option before --help", ["--bogus", "--help"], "", "",
     "lcm: unrecognized option '--bogus'\n" + TRY, 2),
    # Numbers as arguments: the numbers of one list, answered with the number.
    ("numbers", ["12", "18"], "7,7\n", "LCM(12,18)=36\n", "", 0),
    ("numbers, three", ["12", "18", "30"], "", "LCM(12,18,30)=180\n", "", 0),
    ("one number", ["12"], "", "LCM(12)=12\n", "", 0),
    ("numbers, terse, for $(...)", ["-t", "12", "18"], "", "36\n", "", 0),
    ("numbers, terse, factors", ["--terse", "-f", "12", "18"], "", "2^2 x 3^2\n", "", 0),
    ("numbers, refused by the first argument at fault", ["12", "x", "0", "-5"], "", "",
     "lcm: 'x': " + NOT_A_LIST, 1),
    ("numbers, a zero", ["12", "0", "18"], "", "", "lcm: '0': " + NOT_POSITIVE, 1),
    ("numbers, after --, a leading minus a number", ["--", "-4", "6"], "", "",
     "lcm: '-4': " + NOT_POSITIVE, 1),
    # Lists as arguments: one line each, naming its list, nothing else.
    ("lists", ["12,18", "3,50000"], "7,7\n", "LCM(12,18)=36\nLCM(3,50000)=150000\n", "", 0),
    ("lists and a number", ["12,18", "30"], "", "LCM(12,18)=36\nLCM(30)=30\n", "", 0),
    ("lists in the dialogue's syntax", ["+012, 18", " 46340,46339"], "",
     "LCM(12,18)=36\nLCM(46340,46339)=2147349260\n", "", 0),
    ("wrong lists among right ones",
     ["12;18", "1,1", "7,7x", "0,0", "-4,6", "340282366920938463463374607431768211456,1", "",
      "2147483647,2147483646"], "",
     "LCM(1,1)=1\nLCM(2147483647,2147483646)=4611686011984936962\n",
     "lcm: '12;18': " + NOT_A_LIST + "lcm: '7,7x': " + NOT_A_LIST + "lcm: '0,0': " +
     NOT_POSITIVE + "lcm: '-4,6': " + NOT_POSITIVE + "lcm: '340282366920938463463374607431768211456,1': " +
     TOO_LARGE + "lcm: '': " + NOT_A_LIST, 1),
    ("lists, factors", ["-f", "12,18,30", "4294967296,6", "2147483648,1", "18446744073709551615,3"],
     "", "LCM(12,18,30)=2^2 x 3^2 x 5\nLCM(4294967296,6)=2^32 x 3\nLCM(2147483648,1)=2^31\n"
     "LCM(18446744073709551615,3)=3 x 5 x 17 x 257 x 641 x 65537 x 6700417\n", "", 0),
    ("lists, number, as without it", ["-n", "12,18,30", "4294967296,6", "18446744073709551557,2",
                                      "1,1,1"], "",
     "LCM(12,18,30)=180\nLCM(4294967296,6)=12884901888\n"
     "LCM(18446744073709551557,2)=36893488147419103114\nLCM(1,1,1)=1\n", "", 0),
    ("lists, terse", ["-t", "12,18,30", "3,50000"], "", "180\n150000\n", "", 0),
    ("lone carriage returns are white space before a number and after a comma",
     ["\r4,\r\r6"], "", "LCM(4,6)=12\n", "", 0),
    ("a lone - and quotes echoed as they are", ["-", "'12',\"18\"", "--", "-"], "", "",
     "lcm: '-': " + NOT_A_LIST + "lcm: ''12',\"18\"': " + NOT_A_LIST + "lcm: '-': " + NOT_A_LIST, 1),
    ("lists, factors, in every spelling", ["--factors", "12,18,30", "1,1,1", "+0012, 18,\t30"], "",
     "LCM(12,18,30)=2^2 x 3^2 x 5\nLCM(1,1,1)=1\nLCM(12,18,30)=2^2 x 3^2 x 5\n", "", 0),
    ("wrong lists", ["12,", "1,2,", "1,2,0", "5,-5,5", "999999999999999999999999999999999999999,2", "1,\x012"],
     "", "", "lcm: '12,': " + NOT_A_LIST + "lcm: '1,2,': " + NOT_A_LIST + "lcm: '1,2,0': " +
     NOT_POSITIVE + "lcm: '5,-5,5': " + NOT_POSITIVE + "lcm: '999999999999999999999999999999999999999,2': " +
     TOO_LARGE + "lcm: '1,?2': " + NOT_A_LIST, 1),
    ("-- ends the options", ["-f", "--", "--help", "-4,6", "12,18"], "",
     "LCM(12,18)=2^2 x 3^2\n",
     "lcm: '--help': " + NOT_A_LIST + "lcm: '-4,6': " + NOT_POSITIVE, 1),
    ("options after lists", ["3,50000", "1,1", "--factors"], "",
     "LCM(3,50000)=2^4 x 3 x 5^5\nLCM(1,1)=1\n", "", 0),
    ("number, the last form given", ["-f", "12,18", "--num", "1,1"], "",
     "LCM(12,18)=36\nLCM(1,1)=1\n", "", 0),
    ("terse with explain", ["-te", "12,18"], "", "",
     "lcm: options '--terse' and '--explain' cannot be combined\n" + TRY, 2),
    ("terse with nothing to answer", ["-t"], SAMPLE, "",
     "lcm: option '--terse' needs lists as arguments or --batch\n", 2),
    # --batch: a list a line, strictly; refusals by line; only the end ends it.
    ("batch", ["--batch"], "12,18\n\n3,50000\n12 18 24\nx\n0,5\n1,1\n0,0\n5,5\n",
     "LCM(12,18)=36\nLCM(3,50000)=150000\nLCM(12,18,24)=72\nLCM(1,1)=1\nLCM(5,5)=5\n",
     "lcm: line 5: " + NOT_A_LIST + "lcm: line 6: " + NOT_POSITIVE + "lcm: line 8: " +
     NOT_POSITIVE, 1),
    ("batch, nothing ends it but the end", ["-b"], "0,0\n5,6\n", "LCM(5,6)=30\n",
     "lcm: line 1: " + NOT_POSITIVE, 1),
    ("batch, junk after a list refuses the line", ["-b"], "12,18x\n12,18.5\n12 , 18\n",
     "LCM(12,18)=36\n", "lcm: line 1: " + NOT_A_LIST + "lcm: line 2: " + NOT_A_LIST, 1),
    ("batch, lists", ["-b", "-f"], "2,\n3,\t4\n4294967296 6\n1,2,0\n"
     "340282366920938463463374607431768211456,2\n12,\n\nabc\n5,6\n0,0,0\n7,7\n",
     "LCM(2,3,4)=2^2 x 3\nLCM(4294967296,6)=2^32 x 3\nLCM(5,6)=2 x 3 x 5\nLCM(7,7)=7\n",
     "lcm: line 4: " + NOT_POSITIVE + "lcm: line 5: " + TOO_LARGE + "lcm: line 6: " +
     NOT_A_LIST + "lcm: line 10: " + NOT_POSITIVE, 1),
    ("batch, lone carriage returns refused", ["-b"], "12,\r18\n5,6\r\n", "LCM(5,6)=30\n",
     "lcm: line 1: " + NOT_A_LIST, 1),
    # A list with several faults gets one refusal: a zero or negative number
    # first, then a number above 2^128 - 1, then the list's length.
    ("batch, the order of refusals", ["-b"],
     "1" + ",1" * 100000 + ",0\n" + "1" + ",1" * 100000 + f",{2**128}\n" + f"{2**128},0\n5,6\n",
     "LCM(5,6)=30\n",
     "lcm: line 1: " + NOT_POSITIVE + "lcm: line 2: " + TOO_LARGE + "lcm: line 3: " + NOT_POSITIVE,
     1),
    ("batch, a list longer than the reader's block", ["-b"],
     "2" + ",3" * 40000 + "\n" + "1" + ",1" * 100000 + "\n5,6\n",
     "LCM(2" + ",3" * 40000 + ")=6\nLCM(5,6)=30\n",
     "lcm: line 2: Please use lists of at most 100000 numbers\n", 1),
    ("batch, every line answered, CR LF and the last without one", ["-b"], "12,18\r\n3,50000",
     "LCM(12,18)=36\nLCM(3,50000)=150000\n", "", 0),
    ("batch, terse", ["-bt", "--"], SAMPLE, "36\n150000\n1\n", "lcm: line 4: " + NOT_POSITIVE, 1),
    ("batch, factors", ["--factors", "--b"], "12,18\n3,50000\n1,1\n",
     "LCM(12,18)=2^2 x 3^2\nLCM(3,50000)=2^4 x 3 x 5^5\nLCM(1,1)=1\n", "", 0),
    ("batch, no input", ["-b"], "", "", "", 0),
    ("batch, files that are not there", ["-b", "no-such-file", "-"], "12,18\n",
     "LCM(12,18)=36\n", "lcm: no-such-file: No such file or directory\n", 1),
    # Numbers up to 2^128 - 1 in each form, checked by Python's integers.
    ("lists beyond 64 bits", WIDE_ARGUMENTS, "", answers(WIDE, number=True), "", 0),
    ("lists beyond 64 bits, factors", ["-f"] + WIDE_ARGUMENTS, "", answers(WIDE, known=KNOWN), "",
     0),
    ("batch beyond 64 bits, factors, a refused line between", ["-bf"],
     f"{P47_P80},1\n{2**128},1\n{2**128 - 1},{2**127 - 1},3\n1,1\n",
     answers([[P47_P80, 1], [2**128 - 1, 2**127 - 1, 3], [1, 1]], known=KNOWN),
     "lcm: line 2: " + TOO_LARGE, 1),
    ("explain beyond 64 bits", ["-e", f"{P47_P80},{2**64 + 1},12", f"{2**127 - 1},1"], "",
     explained([P47_P80, 2**64 + 1, 12], [2**127 - 1, 1], known=KNOWN), "", 0),
    long_lcm_row(),
    *shared_factor_rows(),
    *jobs_rows(),
    # The work shown: the example of the manual page as it stands there,
    # the rest built by the oracle.
    ("explain, the manual's example", ["--explain", "12,18,30", "4,1"], "",
     "12 = 2^2 x 3\n18 = 2 x 3^2\n30 = 2 x 3 x 5\nLCM(12,18,30) = 2^2 x 3^2 x 5 = 180\n\n"
     "4 = 2^2\n1 = 1\nLCM(4,1) = 2^2 = 4\n", "", 0),
    ("explain: 1, a prime, duplicates, 64-bit numbers; -n changes nothing",
     ["-e", "1,65537", "12,12,18,12", "-n", "18446744073709551615,18446744073709551557,2"], "",
     explained([1, 65537], [12, 12, 18, 12],
               [18446744073709551615, 18446744073709551557, 2]), "", 0),
    ("explain numbers", ["-e", "12", "18"], "", explained([12, 18]), "", 0),
    ("explain in batch, a refused line in the middle; -f changes nothing", ["-bfe"],
     "12,18\n7,x\n4294967296,6,9\n",
     explained([12, 18], [4294967296, 6, 9]), "lcm: line 2: " + NOT_A_LIST, 1),
    ("explain with nothing to explain", ["--explain"], SAMPLE, "",
     "lcm: option '--explain' needs lists as arguments or --batch\n", 2),
    # The dialogue in each form: as 1.x.
    ("dialogue", [], SAMPLE, GREETING + PROMPT + "LCM(12,18)=36\n\n" + PROMPT +
     "2^4 x 3 x 5^5\n\n" + PROMPT + "LCM(1,1)=1\n\n" + PROMPT, "", 0),
    ("dialogue after --", ["--"], "-4,6\n", GREETING + PROMPT + NOT_POSITIVE + PROMPT, "", 0),
    # The dialogue takes pairs: a list's next comma is the byte dropped after
    # its first pair, and the rest is read as the next pair.
    ("dialogue, lists typed in", [], "12,18,30\n12,18,30,40\n0,0\n", GREETING + PROMPT +
     "LCM(12,18)=36\n\n" + PROMPT + NOT_A_PAIR + PROMPT + "LCM(12,18)=36\n\n" + PROMPT +
     "LCM(30,40)=120\n\n" + PROMPT, "", 0),
    ("dialogue, number", ["--number"], SAMPLE, GREETING + PROMPT + "LCM(12,18)=36\n\n" +
     PROMPT + "LCM(3,50000)=150000\n\n" + PROMPT + "LCM(1,1)=1\n\n" + PROMPT, "", 0),
    ("dialogue, factors", ["-f"], SAMPLE, GREETING + PROMPT + "2^2 x 3^2\n\n" + PROMPT +
     "2^4 x 3 x 5^5\n\n" + PROMPT + "1\n\n" + PROMPT, "", 0),
]
# Bytes from 0x80 reach a Windows program through its code page, so that the
# echo is checked where arguments are bytes.
if TARGET_SYSTEM != "Windows":
    TABLE.append(("bytes from 0x80 echoed as they are", ["\udcc3\udca9,\udcff"], "", "",
                  "lcm: '\udcc3\udca9,\udcff': " + NOT_A_LIST, 1))


def differences(lcm, row):
    """The differences between what lcm does with row's command line and what
    the row expects, each described on a line or two."""
    name, arguments, given, output, errors, status = row
    run = subprocess.run(command(lcm) + arguments, input=given.encode(), capture_output=True,
                         timeout=60)
    # Arguments and messages are bytes: a byte from 0x80 stands in the
    # strings as a lone surrogate.
    return [f"{name} (lcm {' '.join(arguments)!a}): {what}:\n"
            f"  got      {got!r}\n  expected {wanted!r}"
            for what, got, wanted in (("standard output", run.stdout, output.encode()),
                                      ("standard error", run.stderr,
                                       errors.encode("utf-8", "surrogateescape")),
                                      ("exit status", run.returncode, status))
            if got != wanted]


def main():
    lcm = sys.argv[1]
    # Rows run eight at a time: under wine each run waits about 3 s for the
    # wine server it started, which holds its output pipes, to exit.
    with ThreadPoolExecutor(max_workers=8) as pool:
        failures = [failure for found in pool.map(lambda row: differences(lcm, row), TABLE)
                    for failure in found]
    for failure in failures:
        print(failure)
    print(f"{len(TABLE)} command lines, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
