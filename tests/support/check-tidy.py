#!/usr/bin/env python3
"""The game's and the art tool's sources pass the checks of .clang-tidy.

    check-tidy.py ROOT BUILD [--jobs N] [--only FOLDER]... [--cross]

Runs clang-tidy on every file of ROOT's src/ and tools/ that BUILD's
compile_commands.json compiles, with the flags it compiles them with, and on
the headers of src/ and tools/ they include; `--only FOLDER` (such as
src/platform/windows) keeps to the files under those folders. A file the
build compiles more than once (the timed tests' planted copies of the game
compile main.cpp again) is checked once. The files run side by side, N at a
time (default: the cores this process may use). `--cross` says BUILD is a
cross build, whose compiler clang-tidy cannot stand in for alone: it is
handed Emscripten's target and system folder (`em++ --cflags`), or the C++
library folders a GCC cross compiler searches (clang takes the target from
the compiler's name, such as x86_64-w64-mingw32-g++). Prints each finding
once, then how many files it checked and which of src/ and tools/ this build
does not compile (another platform's); exits 1 on any finding, when
clang-tidy fails on a file without one, or when the build has no
compile_commands.json or compiles none of the files asked for, and 77 when
clang-tidy is not installed.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

CHECKED_FOLDERS = ("src", "tools")
FINDING = re.compile(r"^(.*?):(\d+):(\d+): (warning|error): .*\[[^\]]+\]$")
# clang-tidy's own lines about a run, not about the code.
TALLY = re.compile(r"^(\d+ warnings? (generated|treated as errors)|Suppressed \d+ warnings|Error while processing )")


def compiled_files(root, build, only):
    """The compile commands of the files asked for, one per file, in order."""
    path = os.path.join(build, "compile_commands.json")
    if not os.path.isfile(path):
        return {}
    with open(path, encoding="utf-8") as database:
        commands = json.load(database)
    folders = [os.path.join(root, folder) + os.sep for folder in only or CHECKED_FOLDERS]
    chosen = {}
    for command in commands:
        path = os.path.realpath(os.path.join(command["directory"], command["file"]))
        if any(path.startswith(folder) for folder in folders) and path not in chosen:
            chosen[path] = dict(command, file=path)
    return chosen


def sources_in(root):
    for folder in CHECKED_FOLDERS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith(".cpp"):
                    yield os.path.join(directory, name)


def compiler_of(command):
    return command["arguments"][0] if "arguments" in command else shlex.split(command["command"])[0]


def cross_arguments(compiler):
    """What clang-tidy must be told to read the files as the cross compiler does."""
    if os.path.basename(compiler).startswith("em"):
        flags = subprocess.run([compiler, "--cflags"], stdout=subprocess.PIPE, text=True, check=True)
        return shlex.split(flags.stdout)
    search = subprocess.run([compiler, "-std=c++17", "-E", "-x", "c++", "-", "-v"],
                            input="", stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, check=True).stderr
    inside = search.split("#include <...> search starts here:", 1)[-1].split("End of search list.")[0]
    return ["-isystem" + os.path.normpath(folder) for folder in inside.split() if "/c++" in folder]


def tidy(database_dir, header_filter, extra, path):
    run = subprocess.run(
        ["clang-tidy", "--quiet", "-p", database_dir, f"--header-filter={header_filter}"]
        + [f"--extra-arg={argument}" for argument in extra] + [path],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
    return run.returncode, run.stdout


def findings_in(output):
    """Each finding with the lines that explain it, keyed by where it is."""
    found, current = {}, None
    for line in output.splitlines():
        match = FINDING.match(line)
        if match:
            current = (match.group(1), int(match.group(2)), int(match.group(3)), line)
            found.setdefault(current, [])
        elif current is not None and not TALLY.match(line):
            found[current].append(line)
    return found


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("root")
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--cross", action="store_true")
    arguments = parser.parse_args()
    if shutil.which("clang-tidy") is None:
        print("skipped: clang-tidy is not installed (Debian package clang-tidy)")
        return 77
    root = os.path.realpath(arguments.root)
    chosen = compiled_files(root, os.path.realpath(arguments.build), arguments.only)
    if not chosen:
        print(f"{arguments.build} has no compile_commands.json or compiles none of the files asked for",
              file=sys.stderr)
        return 1
    header_filter = "^" + re.escape(root + os.sep) + "(" + "|".join(CHECKED_FOLDERS) + ")/"
    extra = []
    if arguments.cross:
        compilers = {compiler_of(command) for command in chosen.values()}
        extra = [argument for compiler in sorted(compilers) for argument in cross_arguments(compiler)]

    findings, failed = {}, []
    with tempfile.TemporaryDirectory() as database_dir:
        # One command a file, so a file compiled twice is checked once.
        with open(os.path.join(database_dir, "compile_commands.json"), "w", encoding="utf-8") as out:
            json.dump(list(chosen.values()), out)
        with concurrent.futures.ThreadPoolExecutor(max(1, arguments.jobs)) as pool:
            runs = pool.map(lambda path: (path, *tidy(database_dir, header_filter, extra, path)), chosen)
            for path, status, output in runs:
                found = findings_in(output)
                for key, notes in found.items():
                    findings.setdefault(key, notes)
                if status != 0 and not found:
                    failed.append((path, output))

    for (_, _, _, line), notes in sorted(findings.items()):
        print("\n".join([line] + notes))
    for path, output in failed:
        print(f"clang-tidy failed on {os.path.relpath(path, root)} with no finding:\n{output}")
    elsewhere = sorted(os.path.relpath(path, root) for path in sources_in(root)
                       if path not in chosen and (not arguments.only or any(
                           path.startswith(os.path.join(root, folder) + os.sep)
                           for folder in arguments.only)))
    print(f"{len(chosen)} files checked, {len(findings)} finding(s)")
    if elsewhere:
        print("not compiled by this build, so not checked here: " + " ".join(elsewhere))
    return 1 if findings or failed else 0


if __name__ == "__main__":
    sys.exit(main())
