"""What the checks' own tests share: the small made-up trees they run on,
the check run as a program, and the test's verdict."""

import os
import shutil
import subprocess
import sys


def write_tree(root, files):
    """ROOT afresh, holding FILES: a name under ROOT for each text."""
    shutil.rmtree(root, ignore_errors=True)
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)


def run_check(checker, *arguments):
    """CHECKER run by this Python on ARGUMENTS, its output kept."""
    return subprocess.run(
        [sys.executable, checker, *arguments], capture_output=True, text=True, check=False
    )


def verdict(failures, run, passed):
    """The test's status: each failure on a line of its own and then the
    output of RUN, the check's main run, or else the line PASSED."""
    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        print(run.stdout, run.stderr, sep="\n")
        return 1
    print(passed)
    return 0
