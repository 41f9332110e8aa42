#!/usr/bin/python3
"""Every letter picture, shown with every mark at the places the learning
scenes put them, must carry fathah, dummah and the tanwin above its ink and
kasrah and kasratain below it, without touching it, nearer its own letter
than any other of the box grid; marks are drawn about as heavy as the
letters, and the letters are even in size with their counters open.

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


# The list mode's syllable buttons (frame coordinates), their scale and their
# marks' scale inside them, its hop and labels.
LIST_BUTTON_Y = 275
LIST_SCALE = 2.0
LIST_MARK_SCALE = 0.9
LIST_HOP = 25
LABEL_Y = 44
# The box mode's panel, the places of its 28 letters (Arabic order: alif top
# right, rows right to left) and their scale; its marks' scales.
PANEL = (1190, 556)
GRID_SCALE = 0.8
GRID_MARK_SCALE = (0.8, 0.8, 0.8)


def grid_place(n):
    """Panel coordinates of letter n in the box grid."""
    j = n - 1
    return PANEL[0] - 115 - 160 * (j % 7), PANEL[1] - 110 - 115 * (j // 7)
# Card pictures: the face starts this far inside the picture's top edge.
FACE_INSET_TOP = 16
# The zoomed card puts a mark's near edge this far inside the letter box's edge.
CARD_INK_INSET = 22
# A mark this close to its letter's ink (points) reads as the letter's own, and
# one that close never seems to touch it.
MAX_GAP = 16
MIN_GAP = 3
# Half the height of a card label's line (size 50 and 60 text), above its centre.
LABEL_HALF = {50: 28, 60: 34}


def beside(lh, scale, mh, below):
    """How far from a letter's centre the scenes put a mark's centre: the
    mark's near edge CARD_INK_INSET inside the edge of the letter's box (lh
    high, drawn at scale), the mark mh points high as drawn."""
    edge = (lh / 2 - CARD_INK_INSET) * scale + mh / 2
    return -edge if below else edge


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
                mh = size(mark_png)[1]
                # List mode: the letter button in the frame, its mark a child of it.
                dy = LIST_SCALE * beside(lh, 1.0, mh * LIST_MARK_SCALE, below)
                out.append(("list-" + tag, Sprite(letter_png, 0, LIST_BUTTON_Y, LIST_SCALE),
                            Sprite(mark_png, 0, LIST_BUTTON_Y + dy, LIST_SCALE * LIST_MARK_SCALE),
                            place, 1.0, "list"))
                # Box mode grid: letter and mark are children of the panel.
                gx, gy = grid_place(n)
                ms = GRID_MARK_SCALE[k]
                out.append(("grid-" + tag, Sprite(letter_png, gx, gy, GRID_SCALE),
                            Sprite(mark_png, gx, gy + beside(lh, GRID_SCALE, mh * ms, below), ms),
                            place, 1 / GRID_SCALE, "grid"))
                # Box mode card: the letter rises for the kasrah; the mark sits
                # against the letter's box as in the list mode.
                ly = ch / 2 + (70 if below else 20)
                out.append(("card-" + tag, Sprite(letter_png, cw / 2, ly, 1.85),
                            Sprite(mark_png, cw / 2, ly + beside(lh, 1.85, mh * 1.85, below), 1.85), place, 1.0,
                            "card"))
    return out


def distance(a, b, bound=None):
    """The least distance between the centres of two sets of cells; None when
    their bounding boxes are already `bound` or more apart."""
    (ac0, ar0, ac1, ar1), (bc0, br0, bc1, br1) = box_of(a), box_of(b)
    gap = ((max(0, bc0 - ac1, ac0 - bc1)) ** 2 + (max(0, br0 - ar1, ar0 - br1)) ** 2) ** 0.5
    if bound is not None and gap >= bound:
        return None
    edge_a, edge_b = rim(a), rim(b)
    return min(((c - d) ** 2 + (r - q) ** 2) ** 0.5 for c, r in edge_a for d, q in edge_b)


def box_of(cells):
    return (min(c for c, _ in cells), min(r for _, r in cells), max(c for c, _ in cells), max(r for _, r in cells))


def rim(cells):
    """The cells of a set with a 4-neighbour outside it: the nearest points always lie there."""
    return [(c, r) for c, r in cells if not {(c + 1, r), (c - 1, r), (c, r + 1), (c, r - 1)} <= cells]


def stroke_weight(path):
    """Mean stroke width of a picture's ink (alpha >= 128), in the picture's own
    pixels: twice its area over its outline's length. It is read from the
    densest variant, whose outline is the least jagged."""
    base, ext = os.path.splitext(path)
    denser = base + "@4x" + ext
    d = 4 if os.path.exists(denser) else 1
    w, h, alpha = load(denser if d == 4 else path)
    area = edges = 0
    for y in range(h):
        for x in range(w):
            if alpha[y * w + x] < 128:
                continue
            area += 1
            for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if not (0 <= nx < w and 0 <= ny < h) or alpha[ny * w + nx] < 128:
                    edges += 1
    return 2.0 * area / edges / d


def body_and_ink(path):
    """(height of the largest 8-connected piece of ink, ink height), in the
    picture's pixels, read from its densest variant."""
    base, ext = os.path.splitext(path)
    w, h, alpha = load(base + "@4x" + ext)
    cells = {(i % w, i // w) for i, a in enumerate(alpha) if a >= 128}
    body = max(components(cells), key=len)
    return (rows(body)[1] - rows(body)[0] + 1) / 4.0, (rows(cells)[1] - rows(cells)[0] + 1) / 4.0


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

    def test_grid_marks_sit_on_their_own_letter(self):
        # The whole box grid with each mark on every letter: a mark that lies
        # between two rows reads as a mark of the other letter (a kasrah
        # under one letter as the fathah of the letter below).
        letters = {n: draw(Sprite(os.path.join(ROOT, "gameplay/hijaiyah/%d.png" % n), *grid_place(n),
                                  GRID_SCALE), 1.0) for n in range(1, 29)}
        failures = []
        for name, _letter, mark, place, _cpu, layout in placements():
            if layout != "grid":
                continue
            n = int(name.split("-")[1])
            mc = draw(mark, 1.0)
            own = distance(mc, letters[n])
            if own > MAX_GAP:
                failures.append("%s (%s): %.1f points from its own letter" % (name, place, own))
            for other, cells in letters.items():
                d = distance(mc, cells, bound=2 * own) if other != n else None
                if d is not None and d < 2 * own:
                    failures.append("%s (%s): %.1f points from its letter, %.1f from letter %d"
                                    % (name, place, own, d, other))
        self.assertFalse(failures, "\n" + "\n".join(failures))

    def test_marks_are_drawn_about_as_heavy_as_the_letters(self):
        # As in a printed primer, a mark's strokes come near the letter's: a
        # thin mark beside a heavy letter is the first thing a child misses.
        letters = sorted(stroke_weight(os.path.join(ROOT, "gameplay/hijaiyah/%d.png" % n)) for n in range(1, 29))
        letter = letters[len(letters) // 2]
        failures = []
        for mark in ("1a", "2a", "3a", "1b", "2b", "3b"):
            own = stroke_weight(os.path.join(ROOT, "belajar/harakat/%s.png" % mark))
            k = int(mark[0]) - 1
            for layout, letter_scale, mark_scale in (("list", LIST_SCALE, LIST_SCALE * LIST_MARK_SCALE),
                                                     ("grid", GRID_SCALE, GRID_MARK_SCALE[k]),
                                                     ("card", 1.85, 1.85)):
                ratio = own * mark_scale / (letter * letter_scale)
                if not 0.65 <= ratio <= 1.3:
                    failures.append("%s in the %s: strokes %.1f points against the letters' %.1f (%.2f)"
                                    % (mark, layout, own * mark_scale, letter * letter_scale, ratio))
        self.assertFalse(failures, "\n" + "\n".join(failures))

    def test_letters_are_even_in_size(self):
        # Each letter's body (its ink without dots) is about as tall as every
        # other's, so no letter is a small blob beside a big one; a dotted
        # letter is drawn as large as its undotted twin, its dots beyond.
        measured = {n: body_and_ink(os.path.join(ROOT, "gameplay/hijaiyah/%d.png" % n)) for n in range(1, 29)}
        bodies = sorted(b for b, _ in measured.values())
        self.assertLessEqual(bodies[-1] / bodies[0], 1.3, "body heights %s" % bodies)
        for twins in ((2, 3, 4), (5, 6, 7), (8, 9), (10, 11), (12, 13), (14, 15), (16, 17), (18, 19)):
            heights = [measured[n][0] for n in twins]
            self.assertLessEqual(max(heights) - min(heights), 1.0, "letters %s: bodies %s" % (twins, heights))
        inks = [i for _, i in measured.values()]
        self.assertLessEqual(max(inks) / min(inks), 1.7, "ink heights %s" % sorted(inks))

    def test_letter_counters_stay_open(self):
        # The closed loops of heh, shad, dhad, tha and zha stay open holes of
        # at least 2 x 2 screen pixels wherever the scenes draw them, the
        # smallest being the box grid at 0.8 on a screen of one pixel a point.
        for n in (14, 15, 16, 17, 27):
            base = os.path.join(ROOT, "gameplay/hijaiyah/%d" % n)
            for variant, scale in (("", 0.8), ("", 0.9), ("@2x", 1.7 / 2), ("@2x", 1.0), ("@3x", 1.0),
                                   ("@4x", 3.4 / 4)):
                found = [h for h in holes(shrunk(base + variant + ".png", scale)) if len(h) >= 4]
                self.assertTrue(found, "letter %d%s at %g: its counter is closed" % (n, variant, scale))

    def test_the_grid_header_writes_the_basmala_out(self):
        # Over the letter grid the basmala is read word by word: no stroke of
        # its white writing runs across a large part of the plate, as the
        # font's one-glyph ligature does.
        path = os.path.join(ROOT, "belajar/bismillah.png")
        with Image.open(path) as img:
            rgba = img.convert("RGBA")
        w, h = rgba.size
        px = rgba.load()
        white = {(x, y) for x in range(w) for y in range(h) if px[x, y][3] > 200 and min(px[x, y][:3]) > 235}
        widest = max(box_of(g)[2] - box_of(g)[0] + 1 for g in components(white))
        self.assertLessEqual(widest, 0.2 * w, "a piece of the writing is %d of %d px wide" % (widest, w))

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
