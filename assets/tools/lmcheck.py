"""Checks of a built resource tree: every required file is there, every file
decodes (PNG, MP3, TTF, plist), every sound fits the time the scenes give it,
every recorded voice is as loud as the generated ones, and the tree stays
inside its size budget."""
import concurrent.futures as cf
import fnmatch
import os
import plistlib
import subprocess

from PIL import Image
from fontTools.ttLib import TTFont

import common
import lmlisten
import lmsound

LATIN = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!?'.,:-"
ARABIC = "".join(chr(c) for c in range(0x0627, 0x064B) if c not in range(0x063B, 0x0641)) + \
    "\u0640\u064B\u064C\u064D\u064E\u064F\u0650\u0652"
FONT_COVERAGE = {"fonts/trado.ttf": ARABIC}
MB = 1024 * 1024


# ---- fonts -------------------------------------------------------------

def font_cmap(path):
    """Set of code points a TrueType/OpenType font maps to a glyph; raises ValueError
    unless every table of the font decodes."""
    try:
        with TTFont(path) as font:
            font.ensureDecompiled()
            tables = set(font.keys())
            points = set()
            for table in font["cmap"].tables if "cmap" in tables else []:
                if table.isUnicode():
                    points.update(table.cmap)
    except Exception as e:  # fontTools has no single error for a damaged file
        raise ValueError("not a whole TrueType/OpenType font: %s" % (str(e) or e.__class__.__name__))
    for need in ("cmap", "head", "hhea", "hmtx", "maxp", "name"):
        if need not in tables:
            raise ValueError("font has no %r table" % need)
    if "glyf" not in tables and "CFF " not in tables:
        raise ValueError("font has no outlines")
    if not points:
        raise ValueError("font maps no characters")
    return points


def check_font(path, rel):
    points = font_cmap(path)
    need = FONT_COVERAGE.get(rel, LATIN)
    missing = [c for c in need if ord(c) not in points]
    if missing:
        raise ValueError("font lacks %s" % " ".join("U+%04X" % ord(c) for c in missing))


# ---- sounds ------------------------------------------------------------

RATES = {3: (44100, 48000, 32000), 2: (22050, 24000, 16000), 0: (11025, 12000, 8000)}


def mp3_rate(path):
    """Sample rate from the first MPEG audio frame header after any ID3v2 tag."""
    with open(path, "rb") as f:
        data = f.read(1 << 16)
    pos = 0
    if data[:3] == b"ID3":
        size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
        pos = 10 + size
    while pos + 4 <= len(data):
        if data[pos] == 0xFF and (data[pos + 1] & 0xE0) == 0xE0:
            version = (data[pos + 1] >> 3) & 3
            idx = (data[pos + 2] >> 2) & 3
            if version in RATES and idx < 3:
                return RATES[version][idx]
        pos += 1
    raise ValueError("no MPEG audio frame found")


def mp3_seconds(path):
    """Decodes the whole file with mpg123 (gapless) and returns its length in seconds."""
    rate = mp3_rate(path)
    r = subprocess.run(["mpg123", "-q", "-m", "-e", "s16", "-s", path], capture_output=True, timeout=120)
    err = r.stderr.decode("utf-8", "replace")
    if r.returncode != 0 or "error" in err.lower() or not r.stdout:
        raise ValueError("does not decode: %s" % (err.strip()[-300:] or "no samples"))
    return len(r.stdout) / 2 / rate, rate


# ---- plists ------------------------------------------------------------

PARTICLE_REAL = ["duration", "emissionRate", "life", "lifeVar", "angle", "angleVar", "speed", "speedVar",
                 "gravityX", "gravityY", "startSize", "endSize", "startSpin", "endSpin"]


def check_particle(doc, root):
    for k in PARTICLE_REAL:
        if k in doc and not isinstance(doc[k], (int, float)):
            raise ValueError("%s is not a number" % k)
    for k in ("startColor", "startColorVar", "endColor", "endColorVar"):
        if k in doc and (not isinstance(doc[k], list) or len(doc[k]) != 4
                         or not all(isinstance(v, (int, float)) and 0 <= v <= 1 for v in doc[k])):
            raise ValueError("%s is not four numbers 0..1" % k)
    if not isinstance(doc.get("maxParticles"), int) or doc["maxParticles"] <= 0:
        raise ValueError("maxParticles must be a positive integer")
    if doc.get("duration", -1) == -1 and doc.get("autoRemove", True):
        raise ValueError("an endless emitter that removes itself never goes away")
    tex = os.path.join(root, doc.get("texture", ""))
    if not os.path.isfile(tex):
        raise ValueError("texture %r is not in the tree" % doc.get("texture"))


def check_atlas(doc, path):
    tex = os.path.join(os.path.dirname(path), doc.get("texture", ""))
    with Image.open(tex) as img:
        w, h = img.size
    for name, fr in doc.get("frames", {}).items():
        x, y, fw, fh = (fr.get(k) for k in ("x", "y", "w", "h"))
        if not all(isinstance(v, int) for v in (x, y, fw, fh)) or x < 0 or y < 0 or x + fw > w or y + fh > h:
            raise ValueError("frame %r lies outside its %dx%d sheet" % (name, w, h))


def check_timeline(doc, root):
    names = set()
    for node in doc.get("nodes", []):
        if node.get("parent", "") not in names and node.get("parent", "") != "":
            raise ValueError("node %r comes before its parent" % node.get("name"))
        if "image" in node and not os.path.isfile(os.path.join(root, node["image"])):
            raise ValueError("node %r uses missing picture %r" % (node["name"], node["image"]))
        names.add(node["name"])
    for tr in doc.get("tracks", []):
        if tr.get("node") not in names:
            raise ValueError("track for unknown node %r" % tr.get("node"))
        frames = [k["frame"] for k in tr.get("keys", [])]
        if frames != sorted(frames) or any(f < 0 or f > doc.get("duration", 0) for f in frames):
            raise ValueError("keys of %s.%s out of order or range" % (tr["node"], tr.get("property")))
        if tr.get("property") == "image":
            for k in tr["keys"]:
                if not os.path.isfile(os.path.join(root, k["value"])):
                    raise ValueError("track uses missing picture %r" % k["value"])


def check_questions(doc):
    if not isinstance(doc, list) or not doc:
        raise ValueError("the root must be a non-empty array of questions")
    for i, q in enumerate(doc, 1):
        if not isinstance(q.get("titleTeks"), str) or not q["titleTeks"].strip():
            raise ValueError("question %d has no titleTeks" % i)
        entries = q.get("listTeks")
        if not isinstance(entries, list) or len(entries) != 3:
            raise ValueError("question %d needs exactly three listTeks entries" % i)
        for e in entries:
            if not isinstance(e.get("teks"), str) or not e["teks"]:
                raise ValueError("question %d has an entry without teks" % i)
            if not isinstance(e.get("tag"), int) or not 1 <= e["tag"] <= 6:
                raise ValueError("question %d has a tag outside 1..6" % i)


def check_plist(path, rel, root):
    with open(path, "rb") as f:
        doc = plistlib.load(f)
    if rel == "data.plist":
        check_questions(doc)
        return doc
    fmt = doc.get("format") if isinstance(doc, dict) else None
    if fmt == "lm-particle-1":
        check_particle(doc, root)
    elif fmt == "lm-atlas-1":
        check_atlas(doc, path)
    elif fmt == "lm-timeline-1":
        check_timeline(doc, root)
    return doc


# ---- the tree ----------------------------------------------------------

def required_files(src):
    """(group, path) pairs that must be in the tree."""
    out = []
    for row in common.read_table(os.path.join(src, "required.tsv")):
        for p in common.expand(row["path"]):
            out.append((row["group"], p))
    return out


def check_png(path):
    """Raises if the file is not a whole PNG: every chunk's CRC, then every pixel decoded."""
    with Image.open(path) as img:
        if img.format != "PNG":
            raise ValueError("not a PNG but %s" % img.format)
        img.verify()
    with Image.open(path) as img:
        img.load()
        if not img.width or not img.height:
            raise ValueError("empty picture")


def limits(src):
    return [(r["pattern"], float(r["seconds"])) for r in common.read_table(os.path.join(src, "limits.tsv"))]


def tree_files(root):
    for base, _, files in os.walk(root):
        for name in files:
            if name.startswith(".") or name.endswith(".part"):
                continue
            full = os.path.join(base, name)
            yield os.path.relpath(full, root).replace(os.sep, "/"), full


def check_recorded_voice(full):
    """Problems of a recorded voice against the generated voices' level and peak."""
    x = lmlisten.read(full)
    lufs, peak = lmlisten.loudness(x), lmlisten.true_peak_db(x)
    out = []
    if abs(lufs - lmsound.TARGET_LUFS) > lmsound.LOUDNESS_BAND_LU:
        out.append("%.1f LUFS, %s than the voices' %.1f +- %.1f" % (
            lufs, "louder" if lufs > lmsound.TARGET_LUFS else "quieter", lmsound.TARGET_LUFS, lmsound.LOUDNESS_BAND_LU))
    if peak > lmsound.PEAK_DB:
        out.append("true peak %.2f dBTP, over %.1f" % (peak, lmsound.PEAK_DB))
    return out


def _check_one(rel, full, root, limit_table, recorded=None):
    """The file's first problem, or None. A recorded voice (`recorded` names what
    it is made from) is named with its recording and held to the voices' level."""
    ext = os.path.splitext(rel)[1].lower()
    name = "%s (recorded: %s)" % (rel, recorded) if recorded else rel
    try:
        if ext == ".png":
            check_png(full)
        elif ext == ".mp3":
            secs, rate = mp3_seconds(full)
            if rate != 44100:
                return "%s: sampled at %d Hz, not 44100" % (name, rate)
            for pattern, most in limit_table:
                if fnmatch.fnmatchcase(rel, pattern):
                    if secs > most:
                        return "%s: lasts %.2f s, longer than its %.2f s" % (name, secs, most)
                    break
            if recorded:
                problems = check_recorded_voice(full)
                if problems:
                    return "%s: %s" % (name, "; ".join(problems))
        elif ext in (".ttf", ".otf"):
            check_font(full, rel)
        elif ext in (".plist", ".csb"):
            check_plist(full, rel, root)
        elif os.path.getsize(full) == 0:
            return "%s: empty file" % rel
    except Exception as e:
        return "%s: %s" % (name, e)
    return None


def check_tree(root, src, budgets=None):
    problems = []
    req = required_files(src)
    for _, rel in req:
        if not os.path.isfile(os.path.join(root, rel)):
            problems.append("%s: missing" % rel)
    limit_table = limits(src)
    try:
        recorded = lmsound.recorded_voices(src)
        for rel in lmsound.unused_recordings(src):
            problems.append("%s: replaces no sound of the tree (a recording takes the path of the sound it "
                            "replaces, as recorded/sound/Kasrah/5.ogg)" % rel)
    except Exception as e:
        recorded = {}
        problems.append("recorded voices: %s" % e)
    files = list(tree_files(root))
    with cf.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for res in pool.map(lambda rf: _check_one(rf[0], rf[1], root, limit_table, recorded.get(rf[0])), files):
            if res:
                problems.append(res)
    data = os.path.join(root, "data.plist")
    if os.path.isfile(data):
        try:
            with open(data, "rb") as f:
                count = len(plistlib.load(f))
            for i in range(1, count + 1):
                if not os.path.isfile(os.path.join(root, "sound/pasangharakat/%d.mp3" % i)):
                    problems.append("sound/pasangharakat/%d.mp3: missing (data.plist has %d questions)" % (i, count))
        except Exception:
            pass  # reported above as a decode problem
    for group, most, size in group_sizes(root, src, budgets):
        if size > most:
            problems.append("group %s: %.2f MB, over its budget of %.2f MB" % (group, size / MB, most / MB))
    return problems


def group_sizes(root, src, budgets=None):
    """(group, budget bytes, bytes used) for every group of required.tsv with a budget."""
    if budgets is None:
        budgets = {r["group"]: float(r["megabytes"]) * MB for r in common.read_table(os.path.join(src, "budgets.tsv"))}
    used = {}
    for group, rel in required_files(src):
        full = os.path.join(root, rel)
        if os.path.isfile(full):
            used[group] = used.get(group, 0) + os.path.getsize(full)
    total = sum(os.path.getsize(f) for _, f in tree_files(root))
    used["total"] = total
    return [(g, b, used.get(g, 0)) for g, b in sorted(budgets.items())]
