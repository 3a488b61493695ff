"""What the checks of the pages share: the command line (ROOT [PAGE...]),
one line per finding as PAGE:LINE: WHAT, and a closing line."""

import os
import sys


def run(arguments, usage, default_pages, findings_for, failed, passed):
    """findings_for(root) gives a function of a page that yields (line, what);
    failed(count) and passed(pages named) give the closing line."""
    if not arguments:
        print(usage.strip(), file=sys.stderr)
        return 2
    root = os.path.abspath(arguments[0])
    pages = [os.path.abspath(page) for page in arguments[1:]] or default_pages(root)
    findings = findings_for(root)
    found = 0
    for page in pages:
        for number, what in findings(page):
            print(f"{os.path.relpath(page, root)}:{number}: {what}")
            found += 1
    if found:
        print(failed(found))
        return 1
    print(passed(", ".join(os.path.relpath(page, root) for page in pages)))
    return 0
