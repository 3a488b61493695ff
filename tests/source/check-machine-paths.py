#!/usr/bin/env python3
"""No page names a folder of the machine it was written on: the pages' paths
are the repository's own, a folder the reader chooses (BUILD, `<folder>`),
the reader's home (`~/.local`), or a place every Debian system has.

    check-machine-paths.py ROOT [PAGE...]

PAGE defaults to ROOT's README.md, docs/*.md, bench/README.md and
tests/README.md. Prose, code spans and code blocks are all read. An
absolute path is a `/` that starts a word (after a space, a quote, a
bracket, `=` or `:`) and is followed by a name; it is fine when its first
folder is one of SYSTEM_FOLDERS (`/usr/games`, `/proc/PID/stat`), and a
build machine's path otherwise (`/tmp/before`, `/home/NAME`, `/root`,
`/work/tree`, `/build/x`). A URL's path and a relative path (`build/res`,
`~/.cache`, `$PWD/x`) are no absolute paths, and nor is a Windows program's
switch, one letter alone or before `=` (`/S`, `/D=C:\\Games`). Prints one line per machine
path, as PAGE:LINE: machine path PATH, and exits 1 when there is any.
"""

import glob
import os
import re
import sys

import page_check

SYSTEM_FOLDERS = {"usr", "etc", "proc", "dev", "sys", "bin", "sbin", "lib"}

ABSOLUTE = re.compile(r"(?:^|(?<=[\s`'\"(\[<=:,]))/([A-Za-z0-9_.-][^\s`'\"()\[\]<>,;|:]*)")

# A Windows program's switch: /S, /c, /D=FOLDER.
SWITCH = re.compile(r"[A-Za-z](=|$)")


def default_pages(root):
    pages = [os.path.join(root, "README.md")]
    pages += sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    pages += [os.path.join(root, "bench", "README.md"), os.path.join(root, "tests", "README.md")]
    return [page for page in pages if os.path.isfile(page)]


def machine_paths(page):
    with open(page, encoding="utf-8") as source:
        for number, line in enumerate(source, start=1):
            for match in ABSOLUTE.finditer(line):
                first = match.group(1).split("/", 1)[0]
                if SWITCH.match(match.group(1)):
                    continue
                if first not in SYSTEM_FOLDERS:
                    yield number, "/" + match.group(1).rstrip(".:")


def main(arguments):
    def findings_for(root):
        return lambda page: ((number, f"machine path {path}") for number, path in machine_paths(page))

    return page_check.run(
        arguments, __doc__, default_pages, findings_for,
        lambda count: f"{count} path(s) of a build machine in the pages: name a folder the reader has",
        lambda names: f"no path of a build machine in {names}")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
