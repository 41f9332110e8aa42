"""Fonts and data files: copied from their sources and checked on the way."""
import html
import json
import os
import plistlib
import shutil

import common
import lmcheck


def jobs(stage, src):
    out = []
    if stage == "fonts":
        table = os.path.join(src, "fonts", "fonts.tsv")
        licences = []
        for row in common.read_table(table):
            out.append({"kind": "font", "out": row["out"], "sources": [row["file"], table],
                        "spec": {"package": row["package"]}})
            if row["licence"] not in licences:  # one face may stand behind several file names
                licences.append(row["licence"])
        # The loading page's faces, cut down to what it writes, as WOFF.
        by_out = {row["out"]: row for row in common.read_table(table)}
        for target, face, unicodes in WEB_FONTS:
            row = by_out[face]
            out.append({"kind": "webfont", "out": target, "sources": [row["file"], table],
                        "spec": {"package": row["package"], "unicodes": unicodes}})
        for name in licences:
            out.append({"kind": "copy", "out": "fonts/" + name, "sources": [os.path.join(src, "fonts", name)],
                        "spec": {}})
        # The credits' page of licences: its text with every font's licence written in.
        out.append({"kind": "licence-page", "out": "web/lisensi.html",
                    "sources": [os.path.join(src, "web", "lisensi.html.in")] +
                               [os.path.join(src, "fonts", name) for name in licences], "spec": {}})
    elif stage == "data":
        table = os.path.join(src, "data", "files.tsv")
        for row in common.read_table(table):
            out.append({"kind": "plist", "out": row["out"], "sources": [os.path.join(src, "data", row["source"])],
                        "spec": {}})
        # The shipped web pages, copied as they are.
        web = os.path.join(src, "web")
        for name in sorted(os.listdir(web)) if os.path.isdir(web) else []:
            if name.endswith(".in"):
                continue  # made into a page of its own
            out.append({"kind": "copy", "out": "web/" + name, "sources": [os.path.join(web, name)], "spec": {}})
        anim = os.path.join(src, "anim")
        for name in sorted(os.listdir(anim)) if os.path.isdir(anim) else []:
            if name.endswith(".json"):
                path = os.path.join(anim, name)
                with open(path, encoding="utf-8") as f:
                    target = json.load(f)["out"]
                out.append({"kind": "timeline", "out": target, "sources": [path], "spec": {}})
    return out


# (site file, the app font it is cut from, the code points it keeps): Latin
# with the punctuation of the page's Indonesian lines, and the Arabic letters
# the page shows.
WEB_FONTS = [("site/comfortaa-bold.woff", "fonts/po.ttf", "U+0020-007E,U+00A0-00FF,U+2013-2014,U+2018-201D,U+2026"),
             ("site/amiri-letters.woff", "fonts/trado.ttf", "U+0020,U+0623,U+0628,U+062A")]


def _unicodes(ranges):
    out = []
    for part in ranges.split(","):
        lo, _, hi = part[2:].partition("-")
        out.extend(range(int(lo, 16), int(hi or lo, 16) + 1))
    return out


REAL = ("x", "y", "anchorX", "anchorY", "scaleX", "scaleY", "rotation", "opacity", "z", "width", "height")
PROPERTIES = ("x", "y", "scaleX", "scaleY", "rotation", "opacity", "visible", "image")
EASES = ("linear", "sineIn", "sineOut", "sineInOut", "backOut", "step")


def timeline(desc):
    """The timeline format of the engine from its compact JSON source."""
    doc = {"format": "lm-timeline-1", "fps": int(desc.get("fps", 60)), "duration": int(desc["duration"]),
           "width": float(desc.get("width", 0)), "height": float(desc.get("height", 0)), "nodes": [], "tracks": []}
    names = set()
    for node in desc["nodes"]:
        if node.get("parent", "") and node["parent"] not in names:
            raise ValueError("node %r comes before its parent" % node["name"])
        if node["name"] in names:
            raise ValueError("node %r twice" % node["name"])
        names.add(node["name"])
        entry = {"name": node["name"], "parent": node.get("parent", "")}
        for k, v in node.items():
            if k in REAL:
                entry[k] = float(v)
            elif k == "image":
                entry[k] = v
            elif k == "visible":
                entry[k] = bool(v)
            elif k not in ("name", "parent"):
                raise ValueError("node %r: unknown key %r" % (node["name"], k))
        doc["nodes"].append(entry)
    for tr in desc["tracks"]:
        prop = tr["property"]
        if tr["node"] not in names or prop not in PROPERTIES:
            raise ValueError("track %s.%s: unknown node or property" % (tr["node"], prop))
        keys = []
        last = -1
        for key in tr["keys"]:
            frame, value = int(key[0]), key[1]
            if frame <= last or frame > doc["duration"]:
                raise ValueError("track %s.%s: frame %d out of order or range" % (tr["node"], prop, frame))
            last = frame
            ease = key[2] if len(key) > 2 else "linear"
            if ease not in EASES:
                raise ValueError("track %s.%s: unknown ease %r" % (tr["node"], prop, ease))
            value = value if prop == "image" else bool(value) if prop == "visible" else float(value)
            keys.append({"frame": frame, "value": value, "ease": ease})
        doc["tracks"].append({"node": tr["node"], "property": prop, "keys": keys})
    return doc


def cff_to_truetype(source, dest):
    """Writes `source`, a font with CFF outlines, as a TrueType (glyf) font:
    a file named .ttf holds what its name says. Cubic curves become
    quadratic ones within a hundredth of an em."""
    from fontTools.pens.cu2quPen import Cu2QuPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib import TTFont, newTable

    font = TTFont(source)
    order = font.getGlyphOrder()
    glyphs = font.getGlyphSet()
    tolerance = font["head"].unitsPerEm / 100.0
    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyphs)
        # PostScript outlines wind the other way round.
        glyphs[name].draw(Cu2QuPen(pen, tolerance, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    for tag in ("CFF ", "CFF2", "VORG"):
        if tag in font:
            del font[tag]
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    font["head"].glyphDataFormat = 0
    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for field in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions", "maxComponentElements", "maxComponentDepth"):
        setattr(maxp, field, 1 if field == "maxZones" else 0)
    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = order
    font.sfntVersion = "\x00\x01\x00\x00"
    font.save(dest)


def build(job, tmp):
    source = job["sources"][0]
    what = "%s from %s" % (job["out"], source)
    if not os.path.exists(source):
        hint = (" (Debian package %s; run scripts/install-deps)" % job["spec"]["package"]
                if job["kind"] in ("font", "webfont") else "")
        raise common.ToolError("%s: source is missing%s" % (what, hint))
    if job["kind"] == "webfont":
        from fontTools import subset
        try:
            options = subset.Options()
            options.flavor = "woff"
            options.layout_features = ["*"]
            font = subset.load_font(source, options)
            subsetter = subset.Subsetter(options)
            subsetter.populate(unicodes=_unicodes(job["spec"]["unicodes"]))
            subsetter.subset(font)
            subset.save_font(font, tmp, options)
        except Exception as e:
            raise common.ToolError("%s: %s" % (what, e))
        return
    if job["kind"] == "font":
        try:
            lmcheck.check_font(source, job["out"])
        except ValueError as e:
            raise common.ToolError("%s: %s" % (what, e))
        with open(source, "rb") as f:
            cff = f.read(4) == b"OTTO"
        if cff and job["out"].endswith(".ttf"):
            cff_to_truetype(source, tmp)
            return
    elif job["kind"] == "plist":
        try:
            with open(source, "rb") as f:
                doc = plistlib.load(f)
            if job["out"] == "data.plist":
                lmcheck.check_questions(doc)
        except Exception as e:
            raise common.ToolError("%s: %s" % (what, e))
    if job["kind"] == "licence-page":
        with open(source, encoding="utf-8") as f:
            page = f.read()
        parts = []
        for path in job["sources"][1:]:
            with open(path, encoding="utf-8") as f:
                text = html.escape(f.read().strip())
            parts.append('<section class="licence"><h2>%s</h2><pre>%s</pre></section>'
                         % (html.escape(os.path.basename(path)), text))
        if "<!-- LICENCES -->" not in page:
            raise common.ToolError("%s: the page has no <!-- LICENCES --> place" % what)
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(page.replace("<!-- LICENCES -->", "\n".join(parts)))
        return
    if job["kind"] == "timeline":
        try:
            with open(source, encoding="utf-8") as f:
                doc = timeline(json.load(f))
        except (ValueError, KeyError, TypeError, IndexError) as e:
            raise common.ToolError("%s: %s" % (what, e))
        with open(tmp, "wb") as f:
            plistlib.dump(doc, f)
        return
    shutil.copyfile(source, tmp)
