#!/usr/bin/env python3
"""Fails when the source folder src/ itself is on the include path of one of
the game's libraries or programs: there every layer could include every other.
A layer's path holds links to its own folder and to those beneath it.

    include_paths_test.py SRC NAME=DIR|DIR|...
"""
import os
import sys


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    src = os.path.realpath(argv[0])
    open_to_all = []
    for entry in argv[1:]:
        name, _, dirs = entry.partition("=")
        if any(d and os.path.realpath(d) == src for d in dirs.split("|")):
            open_to_all.append(name)
    for name in open_to_all:
        print(f"{name}: src/ is on its include path; let zelm_layer or zelm_include_own give it its folder")
    print(f"{len(argv) - 1} libraries and programs, {len(open_to_all)} with src/ on their include path")
    return 1 if open_to_all else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
