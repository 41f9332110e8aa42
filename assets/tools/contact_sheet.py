#!/usr/bin/python3
"""contact_sheet.py RESOURCE_DIR OUT.png: one picture showing every PNG of the
tree with its path, on a checkerboard so transparency and edges show."""
import base64
import os
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

from PIL import Image

CELL_W, CELL_H, PIC_W, PIC_H, COLS = 220, 210, 196, 160, 8


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    root, out = argv[1], argv[2]
    pictures = []
    for base, _, files in os.walk(root):
        for name in files:
            if name.endswith(".png"):
                full = os.path.join(base, name)
                pictures.append((os.path.relpath(full, root).replace(os.sep, "/"), full))
    if not pictures:
        print("contact_sheet: no pictures under %s" % root, file=sys.stderr)
        return 1
    pictures.sort(key=lambda p: (os.path.dirname(p[0]), len(p[0]), p[0]))
    parts = []
    y = 20
    folder = None
    col = 0
    for rel, full in pictures:
        d = os.path.dirname(rel) or "."
        if d != folder:
            if col:
                y += CELL_H
            col = 0
            folder = d
            parts.append('<text x="20" y="%d" font-family="DejaVu Sans" font-weight="bold" font-size="22" '
                         'fill="#333">%s/</text>' % (y + 28, escape(d)))
            y += 44
        with Image.open(full) as img:
            w, h = img.size
        scale = min(PIC_W / w, PIC_H / h, 1.0 if w <= PIC_W and h <= PIC_H else 10)
        dw, dh = w * scale, h * scale
        x0 = 20 + col * CELL_W
        with open(full, "rb") as f:
            data = base64.b64encode(f.read()).decode()
        parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="url(#check)" stroke="#bbb"/>'
                     % (x0, y, PIC_W + 8, PIC_H + 8))
        parts.append('<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" href="data:image/png;base64,%s"/>'
                     % (x0 + 4 + (PIC_W - dw) / 2, y + 4 + (PIC_H - dh) / 2, dw, dh, data))
        parts.append('<text x="%d" y="%d" font-family="DejaVu Sans" font-size="12" fill="#222">%s</text>'
                     % (x0 + 2, y + PIC_H + 24, escape(os.path.basename(rel))))
        parts.append('<text x="%d" y="%d" font-family="DejaVu Sans" font-size="10" fill="#777">%dx%d</text>'
                     % (x0 + 2, y + PIC_H + 38, w, h))
        col += 1
        if col == COLS:
            col = 0
            y += CELL_H
    if col:
        y += CELL_H
    width = 40 + COLS * CELL_W
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">'
           '<defs><pattern id="check" width="16" height="16" patternUnits="userSpaceOnUse">'
           '<rect width="16" height="16" fill="#fff"/><rect width="8" height="8" fill="#e4e4e4"/>'
           '<rect x="8" y="8" width="8" height="8" fill="#e4e4e4"/></pattern></defs>'
           '<rect width="100%%" height="100%%" fill="#f7f7f7"/>%s</svg>' % (width, y + 20, "".join(parts)))
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg)
        tmp = f.name
    try:
        r = subprocess.run(["rsvg-convert", "-o", out, tmp], capture_output=True, text=True)
    finally:
        os.remove(tmp)
    if r.returncode != 0:
        print("contact_sheet: rsvg-convert failed: %s" % r.stderr.strip(), file=sys.stderr)
        return 1
    print("contact sheet: %d pictures -> %s" % (len(pictures), out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
