"""Helpers shared by the stages: running tools, reading tables."""
import csv
import os
import subprocess


class ToolError(RuntimeError):
    pass


def run(cmd, what, stdin=None, timeout=120):
    """Runs a tool; a non-zero exit becomes a ToolError naming what was being made."""
    try:
        r = subprocess.run(cmd, input=stdin, capture_output=True, timeout=timeout)
    except FileNotFoundError:
        raise ToolError("%s: tool not found: %s (run scripts/install-deps)" % (what, cmd[0]))
    except subprocess.TimeoutExpired:
        raise ToolError("%s: %s timed out" % (what, cmd[0]))
    if r.returncode != 0:
        err = r.stderr.decode("utf-8", "replace").strip()
        raise ToolError("%s: %s exited with %d: %s" % (what, os.path.basename(cmd[0]), r.returncode, err[-800:]))
    return r.stdout


def read_table(path):
    """A tab-separated table with a header row; lines starting with # are comments."""
    with open(path, encoding="utf-8") as f:
        lines = [ln for ln in f if ln.strip() and not ln.startswith("#")]
    rows = list(csv.DictReader(lines, delimiter="\t", quoting=csv.QUOTE_NONE))
    for i, row in enumerate(rows, 2):
        if None in row or any(v is None for v in row.values()):
            raise ValueError("%s: row %d has the wrong number of columns" % (path, i))
    return rows


def expand(pattern):
    """'a/{1..3}.png' -> ['a/1.png', 'a/2.png', 'a/3.png']; '{x,y}' lists too."""
    start = pattern.find("{")
    if start < 0:
        return [pattern]
    end = pattern.index("}", start)
    inner = pattern[start + 1:end]
    if ".." in inner:
        lo, hi = inner.split("..")
        items = [str(i) for i in range(int(lo), int(hi) + 1)]
    else:
        items = inner.split(",")
    out = []
    for it in items:
        out += expand(pattern[:start] + it + pattern[end + 1:])
    return out
