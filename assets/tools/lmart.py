"""Pictures: SVG templates plus data, rendered by rsvg-convert (text through Pango).

catalog.json lists the pictures. An entry names a template and parameters; an
entry with "each" (a list of parameter sets) or "table" (a TSV under
assets/data) is a family, its output path formatted with each row. Parameters
and templates may use ${name} for palette colours and other parameters, and a
parameter "@icons/x.svg" pulls in that file.

Kinds: "svg" renders as is; "svg-source" writes the filled-in SVG itself
(a scalable picture for the desktop, such as the app's icon); "letter" centres
the ink in the box (and with "margin" cuts the box's height down to the ink
plus that margin; with "body" its font size is chosen so that the letter's
body, its largest piece of ink, is that tall);
"mark" keeps only the mark of a "base+mark" text (the base glyph is rendered
alone and cut away) and crops it around its ink; with "double": "dx,dy" the
mark is drawn twice, the copy moved by that many pixels (tanwin from two
single strokes); "shape" is a mark drawn by its template, doubled and
cropped the same way. An entry with "densities": [2, 3, ...] also makes
"name@2x.png"... with that many times the pixels each way, for the pictures
the scenes draw enlarged.
"""
import json
import os
import re
import string
import subprocess
import tempfile

import PIL
from PIL import Image, ImageChops, ImageFilter

import common

QUANT = ["pngquant", "--quality=65-95", "--speed", "3", "--strip", "--force"]


def library_versions():
    return ["Pillow " + PIL.__version__]


def _art(src):
    return os.path.join(src, "art")


def jobs(stage, src):
    art = _art(src)
    # catalog.json, then each area's own catalog-<area>.json in name order.
    catalog = []
    names = ["catalog.json"] + sorted(n for n in os.listdir(art) if n.startswith("catalog-") and n.endswith(".json"))
    for name in names:
        with open(os.path.join(art, name), encoding="utf-8") as f:
            catalog += json.load(f)
    with open(os.path.join(art, "palette.json"), encoding="utf-8") as f:
        palette = json.load(f)
    out = []
    for entry in catalog:
        rows = [{}]
        if "each" in entry:
            rows = entry["each"]
        elif "table" in entry:
            rows = common.read_table(os.path.join(src, "data", entry["table"]))
        for row in rows:
            params = dict(entry.get("params", {}))
            params.update(row)
            target = entry["out"].format(**params)
            template = os.path.join(art, "templates", entry["template"])
            sources = [template, os.path.join(art, "palette.json"), os.path.join(art, "defs.svg")]
            for v in params.values():
                if isinstance(v, str) and v.startswith("@"):
                    sources.append(os.path.join(art, v[1:]))
            if "table" in entry:
                sources.append(os.path.join(src, "data", entry["table"]))
            spec = {"params": params, "palette": palette, "art": art, "quantize": entry.get("quantize", True)}
            out.append({"kind": entry.get("kind", "svg"), "out": target, "sources": sources, "spec": spec})
            # Pictures the scenes draw enlarged come denser too: the engine
            # draws the one closest to a pixel a screen pixel.
            for d in entry.get("densities", []):
                base, ext = os.path.splitext(target)
                out.append({"kind": entry.get("kind", "svg"), "out": "%s@%dx%s" % (base, d, ext),
                            "sources": sources, "spec": dict(spec, density=d)})
    return out


def _svg_text(job, extra=None):
    spec = job["spec"]
    art = spec["art"]
    values = dict(spec["palette"])
    params = dict(spec["params"])
    if extra:
        params.update(extra)
    for k, v in params.items():
        if isinstance(v, str) and v.startswith("@"):
            with open(os.path.join(art, v[1:]), encoding="utf-8") as f:
                v = f.read()
        values[k] = v
    # Parameters may refer to palette entries and to each other: substitute until stable.
    for _ in range(4):
        changed = False
        for k, v in values.items():
            if isinstance(v, str) and "$" in v:
                nv = string.Template(v).safe_substitute(values)
                if nv != v:
                    values[k] = nv
                    changed = True
        if not changed:
            break
    # "=expr" parameters are arithmetic on other parameters, so one template fits every size.
    pending = {k: v[1:] for k, v in values.items() if isinstance(v, str) and v.startswith("=")}
    for k in pending:
        del values[k]
    while pending:
        ready = {k: e for k, e in pending.items() if all(n in values for n in compile(e, k, "eval").co_names)}
        if not ready:
            raise ValueError("parameters refer to each other or to unknown names: %s" % ", ".join(sorted(pending)))
        for k, e in ready.items():
            values[k] = _calc(e, values)
            del pending[k]
    with open(os.path.join(art, "defs.svg"), encoding="utf-8") as f:
        values["defs"] = string.Template(f.read()).safe_substitute(values)
    with open(job["sources"][0], encoding="utf-8") as f:
        text = string.Template(f.read()).substitute(values)
    return text


def _calc(expr, values):
    names = {}
    for k, v in values.items():
        try:
            names[k] = float(v)
        except (TypeError, ValueError):
            pass
    code = compile(expr, "<param>", "eval")
    for name in code.co_names:
        if name not in names:
            raise ValueError("unknown name %r in %r" % (name, expr))
    result = eval(code, {"__builtins__": {}}, names)
    return ("%.2f" % result).rstrip("0").rstrip(".")


def _render(svg_text, png, what):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, encoding="utf-8") as f:
        f.write(svg_text)
        svg = f.name
    try:
        common.run(["rsvg-convert", "--format", "png", "-o", png, svg], what)
    finally:
        os.remove(svg)
    if not os.path.exists(png) or os.path.getsize(png) == 0:
        raise common.ToolError("%s: rsvg-convert wrote nothing" % what)


def quantize(path, what):
    """Fewer colours where pngquant keeps the picture good; the smaller file wins."""
    r = subprocess.run(QUANT + ["--output", path + ".q", path], capture_output=True)
    # 98/99: the result would be too poor; the full-colour picture is kept then.
    if r.returncode == 0 and os.path.exists(path + ".q"):
        if os.path.getsize(path + ".q") < os.path.getsize(path):
            os.replace(path + ".q", path)
        else:
            os.remove(path + ".q")
    elif r.returncode not in (98, 99):
        raise common.ToolError("%s: pngquant exited with %d: %s" % (what, r.returncode, r.stderr.decode()[-400:]))
    if os.path.exists(path + ".q"):
        os.remove(path + ".q")


def _body_and_ink(img):
    """(height of the largest 8-connected group of ink, ink width, ink height) of
    a render, the ink being alpha >= 128. The largest group is the letter's body:
    its dots and small strokes are groups of their own."""
    alpha = img.getchannel("A")
    w, h = alpha.size
    on = [v >= 128 for v in alpha.tobytes()]
    seen = bytearray(w * h)
    best, xs, ys = (0, 0), [], []
    for start in range(w * h):
        if not on[start] or seen[start]:
            continue
        seen[start] = 1
        todo, top, bottom, count = [start], h, -1, 0
        while todo:
            at = todo.pop()
            x, y = at % w, at // w
            count += 1
            top, bottom = min(top, y), max(bottom, y)
            xs.append(x)
            ys.append(y)
            for ny in (y - 1, y, y + 1):
                for nx in (x - 1, x, x + 1):
                    if 0 <= nx < w and 0 <= ny < h and on[ny * w + nx] and not seen[ny * w + nx]:
                        seen[ny * w + nx] = 1
                        todo.append(ny * w + nx)
        if count > best[0]:
            best = (count, bottom - top + 1)
    if not xs:
        return None
    return best[1], max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def _letter_size(job, tmp, what):
    """The font size that gives the letter's body the set height ("body"), so the
    28 look even in size; within "max_width" and "max_height" of ink. Letters of
    one "families" group (the same body, other dots) share the smallest of
    their sizes, so a dotted letter is never drawn larger than its twin."""
    p = job["spec"]["params"]
    size = float(p["size"])
    if "body" not in p:
        return size, 1.0
    group = next((g for g in p.get("families", "").split() if p["char"] in g), p["char"])
    width = float(p["width"])
    scale = None
    for char in group:
        _render(_svg_text(job, {"x": str(width / 2), "char": char}), tmp, what)
        measured = _body_and_ink(_open(tmp))
        if measured is None:
            raise common.ToolError("%s: the letter %s rendered empty (is the font installed?)" % (what, char))
        body, ink_w, ink_h = measured
        limits = [float(p["body"]) / body, float(p["max_width"]) / ink_w, float(p["max_height"]) / ink_h]
        scale = min(limits + ([scale] if scale is not None else []))
    return round(size * scale, 2), scale


def _letter(job, tmp, what):
    p = job["spec"]["params"]
    width = float(p["width"])
    size, scale = _letter_size(job, tmp, what)
    # A letter drawn larger has thicker stems of its own: it is emboldened less,
    # so it stays as heavy as the rest and its small counters (heh) stay open.
    look = {"size": "%g" % size, "stroke": "%.2f" % (float(p["stroke"]) / max(1.0, scale) ** 2)}
    _render(_svg_text(job, dict(look, x=str(width / 2))), tmp, what)
    img = _open(tmp)
    w, h = img.size
    box = _ink_box(img)
    if box is None:
        raise common.ToolError("%s: the letter rendered empty (is the font installed?)" % what)
    x0, y0, x1, y1 = box
    if x0 == 0 or y0 == 0 or x1 == w or y1 == h:
        raise common.ToolError("%s: the letter touches the edge of its box %s" % (what, box))
    # "shifts" moves some letters by more than their table's nudge: "char:px ...".
    extra = dict(item.split(":") for item in p.get("shifts", "").split())
    shift = width / 2 - (x0 + x1) / 2 + float(p.get("nudge", 0)) + float(extra.get(p["char"], 0))
    # The list mode puts its marks at fixed heights near the box's top and
    # bottom edges, so each letter's ink is centred vertically too: a short
    # letter such as alif then has its marks as close below as above.
    drop = round(float(p["height"]) / 2 - (y0 + y1) / 2)
    svg = _svg_text(job, dict(look, x="%.2f" % (width / 2 + shift), baseline="%g" % (float(p["baseline"]) + drop)))
    _render(svg, tmp, what)
    crop = (0, 0, w, h)
    if "margin" in p:
        crop = _crop_rows(tmp, int(p["margin"]), what)
    return [svg], None, crop


def _crop_rows(path, margin, what):
    """Cuts the box down to the ink's rows plus margin above and below, about
    the box's middle, so the picture's centre stays the ink's centre. The
    scenes put marks at a fixed distance inside the box's top and bottom
    edges; in a box cropped to the ink they sit that close to every letter."""
    img = _open(path)
    w, h = img.size
    box = _ink_box(img)
    half = max(h / 2 - box[1], box[3] - h / 2) + margin
    top = max(0, int(h / 2 - half))
    rows = h - 2 * top
    img.crop((0, top, w, top + rows)).save(path, format="PNG")
    return 0, top, w, rows


def _open(path):
    """The picture as 8-bit straight-alpha RGBA, read whole."""
    with Image.open(path) as img:
        return img.convert("RGBA")


def _ink_box(img):
    """(x0, y0, x1, y1), exclusive ends, of the pixels with any alpha; None if there are none."""
    return img.getchannel("A").getbbox()


def _doubled(img, dx, dy):
    """The mark with a second copy moved by (dx, dy) drawn over it.

    The font's own tanwin strokes nearly touch, and the emboldening closes
    the gap, so at the small scales of the scenes fathatain and kasratain
    read as one stroke; two single strokes at a chosen spacing stay two.
    Straight-alpha "over", the moved copy on top.
    """
    moved = Image.new("RGBA", img.size)
    moved.paste(img, (dx, dy))
    return Image.alpha_composite(img, moved)


def _mark(job, tmp, what):
    p = job["spec"]["params"]
    base_png = tmp + ".base.png"
    full_svg = _svg_text(job, {"text": p["base"] + p["glyph"]})
    try:
        _render(_svg_text(job, {"text": p["base"]}), base_png, what)
        _render(full_svg, tmp, what)
        base = _open(base_png).getchannel("A")
        img = _open(tmp)
    finally:
        if os.path.exists(base_png):
            os.remove(base_png)
    if base.size != img.size:
        raise common.ToolError("%s: base and mark renders differ in size" % what)
    # Cut away the base glyph with a margin of 2 px, so no antialiased rim stays:
    # the base's ink grown by 2 px each way clears the alpha under it.
    keep = base.filter(ImageFilter.MaxFilter(5)).point(lambda a: 0 if a else 255)
    img.putalpha(ImageChops.darker(img.getchannel("A"), keep))
    if p.get("double"):
        img = _doubled(img, *(int(v) for v in p["double"].split(",")))
    box = _ink_box(img)
    if box is None:
        raise common.ToolError("%s: no mark left after removing the base" % what)
    crop = _crop_to_ink(tmp, img, box, int(p.get("pad", 4)), what)
    # The base cut away by drawing it wider in black into a mask.
    cut = _svg_text(job, {"text": p["base"], "fill": "#000000", "edge": "#000000",
                          "stroke": "%g" % (float(p["stroke"]) + 4)})
    return [full_svg], cut, crop


def _shape(job, tmp, what):
    """A mark drawn by its template (not a font glyph), doubled and cropped like a glyph mark."""
    p = job["spec"]["params"]
    svg = _svg_text(job)
    _render(svg, tmp, what)
    img = _open(tmp)
    if p.get("double"):
        img = _doubled(img, *(int(v) for v in p["double"].split(",")))
    box = _ink_box(img)
    if box is None:
        raise common.ToolError("%s: the shape rendered empty" % what)
    return [svg], None, _crop_to_ink(tmp, img, box, int(p.get("pad", 4)), what)


def _crop_to_ink(tmp, img, box, pad, what):
    w, h = img.size
    x0, y0, x1, y1 = box
    if x0 < pad or y0 < pad or x1 > w - pad or y1 > h - pad:
        raise common.ToolError("%s: the mark touches the edge of the render canvas" % what)
    # Crop symmetrically about the ink centre, so the sprite's anchor is the mark's middle.
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    half_w = int((x1 - x0) / 2 + pad + 0.999)
    half_h = int((y1 - y0) / 2 + pad + 0.999)
    left, top = int(round(cx - half_w)), int(round(cy - half_h))
    cw, ch = 2 * half_w, 2 * half_h
    # Pixels of the crop outside the render come out transparent.
    img.crop((left, top, left + cw, top + ch)).save(tmp, format="PNG")
    return left, top, cw, ch


def _dense(job, layers, cut, crop, tmp, what):
    """The picture at `density` times its pixels: the same drawing (cut, doubled
    and cropped as the plain picture was) rendered zoomed, so every variant
    shows exactly the plain one's area."""
    d = job["spec"]["density"]
    p = job["spec"]["params"]
    left, top, cw, ch = crop

    def inner(svg):
        return re.sub(r"^\s*<\?xml[^>]*>", "", svg)
    mask, masked = "", ""
    if cut:
        mask = ('<mask id="lmcut" maskUnits="userSpaceOnUse" x="-10000" y="-10000" width="20000" height="20000">'
                '<rect x="-10000" y="-10000" width="20000" height="20000" fill="#FFFFFF"/>%s</mask>' % inner(cut))
        masked = ' mask="url(#lmcut)"'
    copies = '<use href="#lmpic"/>'
    if p.get("double"):
        dx, dy = (int(v) for v in p["double"].split(","))
        copies += '<use href="#lmpic" transform="translate(%d %d)"/>' % (dx, dy)
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%g %g %g %g">'
           '<defs>%s<g id="lmpic"%s>%s</g></defs>%s</svg>'
           % (cw * d, ch * d, left, top, cw, ch, mask, masked, "".join(inner(x) for x in layers), copies))
    _render(svg, tmp, what)
    with Image.open(tmp) as img:
        w, h = img.size
    if (w, h) != (cw * d, ch * d):
        raise common.ToolError("%s: rendered %dx%d, not %dx%d" % (what, w, h, cw * d, ch * d))


def build(job, tmp):
    what = "%s from %s" % (job["out"], os.path.relpath(job["sources"][0], os.path.dirname(job["spec"]["art"])))
    kind = job["kind"]
    try:
        svg_text = None if kind not in ("svg", "svg-source") else _svg_text(job)
    except (KeyError, ValueError) as e:
        raise common.ToolError("%s: template parameter missing or bad: %s" % (what, e))
    if kind == "svg-source":
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(svg_text)
        return
    makers = {"letter": _letter, "mark": _mark, "shape": _shape}
    if kind == "svg" and "density" not in job["spec"]:
        _render(svg_text, tmp, what)
    elif kind == "svg":
        w, h = (int(float(v)) for v in re.findall(r'<svg[^>]*?width="([\d.]+)"[^>]*?height="([\d.]+)"', svg_text)[0])
        _dense(job, [svg_text], None, (0, 0, w, h), tmp, what)
    elif kind in makers:
        recipe = makers[kind](job, tmp, what)
        if "density" in job["spec"]:
            _dense(job, *recipe, tmp, what)
    else:
        raise common.ToolError("%s: unknown kind %r" % (what, kind))
    if job["spec"].get("quantize", True):
        quantize(tmp, what)
