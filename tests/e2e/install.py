#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks of the installed program: `cmake --install` with a prefix and with
DESTDIR, the Debian package unpacked into a scratch root, the download
archive unpacked, the program's runtime dependencies, and the manual page.
Each runs the installed lcm on the sample session and compares every byte.

Usage: install.py SOURCE_DIR BUILD_DIR CHECK"""
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

from checks import (EMULATOR, EXECUTABLE_SUFFIX, TARGET_SYSTEM, Failure, cache_value, command,
                    run_named_check, skip)

WAIT = 300
# The package's maintainer is the packager's to set; the check names itself.
MAINTAINER = "lcm package check <lcm-package-check@example.org>"


def run(command, **options):
    done = subprocess.run(command, capture_output=True, timeout=WAIT, **options)
    if done.returncode != 0:
        raise Failure(f"{' '.join(command)} failed ({done.returncode}): "
                      f"{done.stdout.decode()}{done.stderr.decode()}")
    return done


def read_manual(root):
    """The installed manual page, gzipped where the build had gzip."""
    page = os.path.join(root, "share", "man", "man1", "lcm.1")
    if os.path.exists(page + ".gz"):
        with gzip.open(page + ".gz", "rb") as packed:
            return packed.read()
    with open(page, "rb") as plain:
        return plain.read()


def expect_answers_sample(source, lcm):
    """lcm answers the sample session byte for byte."""
    case = os.path.join(source, "tests", "e2e", "cases", "sample_session")
    with open(case + ".in", "rb") as given, open(case + ".out", "rb") as wanted:
        output = run(command(lcm), stdin=given).stdout
        if output != wanted.read():
            raise Failure(f"{lcm} answered {output!r}")


def expect_installed(source, root, documents=("copyright",)):
    """root holds bin/lcm, its manual page and documents; the installed lcm
    answers the sample session."""
    lcm = os.path.join(root, "bin", "lcm" + EXECUTABLE_SUFFIX)
    if not os.path.isfile(lcm):
        raise Failure(f"no program at {lcm}")
    with open(os.path.join(source, "doc", "lcm.1"), "rb") as own:
        if read_manual(root) != own.read():
            raise Failure("the installed manual page differs from doc/lcm.1")
    doc_dir = os.path.join(root, "share", "doc", "lcm")
    for name in documents:
        if not os.path.isfile(os.path.join(doc_dir, name)):
            raise Failure(f"no {name} in {doc_dir}")
    expect_answers_sample(source, lcm)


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
    if TARGET_SYSTEM != "Linux" or EMULATOR:
        skip("a Debian package is built for the machine's own Linux only")
    for tool in ("dpkg", "dpkg-shlibdeps"):
        if shutil.which(tool) is None:
            skip(f"{tool} not installed")
    with tempfile.TemporaryDirectory() as scratch:
        # The maintainer is set when the package's build is configured, as a
        # packager would; only the program itself is built.
        package_build = os.path.join(scratch, "build")
        compiler = cache_value(build, "CMAKE_CXX_COMPILER")
        if compiler is None:
            raise Failure(f"no CMAKE_CXX_COMPILER in the cache of {build}")
        run(["cmake", "-S", source, "-B", package_build, "-DCMAKE_BUILD_TYPE=Release",
             f"-DCMAKE_CXX_COMPILER={compiler}", "-DLCM_BUILD_TESTS=OFF",
             f"-DLCM_DEBIAN_MAINTAINER={MAINTAINER}"])
        run(["cmake", "--build", package_build, "--parallel", "2"])
        run(["cpack", "-G", "DEB", "--config", os.path.join(package_build, "CPackConfig.cmake"),
             "-B", scratch])
        packages = glob.glob(os.path.join(scratch, "lcm_*.deb"))
        if len(packages) != 1:
            raise Failure(f"expected one package, found {packages}")
        fields = run(["dpkg-deb", "--field", packages[0], "Package", "Depends",
                      "Maintainer"]).stdout.decode()
        for field in ("Package: lcm", "libc6", f"Maintainer: {MAINTAINER}"):
            if field not in fields:
                raise Failure(f"no {field!r} in the control fields: {fields}")
        root = os.path.join(scratch, "root")
        run(["dpkg", "-x", packages[0], root])
        expect_installed(source, os.path.join(root, "usr"), ("copyright", "changelog.gz"))
        # Debian's policy, which lintian checks where it is installed: no line
        # of changes beyond 80 columns (a CHANGELOG.md line of 78 or less).
        # The signature's line is the maintainer's, so its length is not ours.
        changelog = os.path.join(root, "usr", "share", "doc", "lcm", "changelog.gz")
        with gzip.open(changelog, "rt", encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                if line.startswith("  ") and len(line.rstrip("\n")) > 80:
                    raise Failure(f"changelog line {number} is over 80 columns: {line!r}")
        if shutil.which("lintian") is None:
            print("lintian not installed: the package's policy check is left out")
            return
        found = subprocess.run(["lintian", "--fail-on", "error,warning", packages[0]],
                               capture_output=True, timeout=WAIT)
        if found.returncode != 0:
            raise Failure(f"lintian: {found.stdout.decode()}{found.stderr.decode()}")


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
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "DIAGNOSTICS",
                        "EXIT STATUS", "EXAMPLES", "AUTHORS", "REPORTING BUGS", "COPYRIGHT"):
            if f"\n{section}\n" not in text:
                raise Failure(f"no {section} section")
    # The page names the version that the build takes from CHANGELOG.md.
    version = os.environ.get("LCM_VERSION")
    with open(page) as source:
        heading = next(line for line in source if line.startswith(".TH "))
    if version is None or f'"lcm {version}"' not in heading:
        raise Failure(f"the manual page's heading {heading.strip()!r} does not name lcm {version}")


def check_archive(source, build):
    """cpack makes lcm-VERSION-SYSTEM-ARCH.zip (Windows) or .tar.gz (else):
    one top folder of that name holding the program, LICENSE, README.md (the
    download's own, doc/README-download.md) and the manual page (as text on
    Windows); the unpacked program answers."""
    windows = TARGET_SYSTEM == "Windows"
    generator, suffix = ("ZIP", ".zip") if windows else ("TGZ", ".tar.gz")
    program = "lcm" + EXECUTABLE_SUFFIX
    manual = "lcm.txt" if windows else "lcm.1"
    version = os.environ.get("LCM_VERSION")
    with tempfile.TemporaryDirectory() as scratch:
        run(["cpack", "-G", generator, "--config", os.path.join(build, "CPackConfig.cmake"),
             "-B", scratch])
        archives = glob.glob(os.path.join(scratch, "*" + suffix))
        if len(archives) != 1:
            raise Failure(f"expected one archive, found {archives}")
        name = os.path.basename(archives[0])[:-len(suffix)]
        if not re.fullmatch(rf"lcm-{re.escape(str(version))}-{TARGET_SYSTEM.lower()}-[a-z0-9_]+",
                            name):
            raise Failure(f"the archive's name {name!r} is not lcm-{version}-SYSTEM-ARCH")
        unpacked = os.path.join(scratch, "unpacked")
        if windows:
            with zipfile.ZipFile(archives[0]) as archive:
                members = sorted(archive.namelist())
                archive.extractall(unpacked)
        else:
            with tarfile.open(archives[0]) as archive:
                members = sorted(m.name for m in archive.getmembers() if not m.isdir())
                archive.extractall(unpacked)
        wanted = sorted(f"{name}/{member}" for member in ("LICENSE", "README.md", manual, program))
        if members != wanted:
            raise Failure(f"the archive holds {members}, not {wanted}")
        with open(os.path.join(unpacked, name, "README.md"), "rb") as packed, \
                open(os.path.join(source, "doc", "README-download.md"), "rb") as own:
            if packed.read() != own.read():
                raise Failure("the archive's README.md is not doc/README-download.md")
        lcm = os.path.join(unpacked, name, program)
        if not windows:
            os.chmod(lcm, 0o755)  # zipfile and tarfile keep modes differently
        expect_answers_sample(source, lcm)


# DLLs that every Windows has: anything else would have to ship beside lcm.exe.
WINDOWS_SYSTEM_DLLS = re.compile(
    r"(kernel32|msvcrt|ucrtbase|ntdll|advapi32|user32|bcrypt|ws2_32|api-ms-win-[a-z0-9-]+)\.dll",
    re.IGNORECASE)


# The C library's own shared objects, by their names on Linux.
C_LIBRARY = re.compile(r"(libc|libpthread|libdl|librt|ld-linux[-\w]*)\.so(\.[\d.]+)?")


def check_runtime_dependencies(source, build):
    """lcm.exe imports only system DLLs; a static Linux build needs no shared
    library at all; a dynamic one only the C library's, no C++ runtime (which
    would raise every run's resident memory from about 1.5 MB to 3), but
    libc++ itself in a build against it."""
    lcm = os.path.join(build, "lcm" + EXECUTABLE_SUFFIX)
    if TARGET_SYSTEM == "Windows":
        objdump = cache_value(build, "CMAKE_OBJDUMP")
        if not objdump:
            skip("no objdump for the target in the build's cache")
        imports = re.findall(r"DLL Name: (\S+)", run([objdump, "-p", lcm]).stdout.decode())
        foreign = [dll for dll in imports if not WINDOWS_SYSTEM_DLLS.fullmatch(dll)]
        if not imports or foreign:
            raise Failure(f"lcm.exe imports {imports}; not system DLLs: {foreign}")
        print(f"lcm.exe imports {', '.join(imports)}")
        return
    readelf = cache_value(build, "CMAKE_READELF") or shutil.which("readelf")
    if not readelf:
        skip("no readelf")
    headers = run([readelf, "--program-headers", "--dynamic", lcm]).stdout.decode()
    if cache_value(build, "LCM_STATIC") not in ("ON", "TRUE", "1"):
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", headers)
        sanitizers = [lib for lib in needed if re.match(r"lib(a|ub|t|m|hwa)san\.so", lib)]
        if sanitizers:
            skip(f"a sanitizer's runtime brings its own libraries ({', '.join(sanitizers)})")
        # libc++ keeps std::to_chars's digits in its shared library (LLVM
        # 14), where libstdc++ has them in its headers; a build against it
        # stands for macOS, whose system libc++ every program loads.
        against_libcxx = "-stdlib=libc++" in (cache_value(build, "CMAKE_CXX_FLAGS") or "")
        foreign = [lib for lib in needed if not C_LIBRARY.fullmatch(lib)
                   and not (against_libcxx and lib == "libc++.so.1")]
        if foreign:
            raise Failure(f"lcm needs {needed}; beyond the C library: {foreign}")
        print(f"lcm needs {', '.join(needed)}")
        return
    if "INTERP" in headers or "(NEEDED)" in headers:
        raise Failure(f"lcm is not statically linked:\n{headers}")
    print("lcm is statically linked: no interpreter, no shared library needed")


if __name__ == "__main__":
    sys.exit(run_named_check(globals()))
