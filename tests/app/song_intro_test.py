#!/usr/bin/env python3
"""The song's title card against the intro's two children on a 5:3, a wide and a
4:3 screen: from the song's start until the card has faded, the title and the
credit line never meet a child (pictures counted by their opaque part, each
child's pieces as drawn, frame by frame every quarter second).

  song_intro_test.py APP RESOURCES
"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from layout_test import Pictures, SCREENS  # noqa: E402

CARD = ["lagu/zarirur/zarirur_judul.png", "lagu/zarirur/zarirur_ciptaan.png"]
CHILD = "lagu/zarirur/anak/"
STEP, UNTIL = 0.25, 6.0  # the card is gone at 5.5 s
ROOM = 8  # points kept between the card and a child


def opaque_box(node, pictures):
    """The node's box cut to its picture's opaque part; an unrotated node only (a turned
    arm keeps its whole box)."""
    x, y, w, h = node["box"]
    if node.get("rotation") or not node.get("picture"):
        return x, y, x + w, y + h
    (pw, ph), _, bbox = pictures.mask(node["picture"])
    if not bbox:
        return None
    sx, sy = w / pw, h / ph
    # Dump boxes grow upwards, picture rows downwards.
    return x + bbox[0] * sx, y + (ph - bbox[3]) * sy, x + bbox[2] * sx, y + (ph - bbox[1]) * sy


def nodes(tree):
    yield tree
    for c in tree.get("children", []):
        yield from nodes(c)


def meet(a, b, room):
    return a[0] < b[2] + room and b[0] < a[2] + room and a[1] < b[3] + room and b[1] < a[3] + room


def run(app, resources, screen, work):
    steps = int(UNTIL / STEP)
    lines = ["wait 9.5", "tap-name b_lagu 2", "expect-scene Zarirur"]
    for k in range(steps):
        lines += ["wait %g" % STEP, "dump %s" % os.path.join(work, "d%02d.json" % k)]
    lines.append("quit")
    script = os.path.join(work, "intro.txt")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run([app, "--headless", "--resources", resources, "--window-size", screen, "--data-dir",
                    os.path.join(work, "data"), "--script", script], check=True, capture_output=True, timeout=300)
    for k in range(steps):
        with open(os.path.join(work, "d%02d.json" % k)) as f:
            yield (k + 1) * STEP, json.load(f)


def main(app, resources):
    pictures = Pictures(resources)
    problems, seen = [], 0
    for screen in SCREENS:
        with tempfile.TemporaryDirectory(prefix="lmintro") as work:
            for t, tree in run(app, resources, screen, work):
                all_nodes = list(nodes(tree))
                card = [n for n in all_nodes if n.get("picture") in CARD and n.get("visible", True)
                        and n.get("opacity", 255) > 0 and n["box"][2] > 0]
                kids = [n for n in all_nodes if n.get("picture", "").startswith(CHILD) and n.get("visible", True)]
                if card and kids:
                    seen += 1
                for c in card:
                    cb = opaque_box(c, pictures)
                    for k in kids:
                        kb = opaque_box(k, pictures)
                        if cb and kb and meet(cb, kb, ROOM):
                            problems.append("%s at %.2f s: %s meets %s" % (screen, t, c["picture"], k["picture"]))
    if not seen:
        problems.append("the title card and the children were never seen together")
    for p in problems:
        print(p)
    print("%d screens, %d frames with the card: %d problems" % (len(SCREENS), seen, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
