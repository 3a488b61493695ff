#!/usr/bin/env python3
"""The clang-tidy check on a small made-up tree: it fails on a finding in a
file or in a header of src/, prints a header's finding once however many
files include it, checks a file compiled twice once, leaves out what lies
outside src/ and tools/ and names what the build does not compile; and
`--only` keeps to one folder.

    check-tidy-test.py CHECKER SCRATCH
"""

import json
import os
import shutil
import subprocess
import sys

from check_test import write_tree

CONFIG = "Checks: '-*,readability-implicit-bool-conversion'\nWarningsAsErrors: '*'\n"
SHARED_FAULT = "inline bool nonZero(int value) { return value; }\n"
TREE = {
    ".clang-tidy": CONFIG,
    "src/Shared.h": "#pragma once\n" + SHARED_FAULT,
    "src/first.cpp": '#include "Shared.h"\nbool first() { return nonZero(1); }\n',
    "src/second.cpp": '#include "Shared.h"\nbool second(int count) { return count; }\n',
    "src/clean/third.cpp": "bool third(int count) { return count != 0; }\n",
    "src/other/unbuilt.cpp": "bool unbuilt(int count) { return count; }\n",
    "tests/outside.cpp": "bool outside(int count) { return count; }\n",
}
COMPILED = ["src/first.cpp", "src/first.cpp", "src/second.cpp", "src/clean/third.cpp",
            "tests/outside.cpp"]

# (arguments after ROOT BUILD, status, lines the output must hold, text it must not)
CASES = [
    ([], 1,
     ["src/Shared.h:2:41: error: implicit conversion 'int' -> bool",
      "src/second.cpp:2:33: error: implicit conversion 'int' -> bool",
      "3 files checked, 2 finding(s)",
      "not compiled by this build, so not checked here: src/other/unbuilt.cpp"],
     ["outside.cpp", "third.cpp:"]),
    (["--only", "src/clean"], 0, ["1 files checked, 0 finding(s)"], ["Shared.h", "not compiled"]),
    (["--only", "src/nothing"], 1, ["compiles none of the files asked for"], ["files checked"]),
]


def make_tree(root):
    write_tree(root, TREE)
    build = os.path.join(root, "build")
    os.makedirs(build)
    # Absolute paths, as CMake writes them; the first file twice, as two
    # targets would compile it.
    commands = [{"directory": build, "file": os.path.join(root, name),
                 "command": f"c++ -std=c++17 -DTARGET={number} -c {os.path.join(root, name)}"}
                for number, name in enumerate(COMPILED)]
    with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as out:
        json.dump(commands, out)
    return build


def main(checker, scratch):
    if shutil.which("clang-tidy") is None:
        print("skipped: clang-tidy is not installed (Debian package clang-tidy)")
        return 77
    root = os.path.realpath(os.path.join(scratch, "tree"))
    build = make_tree(root)
    failures = []
    for arguments, status, wanted, unwanted in CASES:
        run = subprocess.run([sys.executable, checker, root, build, "--jobs", "2"] + arguments,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             check=False)
        lines = run.stdout.replace(root + os.sep, "").splitlines()
        problems = []
        if run.returncode != status:
            problems.append(f"status {run.returncode}, not {status}")
        for line in wanted:
            count = sum(1 for printed in lines if line in printed)
            if count != 1:
                problems.append(f"{count} lines, not one, hold: {line}")
        for text in unwanted:
            if any(text in printed for printed in lines):
                problems.append(f"the output names {text}")
        if problems:
            failures.append(f"check-tidy.py {' '.join(arguments)}: " + "; ".join(problems)
                            + "\n  " + "\n  ".join(lines))
    for failure in failures:
        print(failure)
    print(f"{len(CASES) - len(failures)} of {len(CASES)} runs of the check as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
