"""Writes the small made-up trees the checks' own tests run on."""

import os
import shutil


def write_tree(root, files):
    """ROOT afresh, holding FILES: a name under ROOT for each text."""
    shutil.rmtree(root, ignore_errors=True)
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
