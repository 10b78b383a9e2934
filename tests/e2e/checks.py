"""What the end-to-end check scripts share: a failure, a skip, and running the
check named on the command line."""
import subprocess
import sys

SKIPPED = 77  # ctest's SKIP_RETURN_CODE for these checks


class Failure(Exception):
    pass


def skip(reason):
    print(reason)
    sys.exit(SKIPPED)


def run_named_check(module_globals):
    """Runs check_NAME(*arguments) for `script ARGUMENTS... NAME`; returns the
    exit status: 0 passed, 1 failed (with the reason printed)."""
    *arguments, name = sys.argv[1:]
    check = module_globals["check_" + name]
    try:
        check(*arguments)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"{name}: {failure}")
        return 1
    return 0
