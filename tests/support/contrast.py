"""Contrast of text against what it is drawn on, measured from pixels.

A text's edge is what the eye separates from its ground: the colour right
around its strokes. That is an outline where one is drawn wide enough to be
seen, and otherwise the ground itself. So the measure is the text colour
against the dominant colour of a thin ring around the text's own pixels.
"""
import collections

LARGE_TEXT = 3.0  # the least ratio for large text


def luminance(rgb):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(float(v)) for v in rgb[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def near(a, b, tolerance):
    return max(abs(int(a[i]) - int(b[i])) for i in range(3)) <= tolerance


def text_pixels(rgba, w, h, colour, box=None, tolerance=28, only=None):
    """Indices of opaque pixels of `colour` inside box (x0, y0, x1, y1) of a
    w x h RGBA buffer; `only(i)` may narrow them further."""
    x0, y0, x1, y1 = box or (0, 0, w, h)
    found = []
    for y in range(max(0, y0), min(h, y1)):
        for x in range(max(0, x0), min(w, x1)):
            i = y * w + x
            p = rgba[4 * i:4 * i + 4]
            if p[3] >= 240 and near(p, colour, tolerance) and (only is None or only(i)):
                found.append(i)
    return found


def edge_colour(rgba, w, h, core, reach=3):
    """(colour, share) of the dominant colour in the ring up to `reach`
    pixels around the core pixels (themselves left out); colour is None when
    the ring is mostly transparent, the text then lying on whatever is
    under the picture. Colours are grouped in steps of 16 per channel."""
    inside = set(core)
    counts = collections.Counter()
    sums = {}
    seen = set()
    for i in core:
        cx, cy = i % w, i // w
        for dy in range(-reach, reach + 1):
            y = cy + dy
            if not 0 <= y < h:
                continue
            for dx in range(-reach, reach + 1):
                x = cx + dx
                j = y * w + x
                if not 0 <= x < w or j in inside or j in seen:
                    continue
                seen.add(j)
                p = rgba[4 * j:4 * j + 4]
                key = None if p[3] < 200 else (p[0] >> 4, p[1] >> 4, p[2] >> 4)
                counts[key] += 1
                if key is not None:
                    s = sums.setdefault(key, [0, 0, 0])
                    for c in range(3):
                        s[c] += p[c]
    if not counts:
        return None, 0.0
    key, n = counts.most_common(1)[0]
    share = n / sum(counts.values())
    if key is None:
        return None, share
    return tuple(v / n for v in sums[key]), share
