#!/usr/bin/python3
"""check_tree.py RESOURCE_DIR: the build's own tree check, run on its own:
every required file is there, decodes and fits its time limit, and the tree
keeps to its size budgets (printed)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, "..", "..", "assets")
sys.path.insert(0, os.path.join(SRC, "tools"))
import lmcheck  # noqa: E402


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = argv[1]
    for group, budget, used in lmcheck.group_sizes(root, SRC):
        print("size %-6s %6.2f MB of %5.1f MB" % (group, used / lmcheck.MB, budget / lmcheck.MB))
    problems = lmcheck.check_tree(root, SRC)
    for p in problems:
        print("FAIL " + p)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
