#!/usr/bin/python3
"""mark_sheet.py RESOURCE_DIR OUT_DIR [SCALE]: for each learning layout (list,
grid, card) one sheet of all 28 letters with all six marks, each letter and
mark drawn from the real pictures at the place and scale the scenes give them
(the placements of test_mark_positions.py), SCALE screen pixels a point
(default 1), on the card's cream; the grid sheet shows the whole box grid
once for each mark, as the scene shows it, so a mark is seen beside the
letters of the rows above and below. For looking at, not a test."""
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_mark_positions as mp  # noqa: E402

CREAM = (255, 248, 234, 255)
CELL = {"list": (280, 330), "grid": (130, 150), "card": (280, 380)}
MARKS = ("1a", "2a", "3a", "1b", "2b", "3b")


def picture(path, scale):
    with Image.open(path) as img:
        img = img.convert("RGBA")
        return img.resize((max(1, round(img.width * scale)), max(1, round(img.height * scale))), Image.LANCZOS)


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    mp.ROOT, out = argv[1], argv[2]
    px = float(argv[3]) if len(argv) == 4 else 1.0
    os.makedirs(out, exist_ok=True)
    cells = {}
    for name, letter, mark, _place, _cpu, layout in mp.placements():
        _, n, m = name.split("-")
        cells[(layout, int(n), m)] = (letter, mark)
    # The box grid: one panel for each mark, the letters at their own places.
    pw, ph = mp.PANEL
    w, h = int(pw * px), int(ph * px)
    sheet = Image.new("RGBA", (w * 2, h * 3), CREAM)
    pen = ImageDraw.Draw(sheet)
    for k, m in enumerate(MARKS):
        ox, oy = (k % 2) * w, (k // 2) * h + h
        for n in range(1, 29):
            for sprite in cells[("grid", n, m)]:
                img = picture(sprite.path, sprite.scale * px)
                sheet.alpha_composite(img, (round(ox + sprite.x * px - img.width / 2),
                                            round(oy - sprite.y * px - img.height / 2)))
        pen.rectangle((ox, oy - h, ox + w - 1, oy - 1), outline=(220, 210, 190, 255))
        pen.text((ox + 6, oy - h + 4), m, fill=(120, 110, 130, 255))
    path = os.path.join(out, "marks-grid-panels.png")
    sheet.save(path)
    print(path)
    for layout, (cw, ch) in CELL.items():
        w, h = int(cw * px), int(ch * px)
        sheet = Image.new("RGBA", (w * len(MARKS), h * 28), CREAM)
        pen = ImageDraw.Draw(sheet)
        for n in range(1, 29):
            for k, m in enumerate(MARKS):
                letter, mark = cells[(layout, n, m)]
                # Centre the cell on the letter; y grows upwards in the scenes.
                ox, oy = k * w + w / 2 - letter.x * px, n * h - h / 2 + letter.y * px
                for sprite in (letter, mark):
                    img = picture(sprite.path, sprite.scale * px)
                    sheet.alpha_composite(img, (round(ox + sprite.x * px - img.width / 2),
                                                round(oy - sprite.y * px - img.height / 2)))
                pen.rectangle((k * w, (n - 1) * h, (k + 1) * w - 1, n * h - 1), outline=(220, 210, 190, 255))
                pen.text((k * w + 4, (n - 1) * h + 2), "%d %s" % (n, m), fill=(120, 110, 130, 255))
        path = os.path.join(out, "marks-%s.png" % layout)
        sheet.save(path)
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
