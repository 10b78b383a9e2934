#!/usr/bin/env python3
"""Checks of the installed program: `cmake --install` with a prefix and with
DESTDIR, the Debian package unpacked into a scratch root, and the manual page.
Each runs the installed lcm on the sample session and compares every byte.

Usage: install.py SOURCE_DIR BUILD_DIR CHECK"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

from checks import Failure, run_named_check, skip

WAIT = 120


def run(command, **options):
    done = subprocess.run(command, capture_output=True, timeout=WAIT, **options)
    if done.returncode != 0:
        raise Failure(f"{' '.join(command)} failed ({done.returncode}): "
                      f"{done.stdout.decode()}{done.stderr.decode()}")
    return done


def expect_installed(source, root):
    """root holds bin/lcm and share/man/man1/lcm.1; lcm answers the sample."""
    lcm = os.path.join(root, "bin", "lcm")
    manual = os.path.join(root, "share", "man", "man1", "lcm.1")
    if not os.access(lcm, os.X_OK):
        raise Failure(f"no program at {lcm}")
    with open(manual, "rb") as installed, open(os.path.join(source, "doc", "lcm.1"), "rb") as own:
        if installed.read() != own.read():
            raise Failure(f"{manual} differs from doc/lcm.1")
    case = os.path.join(source, "tests", "e2e", "cases", "sample_session")
    with open(case + ".in", "rb") as given, open(case + ".out", "rb") as wanted:
        output = run([lcm], stdin=given).stdout
        if output != wanted.read():
            raise Failure(f"installed lcm answered {output!r}")


def check_install_with_prefix(source, build):
    with tempfile.TemporaryDirectory() as prefix:
        run(["cmake", "--install", build, "--prefix", prefix])
        expect_installed(source, prefix)


def check_install_with_destdir(source, build):
    with tempfile.TemporaryDirectory() as stage:
        run(["cmake", "--install", build, "--prefix", "/opt/lcm"],
            env=dict(os.environ, DESTDIR=stage))
        expect_installed(source, os.path.join(stage, "opt", "lcm"))


def check_debian_package(source, build):
    for tool in ("dpkg", "dpkg-shlibdeps"):
        if shutil.which(tool) is None:
            skip(f"{tool} not installed")
    with tempfile.TemporaryDirectory() as scratch:
        run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
             "-B", scratch])
        packages = glob.glob(os.path.join(scratch, "lcm_*.deb"))
        if len(packages) != 1:
            raise Failure(f"expected one package, found {packages}")
        fields = run(["dpkg-deb", "--field", packages[0], "Package", "Depends"]).stdout.decode()
        if "Package: lcm" not in fields or "libc6" not in fields:
            raise Failure(f"unexpected control fields: {fields}")
        root = os.path.join(scratch, "root")
        run(["dpkg", "-x", packages[0], root])
        expect_installed(source, os.path.join(root, "usr"))


def check_manual_page(source, build):
    del build
    page = os.path.join(source, "doc", "lcm.1")
    if shutil.which("groff") is None:
        skip("groff not installed")
    warnings = run(["groff", "-man", "-ww", "-z", page]).stderr
    if warnings:
        raise Failure(f"groff warns: {warnings.decode()}")
    if shutil.which("man") is not None:
        shown = run(["man", "--warnings", "-l", page], env=dict(os.environ, MANWIDTH="80"))
        if shown.stderr:
            raise Failure(f"man warns: {shown.stderr.decode()}")
        text = shown.stdout.decode()
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "DIAGNOSTICS", "EXIT STATUS",
                        "EXAMPLES"):
            if f"\n{section}\n" not in text:
                raise Failure(f"no {section} section")


if __name__ == "__main__":
    sys.exit(run_named_check(globals()))
