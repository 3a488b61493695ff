#!/usr/bin/env python3
"""The machine-path check on a small made-up tree: on each page it reads by
default it names exactly the planted paths of a build machine, wherever on
the line they stand, and leaves alone the system's places, the reader's
home, relative paths and URLs.

    check-machine-paths-test.py CHECKER SCRATCH
"""

import os
import shutil
import sys

from check_test import run_check, verdict

# (a line of a page, the machine paths the check must report in it)
CASES = [
    ("    cmake -S /tmp/before/src -B build", ["/tmp/before/src"]),
    ("run `bench/compare-builds /work/tree/build/bench/kestrival_bench x`", ["/work/tree/build/bench/kestrival_bench"]),
    ("written in /home/someone/kestrival, then", ["/home/someone/kestrival"]),
    ("    cd /root", ["/root"]),
    ("PREFIX=/build/stage:/srv/games/x", ["/build/stage", "/srv/games/x"]),
    ("a [link](/mnt/disk/page.md) and (\"/opt/kit\")", ["/mnt/disk/page.md", "/opt/kit"]),
    ("at the end of a sentence /tmp/x.", ["/tmp/x"]),
    ("`/usr/games/kestrival`, `/usr/share/doc/x` and /proc/PID/schedstat", []),
    ("    cmake --install build --prefix ~/.local", []),
    ("`~/.cache/kestrival` and `$HOME/bin` and `$PWD/../wine`", []),
    ("`build/res/`, `tests/support/fail.sh`, src/main.cpp", []),
    ("[a page](docs/testing.md) [home](https://example.org/tmp/x) 127.0.0.1:8000/kestrival.html", []),
    ("and/or, 60 frames/s, 1/2, a / b", []),
    ("`setup.exe /S /D=C:\\Games\\K`, `cmd /c`, `uninstall.exe /S`", []),
    ("`/x/y` and `/D/x`", ["/x/y", "/D/x"]),
]

# Each page the check reads when it is given none, and one it must not read.
DEFAULT_PAGES = ["README.md", "docs/one.md", "docs/two.md", "bench/README.md", "tests/README.md"]
OTHER_PAGE = "art/README.md"


def reported(output):
    return sorted(line.split(": machine path ", 1)[1] for line in output.splitlines() if ": machine path " in line)


def main(checker, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    failures = []

    # The table, one line each: the paths found on each line are exactly the
    # planted ones.
    page = os.path.join(scratch, "table.md")
    with open(page, "w", encoding="utf-8") as file:
        file.write("\n".join(line for line, _ in CASES) + "\n")
    result = run_check(checker, scratch, page)
    by_line = {}
    for line in result.stdout.splitlines():
        if ": machine path " in line:
            where, path = line.split(": machine path ", 1)
            by_line.setdefault(int(where.rsplit(":", 1)[1]), []).append(path)
    for number, (line, expected) in enumerate(CASES, start=1):
        found = sorted(by_line.get(number, []))
        if found != sorted(expected):
            failures.append(f"{line!r}: reported {found}, expected {sorted(expected)}")
    if result.returncode != 1:
        failures.append(f"exit status {result.returncode} with machine paths, not 1")

    # Given no page, the check reads README.md, docs/, bench/ and tests/
    # README.md: a path planted in each is found, and one in another
    # folder's README.md is not looked for.
    tree = os.path.join(scratch, "tree")
    for name in DEFAULT_PAGES + [OTHER_PAGE]:
        path = os.path.join(tree, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as file:
            file.write(f"# A page\n\nbuilt in `/tmp/planted/{name}`\n")
    found = reported(run_check(checker, tree).stdout)
    expected = sorted(f"/tmp/planted/{name}" for name in DEFAULT_PAGES)
    if found != expected:
        failures.append(f"default pages: reported {found}, expected {expected}")

    # A tree with none passes.
    for name in DEFAULT_PAGES:
        with open(os.path.join(tree, name), "w", encoding="utf-8") as file:
            file.write("# A page\n\n    cmake -S . -B build\n    cmake --install build --prefix ~/.local\n")
    clean = run_check(checker, tree)
    if clean.returncode != 0 or reported(clean.stdout):
        failures.append(f"pages with no machine path: status {clean.returncode}, {clean.stdout}")

    return verdict(failures, result, f"the check reports exactly the planted machine paths of "
                   f"{len(CASES)} lines and {len(DEFAULT_PAGES)} pages")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
