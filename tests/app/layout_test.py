#!/usr/bin/env python3
"""The learning tour and the games (the mark games tour, the games tour and
the three played games) on a 5:3, a wide and a 4:3 screen, with the runner's
real SDL_ttf text sizes, looked at through scene dumps:

- every label, with a margin around its box, lies on the opaque part of the
  picture it belongs to (rounded ends count by their shape): the nearest
  ancestor that shows a picture, else the picture it is drawn on (the last one
  drawn before it under its centre, a full-screen background aside);
- no panel ("panel*.png") overlaps a top box of the games ("box-top.png").

Pictures count by their opaque part (alpha of at least one half), not by their
transparent margins and soft shadows.

  layout_test.py APP RESOURCES
"""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import play_games  # noqa: E402
from tour_dumps import tour_dumps  # noqa: E402

SCREENS = ["1280x768", "2340x1080", "2048x1536"]
# Tours that tap by name and picture only run on every screen; the games tour taps design points.
TOURS = [("learn_tour.txt", SCREENS), ("mark_games_tour.txt", SCREENS), ("games_tour.script", SCREENS[:1])]
GAMES = ["drag", "fish", "wheel"]
# Room a label keeps from the edge of its picture's opaque part, in points (the outline included); a
# label's box holds the font's ascent and descent, so it needs less room above and below.
SIDE_MARGIN = 8
END_MARGIN = 4
TOP_BOX = "gameplay/box-top.png"
# Pictures whose labels must have been measured on every screen, lest the check pass by seeing nothing.
MUST_SEE = ["gameplay/panelSoal.png", TOP_BOX, "stage/panel_bermain.png", "gameplay/panel2.png"]


class Pictures:
    """The opaque part of the resource tree's pictures: a mask and its bounds."""

    def __init__(self, resources):
        self.resources = resources
        self.cache = {}

    def mask(self, path):
        """(size, pixel access of the 0/255 mask, bounding box or None)."""
        if path not in self.cache:
            with Image.open(os.path.join(self.resources, path)) as im:
                alpha = im.convert("RGBA").getchannel("A").point(lambda a: 255 if a >= 128 else 0)
            self.cache[path] = (alpha.size, alpha.load(), alpha.getbbox())
        return self.cache[path]


def rect(node):
    x, y, w, h = node["box"]
    return x, y, x + w, y + h


def to_picture(node, size, x, y):
    """Pixel of the node's picture under the world point (x, y); rows run top-down."""
    x0, y0, x1, y1 = rect(node)
    fx, fy = (x - x0) / (x1 - x0), (y - y0) / (y1 - y0)
    if node["scaleX"] < 0:
        fx = 1 - fx
    if node["scaleY"] < 0:
        fy = 1 - fy
    return int(fx * size[0]), int((1 - fy) * size[1])


def opaque_rect(node, pictures):
    """World rectangle around the node's opaque part, or None when it has none."""
    size, _, box = pictures.mask(node["picture"])
    if box is None:
        return None
    x0, y0, x1, y1 = rect(node)
    w, h = x1 - x0, y1 - y0
    fx0, fx1 = box[0] / size[0], box[2] / size[0]
    fy0, fy1 = 1 - box[3] / size[1], 1 - box[1] / size[1]
    if node["scaleX"] < 0:
        fx0, fx1 = 1 - fx1, 1 - fx0
    if node["scaleY"] < 0:
        fy0, fy1 = 1 - fy1, 1 - fy0
    return x0 + fx0 * w, y0 + fy0 * h, x0 + fx1 * w, y0 + fy1 * h


def sides_outside(node, pictures, r):
    """Sides of the world rectangle r that leave the node's opaque part, sampled every 2 points
    (a rounded end takes less than its bounding box)."""
    size, pixels, _ = pictures.mask(node["picture"])

    def opaque(x, y):
        px, py = to_picture(node, size, x, y)
        return 0 <= px < size[0] and 0 <= py < size[1] and pixels[px, py] > 0

    def along(ax, ay, bx, by):
        n = max(1, int(max(abs(bx - ax), abs(by - ay)) / 2))
        return all(opaque(ax + (bx - ax) * i / n, ay + (by - ay) * i / n) for i in range(n + 1))

    x0, y0, x1, y1 = r
    edges = {"left": (x0, y0, x0, y1), "right": (x1, y0, x1, y1), "bottom": (x0, y0, x1, y0), "top": (x0, y1, x1, y1)}
    return [side for side, e in sorted(edges.items()) if not along(*e)]


def shown_nodes(tree):
    """(node, nearest pictured ancestor or None) of the nodes drawn, in drawing order; turned
    subtrees are left out, since their boxes are not their shapes."""
    def walk(node, holder, turned):
        if not node["visible"] or node["opacity"] == 0:
            return
        turned = turned or abs(node["rotation"]) > 0.01
        # A node of no size (a plain holder of others) shows nothing itself, but its children do.
        sized = node["box"][2] > 0 and node["box"][3] > 0
        if not turned and sized:
            yield node, holder
        if sized and node["picture"] and node["kind"] != "Label":
            holder = node
        for child in node["children"]:
            yield from walk(child, holder, turned)
    yield from walk(tree, None, False)


def covers_screen(node, screen):
    x0, y0, x1, y1 = rect(node)
    return x0 <= screen[0] + 1 and y0 <= screen[1] + 1 and x1 >= screen[2] - 1 and y1 >= screen[3] - 1


def inside(point, r):
    return r[0] <= point[0] <= r[2] and r[1] <= point[1] <= r[3]


def check_tree(tree, pictures, looked_on=None):
    """Faults of one dump, as lines; the pictures whose labels were measured go into looked_on."""
    screen = rect(tree)
    faults = []
    looked_on = set() if looked_on is None else looked_on
    drawn = []  # pictured nodes so far, with their opaque rectangles
    boxes, panels = [], []
    for node, holder in shown_nodes(tree):
        if node["kind"] == "Label":
            if not node["text"].strip():
                continue
            label = rect(node)
            if holder is not None:
                plate, where = holder, opaque_rect(holder, pictures)
            else:
                centre = ((label[0] + label[2]) / 2, (label[1] + label[3]) / 2)
                under = [(n, r) for n, r in drawn if r and inside(centre, r) and not covers_screen(n, screen)]
                if not under:
                    continue
                plate, where = under[-1]
            if where is None:
                continue
            looked_on.add(plate["picture"])
            grown = (label[0] - SIDE_MARGIN, label[1] - END_MARGIN, label[2] + SIDE_MARGIN, label[3] + END_MARGIN)
            sides = sides_outside(plate, pictures, grown)
            if sides:
                faults.append("label %r (%.0f x %.0f) with its margins leaves %s (opaque %.0f x %.0f) at the %s" % (
                    node["text"], label[2] - label[0], label[3] - label[1], plate["picture"],
                    where[2] - where[0], where[3] - where[1], ", ".join(sides)))
        elif node["picture"]:
            r = opaque_rect(node, pictures)
            drawn.append((node, r))
            if r is None:
                continue
            if node["picture"] == TOP_BOX:
                boxes.append(r)
            elif os.path.basename(node["picture"]).startswith("panel") and (
                    holder is None or holder["picture"] != TOP_BOX):
                panels.append((node, r))
    for node, p in panels:
        for b in boxes:
            dx, dy = min(p[2], b[2]) - max(p[0], b[0]), min(p[3], b[3]) - max(p[1], b[1])
            if dx > 0 and dy > 0:
                faults.append("%s covers %.0f x %.0f points of a top box" % (node["picture"], dx, dy))
    return faults


def game_dumps(app, resources, game, screen):
    """(name, tree) of each state met while a child plays the game on that screen."""
    seen = []
    play_games.play(app, resources, game, size=screen, on_state=lambda name, tree: seen.append((name, tree)))
    return seen


def main():
    args = sys.argv[1:]
    app, resources = os.path.abspath(args[0]), os.path.abspath(args[1])
    pictures = Pictures(resources)
    faults, looked, seen = [], 0, {screen: set() for screen in SCREENS}
    runs = [(tour_dumps, os.path.join(HERE, "scripts", tour), screen) for tour, screens in TOURS for screen in screens]
    runs += [(game_dumps, game, screen) for game in GAMES for screen in SCREENS]
    for source, what, screen in runs:
        for name, tree in source(app, resources, what, screen):
            looked += 1
            faults += ["%s %s: %s" % (screen, name, f) for f in check_tree(tree, pictures, seen[screen])]
    print("%d screens looked at, %d faults" % (looked, len(faults)))
    faults += ["%s: no label on %s was measured" % (screen, picture)
               for screen in SCREENS for picture in MUST_SEE if picture not in seen[screen]]
    if faults:
        sys.exit("\n".join(faults))


if __name__ == "__main__":
    main()
