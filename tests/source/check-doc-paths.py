#!/usr/bin/env python3
"""Every repository path the pages name exists, so the pages cannot drift
from the tree.

    check-doc-paths.py ROOT [PAGE...]

PAGE defaults to ROOT's README.md, docs/*.md and the README.md of each top
folder. What counts as a path:

- the target of a Markdown link or picture, unless it is a URL, taken from
  the page's own folder; an anchor (`page.md#a-heading`, `#a-heading`) must
  be a heading of that page;
- a word of inline code or of a code block whose first part is a top folder
  of the repository (src/, tests/, scripts/, .ci/, ...; the folders the
  root's .gitignore names, such as build/ or dist/, are not the
  repository's, nor is any that holds a CMakeCache.txt), taken from ROOT.
  `<placeholder>` and `*` stand for any name and must match at least one;
  `{a,b}` is each of a and b; a trailing `:12` (a line) is left off; a
  trailing `/` must be a folder.

Paths in running text without backticks are not checked: prose may speak of
a folder that was renamed. Prints one line per missing path, as
PAGE:LINE: missing PATH, and exits 1 when there is any.
"""

import fnmatch
import glob
import os
import re
import sys

import page_check

LINK = re.compile(r"!?\[[^\]]*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
CODE_SPAN = re.compile(r"(`+)(.+?)\1", re.DOTALL)
PLACEHOLDER = re.compile(r"<[^<>\s]*>")
WORD_BREAK = re.compile(r"[\s\"'=();|<>&]+")
LINE_SUFFIX = re.compile(r":\d+(-\d+)?$")


def ignored_top_names(root):
    """Root-anchored patterns of .gitignore, such as /build-*/."""
    patterns = [".git"]
    try:
        with open(os.path.join(root, ".gitignore"), encoding="utf-8") as ignore:
            for line in ignore:
                line = line.strip()
                if line.startswith("/") and line.count("/") <= 2:
                    patterns.append(line.strip("/"))
    except FileNotFoundError:
        pass
    return patterns


def top_folders(root):
    # A build folder under a name .gitignore does not know (debhelper's
    # obj-x86_64-linux-gnu/) is no folder of the repository either.
    ignored = ignored_top_names(root)
    return {
        name
        for name in os.listdir(root)
        if os.path.isdir(os.path.join(root, name))
        and not os.path.exists(os.path.join(root, name, "CMakeCache.txt"))
        and not any(fnmatch.fnmatch(name, pattern) for pattern in ignored)
    }


def default_pages(root):
    pages = [os.path.join(root, "README.md")]
    pages += sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    pages += sorted(glob.glob(os.path.join(root, "*", "README.md")))
    return [page for page in pages if os.path.isfile(page)]


def split_page(text):
    """The page's code blocks and the rest, each as (line number, text)."""
    code, prose = [], []
    fenced = False
    indented = False
    previous_blank = True
    for number, line in enumerate(text.split("\n"), start=1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            previous_blank = False
            continue
        if fenced:
            code.append((number, line))
            continue
        blank = line.strip() == ""
        if line.startswith("    ") and not blank and (previous_blank or indented):
            indented = True
        elif not blank:
            indented = False
        (code if indented and not blank else prose).append((number, line))
        previous_blank = blank
    return code, prose


def expand_braces(word):
    match = re.search(r"\{([^{}]*)\}", word)
    if not match:
        return [word]
    words = []
    for choice in match.group(1).split(","):
        words += expand_braces(word[: match.start()] + choice + word[match.end():])
    return words


def heading_anchors(page):
    """The anchors of a page's headings, as the usual Markdown renderers make
    them: lower case, punctuation dropped, spaces as hyphens."""
    anchors = set()
    with open(page, encoding="utf-8") as source:
        _, prose = split_page(source.read())
    for _, line in prose:
        if line.startswith("#"):
            title = line.lstrip("#").strip().lower()
            anchors.add(re.sub(r"[^\w\- ]", "", title).replace(" ", "-"))
    return anchors


def exists(root, relative):
    wants_folder = relative.endswith("/")
    full = os.path.join(root, relative)
    if any(sign in relative for sign in "*?["):
        found = glob.glob(full)
        return any(os.path.isdir(hit) or not wants_folder for hit in found)
    return os.path.isdir(full) if wants_folder else os.path.exists(full)


def code_words(text, tops):
    """The repository paths among the words of a piece of code."""
    text = PLACEHOLDER.sub("*", text)
    for word in WORD_BREAK.split(text):
        word = LINE_SUFFIX.sub("", word.rstrip(".,:"))
        if word.startswith("./"):
            word = word[2:]
        first = word.split("/", 1)[0]
        if "/" in word and first in tops:
            yield word


def missing_paths(root, page, tops):
    with open(page, encoding="utf-8") as source:
        text = source.read()
    page_dir = os.path.dirname(page)
    code, prose = split_page(text)

    for number, line in code:
        for word in code_words(line, tops):
            if not all(exists(root, each) for each in expand_braces(word)):
                yield number, word

    # Spans and links may run over a line end, so the prose is read whole.
    lines = [line for _, line in prose]
    numbers = [number for number, _ in prose]
    joined = "\n".join(lines)

    def line_of(offset):
        return numbers[joined.count("\n", 0, offset)]

    spans = list(CODE_SPAN.finditer(joined))
    for span in spans:
        for word in code_words(span.group(2), tops):
            if not all(exists(root, each) for each in expand_braces(word)):
                yield line_of(span.start()), word

    outside_spans = CODE_SPAN.sub(lambda span: " " * len(span.group(0)), joined)
    for link in LINK.finditer(outside_spans):
        target = link.group(1)
        if "://" in target or target.startswith("mailto:"):
            continue
        path, _, anchor = target.partition("#")
        full = os.path.join(page_dir, path) if path else page
        relative = os.path.relpath(full, root)
        if not exists(root, relative + ("/" if path.endswith("/") else "")):
            yield line_of(link.start()), target
        elif anchor and full.endswith(".md") and anchor not in heading_anchors(full):
            yield line_of(link.start()), target


def main(arguments):
    def findings_for(root):
        tops = top_folders(root)
        return lambda page: ((number, f"missing {path}") for number, path in missing_paths(root, page, tops))

    return page_check.run(
        arguments, __doc__, default_pages, findings_for,
        lambda count: f"{count} path(s) named in the pages are not in the tree",
        lambda names: f"every repository path named in {names} exists")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
