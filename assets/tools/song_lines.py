#!/usr/bin/python3
"""Draws the song's subtitle lines, each from its syllable tiles, as one sheet.

  song_lines.py LINES.json SHEET.png LAYOUT.json

LINES.json: {"lines": [{"name": "bait1", "tiles": [[arabic or "", latin, space after], ...]}, ...], "style": {...}}.
Every line gets a plain and a highlighted picture ("<name>.png", "<name>_on.png") of the same size.
A tile is one sung syllable: its width is measured from the glyphs drawn (the Arabic letter's ink, a
gap, the Latin syllable), so a highlight that grows by the tiles' widths uncovers one syllable per note;
the first tile carries the left margin and the last the right one, so the widths add up to the
picture's width. LAYOUT.json gets each frame's place on the sheet and each line's tile widths.
Run by Debian's python3, whose Pillow shapes Arabic through libraqm.
"""
import json
import math
import sys

from PIL import Image, ImageDraw, ImageFont


def hexcolour(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4)) + (255,)


def main(src, sheet_path, layout_path):
    with open(src, encoding="utf-8") as f:
        spec = json.load(f)
    st = spec["style"]
    latin = ImageFont.truetype(st["latin_font"], st["latin_size"])
    arabic = ImageFont.truetype(st["arabic_font"], st["arabic_size"], layout_engine=ImageFont.Layout.RAQM)
    stroke, margin, height, gap = st["stroke"], st["margin"], st["height"], st["gap"]
    baseline = st["baseline"]

    pictures = []
    layout = {"frames": {}, "widths": {}}
    for line in spec["lines"]:
        widths, parts = [], []
        for ar, la, after in line["tiles"]:
            w = 0.0
            pieces = []
            if ar:
                # By its ink, not its advance: the tails of ج ح خ ع غ reach past their advance
                # and would touch the name.
                x0, _, x1, _ = arabic.getbbox(ar, anchor="ls", direction="rtl", stroke_width=stroke)
                pieces.append((ar, arabic, w - x0))
                w += (x1 - x0) + gap
            pieces.append((la, latin, w))
            w += latin.getlength(la) + after
            widths.append(int(math.ceil(w)))
            parts.append(pieces)
        widths[0] += margin
        widths[-1] += margin
        total = sum(widths)
        for suffix, fill in (("", st["plain"]), ("_on", st["highlight"])):
            img = Image.new("RGBA", (total, height), (0, 0, 0, 0))
            draw = ImageDraw.Draw(img)
            x = margin
            for i, pieces in enumerate(parts):
                for text, font, dx in pieces:
                    kw = {"direction": "rtl"} if font is arabic else {}
                    draw.text((x + dx, baseline), text, font=font, fill=hexcolour(fill), anchor="ls",
                              stroke_width=stroke, stroke_fill=hexcolour(st["outline"]), **kw)
                x += widths[i] - (margin if i == 0 else 0)
            pictures.append((line["name"] + suffix + ".png", img))
        layout["widths"][line["name"]] = widths

    sheet_w = max(img.width for _, img in pictures)
    sheet_h = sum(img.height + 2 for _, img in pictures)
    sheet = Image.new("RGBA", (sheet_w, sheet_h), (0, 0, 0, 0))
    y = 0
    for name, img in pictures:
        sheet.paste(img, (0, y))
        layout["frames"][name] = [0, y, img.width, img.height]
        y += img.height + 2
    sheet.save(sheet_path, optimize=True)
    with open(layout_path, "w") as f:
        json.dump(layout, f, sort_keys=True)


if __name__ == "__main__":
    main(*sys.argv[1:4])
