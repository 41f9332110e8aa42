#!/usr/bin/python3
"""Text drawn into the pictures stands out from its ground: each text of
each picture, rendered alone over the picture without its texts, reaches
3:1 against the colour around its strokes (its outline where it has one).
Text that lies on transparency must bring an outline of its own, since the
scene under it is not known here.

  test_text_contrast.py
"""
import concurrent.futures as cf
import os
import re
import sys
import tempfile
import unittest

from PIL import Image, ImageChops

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))
sys.path.insert(0, os.path.join(ASSETS, "tools"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import contrast  # noqa: E402
import lmart  # noqa: E402

TEXT = re.compile(r"<text\b[^>]*>.*?</text>", re.S)


def hidden(svg, keep=None):
    """The SVG with every text element but number `keep` left undrawn."""
    count = [-1]

    def hide(m):
        count[0] += 1
        return m.group(0) if count[0] == keep else m.group(0).replace("<text", '<text display="none"', 1)
    return TEXT.sub(hide, svg)


def rgba(path):
    with Image.open(path) as img:
        img = img.convert("RGBA")
        return img, img.tobytes()


def changed_box(a, b):
    """Bounding box of the pixels that differ in any channel (an RGBA
    picture's own bounding box would look at its alpha alone), or None."""
    boxes = [band.getbbox() for band in ImageChops.difference(a, b).split()]
    boxes = [x for x in boxes if x]
    if not boxes:
        return None
    return (min(x[0] for x in boxes), min(x[1] for x in boxes), max(x[2] for x in boxes), max(x[3] for x in boxes))


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def colour_of(tag):
    m = re.search(r'\sfill="#([0-9A-Fa-f]{6})"', tag)
    return tuple(int(m.group(1)[k:k + 2], 16) for k in (0, 2, 4)) if m else None


def measure(job, work):
    """[(picture, text, ratio or None, share)] for each text of the picture."""
    svg = lmart._svg_text(job)
    name = job["out"].replace("/", "_")
    base_png = os.path.join(work, name + ".base.png")
    lmart._render(hidden(svg), base_png, job["out"])
    base_img, base = rgba(base_png)
    w, h = base_img.size
    found = []
    for k, element in enumerate(TEXT.findall(svg)):
        words = re.sub(r"<[^>]*>", "", element).strip()
        colour = colour_of(re.match(r"<text\b[^>]*>", element).group(0))
        png = os.path.join(work, "%s.%d.png" % (name, k))
        lmart._render(hidden(svg, k), png, job["out"])
        img, pixels = rgba(png)
        box = changed_box(img, base_img)
        if box is None or colour is None:
            continue  # drawn outside the picture, or in a colour of a gradient
        changed = lambda i: pixels[4 * i:4 * i + 4] != base[4 * i:4 * i + 4]  # noqa: E731
        core = contrast.text_pixels(pixels, w, h, colour, box, only=changed)
        if not core:
            found.append((job["out"], words, 0.0, 1.0))
            continue
        edge, share = contrast.edge_colour(pixels, w, h, core)
        found.append((job["out"], words, None if edge is None else contrast.ratio(colour, edge), share))
    return found


class TextContrast(unittest.TestCase):
    def test_the_measure_on_a_small_fixture(self):
        # A white bar on a green face, then the same bar ringed by plum.
        w, h = 12, 9
        green, plum, white = (0x8F, 0xD4, 0x6E), (0x4A, 0x3A, 0x66), (255, 255, 255)

        def picture(ring):
            px = bytearray()
            for y in range(h):
                for x in range(w):
                    c = white if 4 <= x < 8 and 3 <= y < 6 else ring if 2 <= x < 10 and 1 <= y < 8 else green
                    px += bytes(c) + b"\xff"
            return px
        for ring, low, high in ((green, 1.5, 2.0), (plum, 10.0, 12.0)):
            px = picture(ring)
            core = contrast.text_pixels(px, w, h, white)
            self.assertEqual(len(core), 12)
            edge, _ = contrast.edge_colour(px, w, h, core, reach=2)
            self.assertTrue(low < contrast.ratio(white, edge) < high, (ring, contrast.ratio(white, edge)))
        # On transparency there is nothing to measure against.
        px = bytearray(picture(green))
        for i in range(w * h):
            if px[4 * i:4 * i + 3] != bytes(white):
                px[4 * i + 3] = 0
        self.assertIsNone(contrast.edge_colour(px, w, h, contrast.text_pixels(px, w, h, white))[0])

    def test_every_text_in_the_pictures(self):
        jobs = [j for j in lmart.jobs("pictures", ASSETS)
                if j["kind"] == "svg" and "density" not in j["spec"] and TEXT.search(read(j["sources"][0]))]
        self.assertTrue(jobs)
        with tempfile.TemporaryDirectory() as work, cf.ThreadPoolExecutor(4) as pool:
            results = [r for rs in pool.map(lambda j: measure(j, work), jobs) for r in rs]
        failures, lowest = [], None
        for picture, words, value, share in results:
            if value is None:
                failures.append("%s %r: on transparency without an outline" % (picture, words))
            elif value < contrast.LARGE_TEXT:
                failures.append("%s %r: %.2f:1 (edge colour %.0f%% of the ring)" % (picture, words, value, share * 100))
            if value is not None and (lowest is None or value < lowest[0]):
                lowest = (value, picture, words)
        print("%d texts in %d pictures; the lowest %.2f:1 (%s %r)" % ((len(results), len(jobs)) + lowest))
        self.assertFalse(failures, "\n".join(failures))


if __name__ == "__main__":
    unittest.main()
