#!/usr/bin/env python3
"""Rewrites a dependency file that a compiler wrote inside the build root
(scripts/in-build-root) for the build tool outside it. Inside, the root's
own headers have paths such as /usr/include/c++/10/cstdint, which outside
are missing or other files (this machine's /usr/include); the same files
are ROOT/usr/include/... from outside. Paths under the folders mounted
into the root (the checkout, /tmp) mean the same on both sides and stay as
they are, and so do relative ones.

usage: build_root_depfile.py ROOT DEPFILE MOUNTED...
"""
import os
import re
import sys
import tempfile

# One path of a make-style dependency file: escaped characters ("\ " in a
# name) belong to it; blanks, the line continuations and ":" between the
# target and its inputs do not.
PATH = re.compile(r"(?:\\.|[^\s\\])+")


def escaped(path):
    """A path as GCC writes it into a dependency file."""
    return path.replace("$", "$$").replace("#", "\\#").replace(" ", "\\ ")


def seen_from_outside(text, root, mounted):
    root_prefix = escaped(root.rstrip("/"))
    same_outside = tuple(escaped(folder.rstrip("/") + "/") for folder in mounted)

    def outside(match):
        path = match.group(0)
        if path.startswith("/") and not path.startswith(same_outside):
            return root_prefix + path
        return path

    return PATH.sub(outside, text)


def main():
    root, depfile, *mounted = sys.argv[1:]
    with open(depfile) as f:
        text = f.read()
    # Replaced, not rewritten in place: the file may belong to the root user
    # that wrote it, the folder belongs to the build.
    handle, temporary = tempfile.mkstemp(dir=os.path.dirname(os.path.abspath(depfile)), suffix=".part")
    with os.fdopen(handle, "w") as f:
        f.write(seen_from_outside(text, root, mounted))
    os.replace(temporary, depfile)


if __name__ == "__main__":
    main()
