#!/usr/bin/env python3
"""The learning and games tours on a phone and a tablet screen, a dump where
each takes a screenshot: no letter or mark picture may be drawn magnified more
than 1.25 times (screen pixels per picture pixel), since the engine draws an
enlarged picture from its denser variant.

  density_test.py APP RESOURCES TOUR...
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tour_dumps import tour_dumps  # noqa: E402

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
            for name, root in tour_dumps(app, resources, tour, screen):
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
