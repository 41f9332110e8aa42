#!/usr/bin/python3
"""Every label of the tours stands out from what it is drawn on: the tours
run with a dump beside each screenshot, and each label shown there reaches
3:1 (large text) between its text colour and the dominant colour right
around its strokes, its outline where it has one, sampled from the
screenshot inside the label's box.

  label_contrast_test.py APP RESOURCES TOUR...
"""
import json
import os
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import contrast  # noqa: E402

SCREEN = "1280x768"


def labels(node, shown=True, found=None):
    """Labels drawn now: visible, opaque enough to read, with text and a box."""
    found = [] if found is None else found
    shown = shown and node["visible"] and node["opacity"] > 200
    if shown and node["kind"] == "Label" and node["text"].strip() and node["box"][2] > 0 and node["box"][3] > 0:
        found.append(node)
    for child in node["children"]:
        labels(child, shown, found)
    return found


def pixels(png):
    with Image.open(png) as img:
        img = img.convert("RGBA")
        return img.size[0], img.size[1], img.tobytes()


def measure(label, w, h, rgba, scale):
    """(ratio, edge share) of one label, or None when its text colour is not on screen (covered)."""
    x, y, bw, bh = label["box"]
    box = (int(x * scale), int(h - (y + bh) * scale), int((x + bw) * scale + 0.999), int(h - y * scale + 0.999))
    colour = label["textColor"][:3]
    core = contrast.text_pixels(rgba, w, h, colour, box)
    if len(core) < 12:
        return None
    edge, share = contrast.edge_colour(rgba, w, h, core, reach=max(2, round(2 * scale)))
    return contrast.ratio(colour, edge), share


def run_tour(app, resources, tour, work):
    with open(tour, encoding="utf-8") as f:
        script = "".join(line + "dump %s.json\n" % line.split()[1][:-4] if line.startswith("shot ") else line
                         for line in f)
    r = subprocess.run([app, "--headless", "--window-size", SCREEN, "--seed", "7", "--resources", resources,
                        "--data-dir", os.path.join(work, "data"), "--script", "-"],
                       input=script, cwd=work, text=True, capture_output=True, timeout=600)
    if r.returncode != 0:
        sys.exit("%s failed (%d):\n%s" % (tour, r.returncode, r.stderr[-1500:]))


def settings_tour(app, resources, work):
    # The settings area is played by its own program, which answers the gate.
    r = subprocess.run([sys.executable, os.path.join(HERE, "settings_tour.py"), app, resources, work],
                       capture_output=True, text=True, timeout=300)
    if r.returncode != 0:
        sys.exit("settings tour failed (%d):\n%s%s" % (r.returncode, r.stdout[-800:], r.stderr[-1500:]))


def main():
    app, resources, tours = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3:]
    failures, measured, covered, lowest = [], 0, 0, None
    with tempfile.TemporaryDirectory() as work:
        for tour in tours:
            run_tour(app, resources, os.path.abspath(tour), work)
        settings_tour(app, resources, work)
        for name in sorted(n for n in os.listdir(work) if n.endswith(".json")):
            with open(os.path.join(work, name), encoding="utf-8") as f:
                root = json.load(f)
            shown = labels(root)
            if not shown:
                continue
            w, h, rgba = pixels(os.path.join(work, name[:-5] + ".png"))
            scale = w / root["box"][2]
            for label in shown:
                result = measure(label, w, h, rgba, scale)
                if result is None:
                    covered += 1
                    continue
                measured += 1
                value, share = result
                where = "%s %r" % (name[:-5], label["text"])
                if lowest is None or value < lowest[0]:
                    lowest = (value, where)
                if value < contrast.LARGE_TEXT:
                    failures.append("%s: %.2f:1 (edge colour %.0f%% of the ring)" % (where, value, share * 100))
    if not measured:
        sys.exit("no label measured in the tours' screenshots")
    print("%d labels measured (%d covered or fading), the lowest %.2f:1 at %s" % ((measured, covered) + lowest))
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
