#!/usr/bin/env python3
"""The learning and games tours on a phone and a tablet screen, a dump where
each takes a screenshot: no letter or mark picture may be drawn magnified more
than 1.25 times (screen pixels per picture pixel), since the engine draws an
enlarged picture from its denser variant.

  density_test.py APP RESOURCES TOUR...
"""
import json
import os
import subprocess
import sys
import tempfile

SCREENS = ["2340x1080", "2048x1536"]
PICTURES = ("gameplay/hijaiyah/", "belajar/harakat/", "gameplay/harakat/")
LIMIT = 1.25


def magnified(node, scale, shown=True, found=None):
    """(picture, magnification) of every visible letter or mark picture."""
    found = [] if found is None else found
    shown = shown and node["visible"] and node["opacity"] > 0
    w = node["size"][0]
    mark_or_letter = node["picture"].startswith(PICTURES) and not node["picture"].endswith("/line.png")
    if shown and mark_or_letter and w > 0 and node["box"][2] > 0:
        found.append((node["picture"], node["box"][2] / w * scale / node["density"]))
    for child in node["children"]:
        magnified(child, scale, shown, found)
    return found


def main():
    app, resources, tours = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3:]
    failures, worst, seen = [], 0.0, 0
    for screen in SCREENS:
        width = int(screen.split("x")[0])
        for tour in tours:
            with tempfile.TemporaryDirectory() as work:
                with open(tour, encoding="utf-8") as f:
                    script = "".join("dump %s.json\n" % line.split()[1][:-4] if line.startswith("shot ") else line
                                     for line in f)
                r = subprocess.run([app, "--headless", "--window-size", screen, "--seed", "7", "--resources",
                                    resources, "--data-dir", os.path.join(work, "data"), "--script", "-"],
                                   input=script, cwd=work, text=True, capture_output=True, timeout=600)
                if r.returncode != 0:
                    sys.exit("%s at %s failed (%d):\n%s" % (tour, screen, r.returncode, r.stderr[-1500:]))
                for name in sorted(n for n in os.listdir(work) if n.endswith(".json")):
                    with open(os.path.join(work, name), encoding="utf-8") as f:
                        root = json.load(f)
                    scale = width / root["box"][2]
                    for picture, m in magnified(root, scale):
                        seen += 1
                        worst = max(worst, m)
                        if m > LIMIT:
                            failures.append("%s %s: %s drawn %.2f times" % (screen, name, picture, m))
    print("%d letter and mark pictures looked at, the most magnified %.2f times" % (seen, worst))
    if not seen:
        sys.exit("no letter or mark picture in the dumps")
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
