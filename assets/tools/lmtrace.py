"""Tracing: the big letter pictures of the writing screen and their strokes.

The letter is drawn from the outline of its glyph in the cards' Arabic font
(fontTools), placed by one rule (`placement`), so the strokes authored in
data/strokes.json, in pixels of that box with y down, stay on the ink the
child sees. Each stroke is a polyline in writing order; a stroke of one point
is a dot, made by touching it.

A build refuses strokes that leave the glyph: sampled every 2 px, at least
95 % of a stroke's points must lie on the ink, and the strokes drawn with the
pen's width must cover at least 90 % of the ink (`check`).

  lmtrace.py --sheet OUT.png   draws every letter with its numbered strokes
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops, ImageDraw, ImageFont

import common
import lmart

BOX = 480         # the picture's side, in points
FIT = 440         # the longest side of the ink fits in this
MAX_SCALE = 0.55  # pixels per font unit: small letters grow, but not beyond this
PEN = 34          # the pen's radius in points, for the coverage and the app's ink
ON_INK = 0.95
COVER = 0.90
# The cards' Arabic face, as data/../fonts/fonts.tsv names it.
CARD_FONT = "fonts/trado.ttf"
DENSITIES = (1, 2)


def library_versions():
    import fontTools
    import PIL
    return ["fontTools " + fontTools.version, "Pillow " + PIL.__version__]


def _letters(src):
    return [(int(r["n"]), r["char"]) for r in common.read_table(os.path.join(src, "data", "letters.tsv"))]


def _strokes_file(src):
    return os.path.join(src, "data", "strokes.json")


def load_strokes(src):
    with open(_strokes_file(src), encoding="utf-8") as f:
        data = json.load(f)
    return {int(n): strokes for n, strokes in data["letters"].items()}


def jobs(stage, src):
    palette = os.path.join(src, "art", "palette.json")
    font = font_file(src)
    out = []
    for n, char in _letters(src):
        for d in DENSITIES:
            name = "trace/%d.png" % n if d == 1 else "trace/%d@%dx.png" % (n, d)
            out.append({"kind": "trace-letter", "out": name, "spec": {"char": char, "density": d},
                        "sources": [font, palette]})
    out.append({"kind": "trace-strokes", "out": "trace/strokes.plist", "spec": {},
                "sources": [font, _strokes_file(src), os.path.join(src, "data", "letters.tsv")],
                "src": src})
    return out


def placement(char):
    """(glyph name, scale, dx, dy): box x = dx + s * u, box y = dy - s * v."""
    from fontTools.pens.boundsPen import BoundsPen
    font, glyphs = _font()
    name = font.getBestCmap()[ord(char)]
    pen = BoundsPen(glyphs)
    glyphs[name].draw(pen)
    x0, y0, x1, y1 = pen.bounds
    s = min(FIT / max(x1 - x0, y1 - y0), MAX_SCALE)
    return name, s, BOX / 2 - s * (x0 + x1) / 2, BOX / 2 + s * (y0 + y1) / 2


_FONT = []


def font_file(src=None):
    src = src or os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for row in common.read_table(os.path.join(src, "fonts", "fonts.tsv")):
        if row["out"] == CARD_FONT:
            return row["file"]
    raise common.ToolError("fonts/fonts.tsv names no %s" % CARD_FONT)


def _font():
    if not _FONT:
        from fontTools.ttLib import TTFont
        font = TTFont(font_file())
        _FONT.extend([font, font.getGlyphSet()])
    return _FONT[0], _FONT[1]


def _svg(char, fill, edge, density, outline):
    from fontTools.pens.svgPathPen import SVGPathPen
    name, s, dx, dy = placement(char)
    pen = SVGPathPen(_font()[1])
    _font()[1][name].draw(pen)
    size = BOX * density
    stroke = ' stroke="%s" stroke-width="%g" stroke-linejoin="round"' % (edge, outline / s) if outline else ""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<path transform="matrix(%r 0 0 %r %r %r)" d="%s" fill="%s"%s/></svg>'
            % (size, size, BOX, BOX, s, -s, dx, dy, pen.getCommands(), fill, stroke))


def _render(svg_text, png, what):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg_text)
    try:
        r = subprocess.run(["rsvg-convert", "-f", "png", "-o", png, f.name], capture_output=True)
        if r.returncode != 0:
            raise common.ToolError("%s: rsvg-convert failed: %s" % (what, r.stderr.decode()[-400:]))
    finally:
        os.remove(f.name)


def ink_mask(char):
    """The glyph's ink in the box, as rows of booleans (density 1)."""
    with tempfile.TemporaryDirectory() as d:
        png = os.path.join(d, "ink.png")
        _render(_svg(char, "#000", None, 1, 0), png, char)
        alpha = Image.open(png).convert("RGBA").getchannel("A")
    return alpha.point(lambda a: 255 if a >= 128 else 0).convert("1")


def samples(stroke, step=2.0):
    if len(stroke) == 1:
        return [tuple(stroke[0])]
    out = []
    for (x0, y0), (x1, y1) in zip(stroke, stroke[1:]):
        n = max(1, int(math.hypot(x1 - x0, y1 - y0) / step))
        out += [(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n) for k in range(n)]
    return out + [tuple(stroke[-1])]


def check(char, strokes, mask=None):
    """Problems of one letter's strokes against its glyph, as sentences."""
    mask = mask or ink_mask(char)
    ink = mask.load()
    problems = []
    if not strokes:
        return ["no strokes"]
    pen = Image.new("1", mask.size, 0)
    draw = ImageDraw.Draw(pen)
    for i, stroke in enumerate(strokes, 1):
        if not stroke or any(len(p) != 2 for p in stroke):
            problems.append("stroke %d is not a list of [x, y] points" % i)
            continue
        pts = samples(stroke)
        inside = [0 <= x < BOX and 0 <= y < BOX and ink[int(round(x)), int(round(y))] for x, y in pts]
        share = sum(inside) / len(inside)
        if share < ON_INK:
            problems.append("stroke %d has %.0f %% of its points on the ink (at least %.0f %%)"
                            % (i, share * 100, ON_INK * 100))
        for x, y in pts:
            draw.ellipse([x - PEN, y - PEN, x + PEN, y + PEN], fill=1)
    total = _count(mask)
    share = _count(ImageChops.logical_and(mask, pen)) / total if total else 0
    if share < COVER:
        problems.append("the strokes cover %.0f %% of the ink (at least %.0f %%)" % (share * 100, COVER * 100))
    return problems


def _count(mask):
    return sum(1 for v in mask.getdata() if v)


def _plist_strokes(strokes):
    """Points in the box's own coordinates with y up, as the scenes place them."""
    parts = ["<array>"]
    for stroke in strokes:
        parts.append("<array>")
        for x, y in stroke:
            parts.append("<string>%g,%g</string>" % (x, BOX - y))
        parts.append("</array>")
    parts.append("</array>")
    return "".join(parts)


def build(job, tmp):
    if job["kind"] == "trace-letter":
        with open(job["sources"][1], encoding="utf-8") as f:
            palette = json.load(f)
        d = job["spec"]["density"]
        # A cream letter rimmed in the muted plum: the track the ink fills.
        _render(_svg(job["spec"]["char"], palette["cream"], palette["muted"], d, 5), tmp, job["out"])
        lmart.quantize(tmp, job["out"])
        return
    src = job["src"]
    strokes = load_strokes(src)
    letters = _letters(src)
    body = ['<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>',
            "<key>size</key><real>%d</real>" % BOX, "<key>pen</key><real>%d</real>" % PEN,
            "<key>letters</key><array>"]
    for n, char in letters:
        if n not in strokes:
            raise common.ToolError("data/strokes.json: letter %d has no strokes" % n)
        problems = check(char, strokes[n])
        if problems:
            raise common.ToolError("data/strokes.json: letter %d: %s" % (n, "; ".join(problems)))
        body.append(_plist_strokes(strokes[n]))
    body.append("</array></dict></plist>\n")
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("".join(body))


def sheet(src, out_png):
    """Every letter in its box with its strokes numbered in writing order."""
    strokes = load_strokes(src)
    letters = _letters(src)
    cell, cols = 360, 7
    rows = (len(letters) + cols - 1) // cols
    img = Image.new("RGB", (cell * cols, cell * rows), "white")
    try:
        font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 22)
    except OSError:
        font = ImageFont.load_default()
    colours = [(229, 69, 90), (58, 134, 212), (94, 175, 75), (233, 122, 53), (142, 111, 224)]
    k = cell / BOX
    for idx, (n, char) in enumerate(letters):
        # Arabic reading order, as the cards' grid: first letter top right.
        ox, oy = (cols - 1 - idx % cols) * cell, (idx // cols) * cell
        mask = ink_mask(char).convert("L").resize((cell, cell))
        img.paste(Image.new("RGB", (cell, cell), (215, 215, 222)), (ox, oy), mask)
        d = ImageDraw.Draw(img)
        for i, stroke in enumerate(strokes.get(n, []), 1):
            c = colours[(i - 1) % len(colours)]
            pts = [(ox + x * k, oy + y * k) for x, y in stroke]
            if len(pts) > 1:
                d.line(pts, fill=c, width=4)
                (x0, y0), (x1, y1) = pts[-2], pts[-1]
                a = math.atan2(y1 - y0, x1 - x0)
                d.polygon([(x1, y1), (x1 - 14 * math.cos(a - 0.5), y1 - 14 * math.sin(a - 0.5)),
                           (x1 - 14 * math.cos(a + 0.5), y1 - 14 * math.sin(a + 0.5))], fill=c)
            x, y = pts[0]
            d.ellipse([x - 9, y - 9, x + 9, y + 9], fill=c)
            d.text((x + 10, y - 26), str(i), fill=c, font=font)
        d.text((ox + 8, oy + 6), "%d %s" % (n, char), fill=(0, 0, 0), font=font)
        d.rectangle([ox, oy, ox + cell - 1, oy + cell - 1], outline=(200, 200, 200))
    img.save(out_png)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--src", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--sheet", required=True)
    args = ap.parse_args(argv)
    sheet(args.src, args.sheet)
    return 0


if __name__ == "__main__":
    sys.exit(main())
