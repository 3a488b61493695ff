#!/usr/bin/env python3
"""The page path check on a small made-up tree: it names exactly the paths
that are missing, in code, in code blocks and in links, and leaves alone
what is no repository path.

    check-doc-paths-test.py CHECKER SCRATCH
"""

import os
import sys

from check_test import run_check, verdict, write_tree

TREE = {
    ".gitignore": "/build/\n/build-*/\n",
    "src/present.cpp": "",
    "src/platform/web/Loop.cpp": "",
    "scripts/run": "",
    "docs/other.md": "# Other\n\n## The `make` step, again\n",
    "build/made.txt": "",
    "obj-x86_64-linux-gnu/CMakeCache.txt": "",
}

# (line of the page, the path the check must report, or None)
CASES = [
    ("`src/present.cpp`", None),
    ("`src/missing.cpp`", "src/missing.cpp"),
    ("see `src/present.cpp:12` there", None),
    ("see `src/missing.cpp:40-42`, there", "src/missing.cpp"),
    ("`scripts/run --flag value`", None),
    ("`scripts/gone --flag`", "scripts/gone"),
    ("`src/` and `src/platform/web/`", None),
    ("`src/present.cpp/` as a folder", "src/present.cpp/"),
    ("`src/platform/<platform>/Loop.cpp`", None),
    ("`src/<part>/Nothing.cpp`", "src/*/Nothing.cpp"),
    ("`src/*.cpp`", None),
    ("`src/*.nothing`", "src/*.nothing"),
    ("`src/{present,absent}.cpp`", "src/{present,absent}.cpp"),
    ("`build/absent.txt` and `build-web/absent/`", None),
    ("`obj-x86_64-linux-gnu/absent.txt`, a build folder .gitignore does not name", None),
    ("`~/.cache/kestrival/x` and `/usr/share/doc/x`", None),
    ("`res/font.ttf` and `kestrival-<version>.tar.gz`", None),
    ("src/unquoted.cpp, a path in running text", None),
    ("`FOO=src/missing-after-equals.cpp`", "src/missing-after-equals.cpp"),
    ("[a page](other.md) and [a file](../src/present.cpp)", None),
    ("[a page](nothere.md)", "nothere.md"),
    ("[home](https://example.org/src/missing#x) [mail](mailto:a@b)", None),
    ("# A heading of this page\n\n[up](#a-heading-of-this-page)", None),
    ("[up](#no-such-heading)", "#no-such-heading"),
    ("[there](other.md#the-make-step-again) [top](other.md#other)", None),
    ("[there](other.md#gone)", "other.md#gone"),
    ("![a picture](screens/missing.png)", "screens/missing.png"),
    ("[a span](`src/missing-in-link-text.cpp`)", "src/missing-in-link-text.cpp"),
    ("a span over a line end: `src/missing-wrapped.cpp\n--flag`", "src/missing-wrapped.cpp"),
    ("\n    scripts/run\n    scripts/gone-in-block arg\n", "scripts/gone-in-block"),
    ("```\nsrc/present.cpp src/gone-in-fence.cpp\n```", "src/gone-in-fence.cpp"),
]


def main(checker, scratch):
    write_tree(scratch, TREE)

    page = os.path.join(scratch, "docs", "page.md")
    with open(page, "w", encoding="utf-8") as file:
        file.write("\n\n".join(text for text, _ in CASES) + "\n")

    run = run_check(checker, scratch, page)
    reported = sorted(
        line.split(": missing ", 1)[1] for line in run.stdout.splitlines() if ": missing " in line
    )
    expected = sorted(path for _, path in CASES if path is not None)

    failures = []
    if reported != expected:
        for path in sorted(set(expected) - set(reported)):
            failures.append(f"not reported: {path}")
        for path in sorted(set(reported) - set(expected)):
            failures.append(f"reported wrongly: {path}")
        if not failures:
            failures.append(f"reported {reported}, expected {expected}")
    if run.returncode != 1:
        failures.append(f"exit status {run.returncode} with missing paths, not 1")

    clean = os.path.join(scratch, "docs", "clean.md")
    with open(clean, "w", encoding="utf-8") as file:
        file.write("`src/present.cpp` and [a page](other.md)\n")
    run_clean = run_check(checker, scratch, clean)
    if run_clean.returncode != 0 or run_clean.stdout.count("missing") != 0:
        failures.append(f"a page with no missing path: status {run_clean.returncode}, {run_clean.stdout}")

    return verdict(failures, run,
                   f"the check reports exactly the {len(expected)} missing paths of the made-up page")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
