#!/usr/bin/python3
"""Every letter picture, shown with every mark at the places the learning
scenes put them, must carry fathah, dummah and the tanwin above its ink and
kasrah and kasratain below it, without touching it.

  test_mark_positions.py RESOURCE_DIR [--save DIR]   (--save writes each composite as a PNG)

A composite is made like the scenes make it: each sprite is centred on its
position at its scale, and each picture's ink (alpha >= 128) is drawn into a
common grid of parent-space cells. The test then looks where the mark's cells
lie against the letter's.
"""
import os
import sys
import unittest

from PIL import Image

ROOT = None
SAVE = None

# Grid offsets (dx, dy) of the box mode, per letter: fathah, kasrah, dummah.
GRID = [((0, 12), (0, 5), (0, 15)), ((0, 0), (0, 10), (0, -7)), ((0, 0), (0, -3), (0, -3)),
        ((0, 5), (0, -3), (0, 8)), ((0, 0), (0, 18), (0, 0)), ((0, 0), (0, 18), (0, 0)),
        ((0, 12), (0, 18), (0, 15)), ((0, 0), (0, -5), (-10, -3)), ((0, 7), (0, -5), (-10, 5)),
        ((0, -5), (0, 3), (0, -5)), ((0, 4), (0, 3), (0, 4)), ((0, -12), (15, -5), (0, -12)),
        ((-7, 0), (15, -5), (-7, 0)), ((0, -10), (20, -8), (15, -10)), ((0, 0), (25, -13), (12, 3)),
        ((0, 12), (0, -3), (0, 12)), ((0, 12), (0, -3), (0, 12)), ((-10, 0), (0, 25), (-10, 0)),
        ((-10, 12), (0, 25), (-10, 15)), ((0, 0), (15, 0), (0, 0)), ((0, 5), (0, 0), (0, 5)),
        ((-13, 3), (0, -5), (-13, 3)), ((0, 12), (0, 0), (-5, 12)), ((0, -9), (0, 17), (-7, -9)),
        ((0, -7), (0, 0), (-7, -7)), ((0, -17), (0, 10), (0, -15)), ((0, -7), (0, -3), (0, -7)),
        ((0, -5), (7, 7), (7, -7))]
# The tanwin grid differs in two dummah offsets.
GRID_TANWIN_DUMMAH = {0: (0, 18), 18: (-16, 15)}


class Sprite:
    def __init__(self, path, x, y, scale):
        self.path = path
        self.w, self.h, self.alpha = load(path)
        self.x, self.y, self.scale = x, y, scale


_cache = {}


def load(path):
    """(width, height, alpha bytes row by row) of a picture."""
    if path not in _cache:
        with Image.open(path) as img:
            alpha = img.convert("RGBA").getchannel("A")
        _cache[path] = alpha.width, alpha.height, alpha.tobytes()
    return _cache[path]


def size(path):
    with Image.open(path) as img:
        return img.size


def draw(sprite, cells_per_unit):
    """Cells (col, row; rows grow downwards) covered by the sprite's ink."""
    cells = set()
    k = sprite.scale * cells_per_unit
    left = sprite.x * cells_per_unit - sprite.w * k / 2
    top = -sprite.y * cells_per_unit - sprite.h * k / 2
    for j in range(sprite.h):
        row = sprite.alpha[j * sprite.w:(j + 1) * sprite.w]
        r0, r1 = int(top + j * k), int(top + (j + 1) * k - 1e-9)
        for i, a in enumerate(row):
            if a >= 128:
                c0, c1 = int(left + i * k), int(left + (i + 1) * k - 1e-9)
                for r in range(r0, r1 + 1):
                    for c in range(c0, c1 + 1):
                        cells.add((c, r))
    return cells


def shrunk(path, scale, sub=4):
    """Cells whose average alpha is at least half when the picture is drawn at
    scale, the way a filtered texture shows it (sub x sub samples a cell)."""
    w, h, alpha = load(path)
    cells = set()
    for r in range(int(h * scale)):
        for c in range(int(w * scale)):
            total = 0
            for j in range(sub):
                y = min(h - 1, int((r + (j + 0.5) / sub) / scale))
                for i in range(sub):
                    total += alpha[y * w + min(w - 1, int((c + (i + 0.5) / sub) / scale))]
            if total >= 128 * sub * sub:
                cells.add((c, r))
    return cells


def components(cells):
    """The 8-connected groups of cells."""
    left, groups = set(cells), []
    while left:
        todo, group = [left.pop()], set()
        while todo:
            c, r = todo.pop()
            group.add((c, r))
            for n in ((c + i, r + j) for i in (-1, 0, 1) for j in (-1, 0, 1)):
                if n in left:
                    left.remove(n)
                    todo.append(n)
        groups.append(group)
    return groups


def save(name, letter, mark):
    allc = letter | mark
    c0 = min(c for c, _ in allc) - 4
    r0 = min(r for _, r in allc) - 4
    w = max(c for c, _ in allc) - c0 + 5
    h = max(r for _, r in allc) - r0 + 5
    px = bytearray(b"\xff\xff\xff\xff" * (w * h))
    for cells, colour in ((letter, b"\x3b\x2f\x55\xff"), (mark, b"\xe5\x45\x5a\xff")):
        for c, r in cells:
            at = 4 * ((r - r0) * w + (c - c0))
            px[at:at + 4] = colour
    Image.frombytes("RGBA", (w, h), bytes(px)).save(os.path.join(SAVE, name + ".png"))


# The list mode's syllable buttons (frame coordinates), its hop and labels.
LIST_BUTTON_Y = 289
LIST_HOP = 25
LABEL_Y = 44
# Card pictures: the face starts this far inside the picture's top edge.
FACE_INSET_TOP = 16
# The zoomed card puts a mark's near edge this far inside the letter box's edge.
CARD_INK_INSET = 20
# A mark this close to its letter's ink (points) reads as the letter's own, and
# one that close never seems to touch it.
MAX_GAP = 16
MIN_GAP = 3
# Half the height of a card label's line (size 50 and 60 text), above its centre.
LABEL_HALF = {50: 28, 60: 34}


def in_letter_box(lw, lh, below):
    """The place the scenes give a mark inside a letter picture's own box."""
    return lw / 2, 10 if below else lh - 10


def placements():
    """(name, letter sprite, mark sprite, place 'above'/'below', cells per unit, layout) of every scene layout."""
    root = ROOT
    cw, ch = size(os.path.join(root, "belajar/box1.png"))
    out = []
    for n in range(1, 29):
        letter_png = os.path.join(root, "gameplay/hijaiyah/%d.png" % n)
        lw, lh = size(letter_png)
        for suffix in ("a", "b"):
            for k in range(3):
                mark_png = os.path.join(root, "belajar/harakat/%d%s.png" % (k + 1, suffix))
                below = k == 1
                place = "below" if below else "above"
                tag = "%d-%d%s" % (n, k + 1, suffix)
                # List mode: the letter button at scale 2 in the frame, its mark a child at 0.6.
                bx, by = in_letter_box(lw, lh, below)
                out.append(("list-" + tag, Sprite(letter_png, 0, LIST_BUTTON_Y, 2.0),
                            Sprite(mark_png, 2 * (bx - lw / 2), LIST_BUTTON_Y + 2 * (by - lh / 2), 1.2),
                            place, 1.0, "list"))
                # Box mode grid: letter and mark are children of the panel.
                dx, dy = GRID[n - 1][k]
                if suffix == "b" and k == 2 and (n - 1) in GRID_TANWIN_DUMMAH:
                    dx, dy = GRID_TANWIN_DUMMAH[n - 1]
                my = -45 - dy if below else 45 + dy
                out.append(("grid-" + tag, Sprite(letter_png, 0, 0, 0.8),
                            Sprite(mark_png, dx, my, 0.7 if k == 2 else 0.8), place, 1 / 0.8, "grid"))
                # Box mode card: the letter rises for the kasrah; the mark sits
                # against the letter's box as in the list mode.
                ly = ch / 2 + (70 if below else 20)
                mh = size(mark_png)[1]
                edge = (lh / 2 - CARD_INK_INSET) * 1.85 + mh * 1.85 / 2
                out.append(("card-" + tag, Sprite(letter_png, cw / 2, ly, 1.85),
                            Sprite(mark_png, cw / 2, ly - edge if below else ly + edge, 1.85), place, 1.0, "card"))
    return out


def rows(cells):
    return min(r for _, r in cells), max(r for _, r in cells)


def holes(cells):
    """The groups of empty cells that the ink closes in on every side."""
    c0, c1 = min(c for c, _ in cells) - 1, max(c for c, _ in cells) + 1
    r0, r1 = min(r for _, r in cells) - 1, max(r for _, r in cells) + 1
    outside, todo = set(), [(c0, r0)]
    while todo:
        c, r = todo.pop()
        if (c, r) in outside or (c, r) in cells or not (c0 <= c <= c1 and r0 <= r <= r1):
            continue
        outside.add((c, r))
        todo += [(c + 1, r), (c - 1, r), (c, r + 1), (c, r - 1)]
    empty = {(c, r) for c in range(c0, c1 + 1) for r in range(r0, r1 + 1)} - cells - outside
    return components(empty)


class MarkPositions(unittest.TestCase):
    def test_marks_sit_above_or_below_the_letter(self):
        failures = []
        for name, letter, mark, place, cpu, _ in placements():
            lc, mc = draw(letter, cpu), draw(mark, cpu)
            self.assertTrue(lc and mc, "%s: empty picture" % name)
            if SAVE:
                save(name, lc, mc)
            l_top, l_bottom = min(r for _, r in lc), max(r for _, r in lc)
            l_left, l_right = min(c for c, _ in lc), max(c for c, _ in lc)
            m_top, m_bottom = min(r for _, r in mc), max(r for _, r in mc)
            m_mid = (min(c for c, _ in mc) + max(c for c, _ in mc)) / 2
            problems = []
            if place == "above" and not m_bottom < l_top - 1:
                problems.append("mark reaches down to row %d, letter top is row %d" % (m_bottom, l_top))
            if place == "below" and not m_top > l_bottom + 1:
                problems.append("mark reaches up to row %d, letter bottom is row %d" % (m_top, l_bottom))
            if not l_left <= m_mid <= l_right:
                problems.append("mark centre column %.1f is beside the letter (%d..%d)" % (m_mid, l_left, l_right))
            if problems:
                failures.append("%s (%s): %s" % (name, place, "; ".join(problems)))
        self.assertFalse(failures, "\n" + "\n".join(failures))

    def test_list_and_card_marks_are_close_to_their_letter(self):
        # Cells are points here (rows grow downwards); a mark far from its
        # letter reads as a stray stroke, or lands on the label below.
        failures = []
        for name, letter, mark, place, cpu, layout in placements():
            if layout == "grid":
                continue
            (l_top, l_bottom), (m_top, m_bottom) = rows(draw(letter, cpu)), rows(draw(mark, cpu))
            gap = l_top - m_bottom - 1 if place == "above" else m_top - l_bottom - 1
            if not MIN_GAP <= gap <= MAX_GAP:
                failures.append("%s: %d points between mark and letter" % (name, gap))
        self.assertFalse(failures, "\n" + "\n".join(failures))

    def test_marks_stay_on_the_card_face(self):
        # List mode: the frame's face top through the whole hop, and the kasrah
        # above the Latin label. Card: inside the face and above its label.
        fw, fh = size(os.path.join(ROOT, "belajar/box2.png"))
        cw, ch = size(os.path.join(ROOT, "belajar/box1.png"))
        failures = []
        for name, letter, mark, place, cpu, layout in placements():
            if layout == "grid":
                continue
            height, hop, label = (fh, LIST_HOP, LABEL_Y + LABEL_HALF[60]) if layout == "list" else \
                (ch, 0, LABEL_Y + LABEL_HALF[50])
            m_top, m_bottom = rows(draw(mark, cpu))
            # Rows are negated y: the highest point in parent units is -m_top.
            highest, lowest = -m_top + hop, -m_bottom
            if highest > height - FACE_INSET_TOP:
                failures.append("%s: mark reaches %d, the face ends at %d" % (name, highest, height - FACE_INSET_TOP))
            if lowest < label:
                failures.append("%s: mark comes down to %d, onto the label (%d)" % (name, lowest, label))
        self.assertFalse(failures, "\n" + "\n".join(failures))

    def test_list_marks_are_as_close_below_as_above(self):
        # Fathah and kasrah sit at fixed distances inside the letter box; a
        # letter set high or low in its box leaves one of them far from its ink.
        failures = []
        for n in range(1, 29):
            letter_png = os.path.join(ROOT, "gameplay/hijaiyah/%d.png" % n)
            lw, lh = size(letter_png)
            lc = draw(Sprite(letter_png, lw / 2, lh / 2, 1.0), 1.0)
            above = draw(Sprite(os.path.join(ROOT, "belajar/harakat/1a.png"), lw / 2, lh - 10, 0.6), 1.0)
            below = draw(Sprite(os.path.join(ROOT, "belajar/harakat/2a.png"), lw / 2, 10, 0.6), 1.0)
            gap_above = min(r for _, r in lc) - max(r for _, r in above)
            gap_below = min(r for _, r in below) - max(r for _, r in lc)
            if abs(gap_above - gap_below) > 4:
                failures.append("letter %d: fathah %d px above, kasrah %d px below" % (n, gap_above, gap_below))
        self.assertFalse(failures, "\n" + "\n".join(failures))

    def test_doubled_marks_show_two_strokes(self):
        # At the smallest scale a scene shows them, fathatain and kasratain must
        # still be two separate strokes, or they read as fathah and kasrah.
        for rel, scale in (("belajar/harakat/1b.png", 0.8), ("belajar/harakat/2b.png", 0.8),
                           ("gameplay/harakat/2.png", 1.0)):
            self.assertEqual(len(components(shrunk(os.path.join(ROOT, rel), scale))), 2, rel)

    def test_dummah_loops_stay_open(self):
        # A dummah whose loop fills in reads as a blot: one open counter, at
        # every scale the scenes show it (list 1.2, grid 0.7, card 1.85, the
        # drag game's tiles 1.6, the games' bubbles 1.0). The dummatain is one
        # dummah with a curl, as the font writes it: its curl must neither
        # close a second counter nor be a second dummah (that read as "99").
        for rel, loops, scales in (("belajar/harakat/3a.png", 1, (0.7, 1.2, 1.6, 1.85)),
                                   ("belajar/harakat/3b.png", 1, (0.7, 1.2, 1.6, 1.85)),
                                   ("gameplay/harakat/3.png", 1, (1.0,)),
                                   ("gameplay/harakat/4.png", 1, (1.0,))):
            for scale in scales:
                self.assertEqual(len(holes(shrunk(os.path.join(ROOT, rel), scale))), loops, "%s at %g" % (rel, scale))

    def test_the_checks_see_faults(self):
        # A fathah put on the letter's centre must not pass as "above", a
        # filled ring has no hole and a ring has one.
        letter = Sprite(os.path.join(ROOT, "gameplay/hijaiyah/2.png"), 0, 0, 1.0)
        mark = Sprite(os.path.join(ROOT, "belajar/harakat/1a.png"), 0, 0, 1.0)
        lc, mc = draw(letter, 1.0), draw(mark, 1.0)
        self.assertFalse(max(r for _, r in mc) < min(r for _, r in lc) - 1)
        disc = {(c, r) for c in range(7) for r in range(7) if (c - 3) ** 2 + (r - 3) ** 2 <= 10}
        self.assertEqual(len(holes(disc)), 0)
        self.assertEqual(len(holes(disc - {(3, 3), (3, 2)})), 1)


if __name__ == "__main__":
    args = sys.argv[1:]
    if "--save" in args:
        i = args.index("--save")
        SAVE = args[i + 1]
        os.makedirs(SAVE, exist_ok=True)
        del args[i:i + 2]
    if not args:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    ROOT = args[0]
    unittest.main(argv=[sys.argv[0], "-v"])
