"""Minimal PNG reading and writing with the standard library only.

The build checks and the mark-position test need real pixels, and the
pipeline must not depend on anything beyond Python and Debian's tools.
"""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


class PngError(ValueError):
    pass


def _chunks(data):
    if not data.startswith(SIGNATURE):
        raise PngError("not a PNG signature")
    pos = len(SIGNATURE)
    while pos < len(data):
        if pos + 8 > len(data):
            raise PngError("truncated chunk header")
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc_at = pos + 8 + length
        if crc_at + 4 > len(data):
            raise PngError("truncated chunk %r" % kind)
        (crc,) = struct.unpack(">I", data[crc_at:crc_at + 4])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise PngError("bad CRC in chunk %r" % kind)
        yield kind, body
        pos = crc_at + 4
        if kind == b"IEND":
            return
    raise PngError("no IEND chunk")


def read_header(path):
    """(width, height) from the IHDR chunk, without decoding pixels."""
    with open(path, "rb") as f:
        head = f.read(33)
    if not head.startswith(SIGNATURE) or head[12:16] != b"IHDR":
        raise PngError("not a PNG")
    return struct.unpack(">II", head[16:24])


def _parse(data):
    ihdr = None
    palette = None
    trns = None
    idat = []
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat.append(body)
    if ihdr is None:
        raise PngError("no IHDR")
    width, height, depth, ctype, comp, filt, interlace = ihdr
    if ctype not in CHANNELS or comp != 0 or filt != 0:
        raise PngError("unsupported PNG header")
    if interlace != 0:
        raise PngError("interlaced PNG (the pipeline writes none)")
    if ctype == 3 and palette is None:
        raise PngError("palette PNG without PLTE")
    try:
        raw = zlib.decompress(b"".join(idat))
    except zlib.error as e:
        raise PngError("pixel data does not inflate: %s" % e)
    bpp_bits = CHANNELS[ctype] * depth
    stride = (width * bpp_bits + 7) // 8
    if len(raw) != height * (stride + 1):
        raise PngError("pixel data has %d bytes, expected %d" % (len(raw), height * (stride + 1)))
    return width, height, depth, ctype, palette, trns, raw, stride


def verify(path):
    """Checks that a file is a whole, inflatable PNG; returns (width, height)."""
    with open(path, "rb") as f:
        data = f.read()
    width, height, _, _, _, _, raw, stride = _parse(data)
    if width == 0 or height == 0:
        raise PngError("empty picture")
    for y in range(height):
        if raw[y * (stride + 1)] > 4:
            raise PngError("bad filter type in row %d" % y)
    return width, height


def _unfilter(raw, height, stride, step):
    out = bytearray(height * stride)
    prior = bytearray(stride)
    for y in range(height):
        at = y * (stride + 1)
        kind = raw[at]
        row = bytearray(raw[at + 1:at + 1 + stride])
        if kind == 1:
            for i in range(step, stride):
                row[i] = (row[i] + row[i - step]) & 255
        elif kind == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, prior))
        elif kind == 3:
            for i in range(stride):
                left = row[i - step] if i >= step else 0
                row[i] = (row[i] + ((left + prior[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = row[i - step] if i >= step else 0
                c = prior[i - step] if i >= step else 0
                b = prior[i]
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - c - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif kind != 0:
            raise PngError("bad filter type %d" % kind)
        out[y * stride:(y + 1) * stride] = row
        prior = row
    return out


def read_alpha(path):
    """(width, height, alpha bytes row-major) of an 8-bit PNG of any colour type."""
    w, h, rgba = read_rgba(path)
    return w, h, bytes(rgba[3::4])


def read_rgba(path):
    """(width, height, RGBA bytes row-major) for 8-bit PNGs (and palette PNGs of depth 1-8)."""
    with open(path, "rb") as f:
        data = f.read()
    width, height, depth, ctype, palette, trns, raw, stride = _parse(data)
    if depth != 8 and ctype != 3:
        raise PngError("only 8-bit samples are read")
    step = max(1, CHANNELS[ctype] * depth // 8)
    pix = _unfilter(raw, height, stride, step)
    out = bytearray(width * height * 4)
    if ctype == 6:
        out[:] = pix
    elif ctype == 2:
        out[0::4] = pix[0::3]
        out[1::4] = pix[1::3]
        out[2::4] = pix[2::3]
        out[3::4] = b"\xff" * (width * height)
    elif ctype == 0:
        out[0::4] = pix
        out[1::4] = pix
        out[2::4] = pix
        out[3::4] = b"\xff" * (width * height)
    elif ctype == 4:
        out[0::4] = pix[0::2]
        out[1::4] = pix[0::2]
        out[2::4] = pix[0::2]
        out[3::4] = pix[1::2]
    else:
        table = []
        alphas = trns or b""
        for i in range(len(palette) // 3):
            a = alphas[i] if i < len(alphas) else 255
            table.append(bytes(palette[3 * i:3 * i + 3]) + bytes([a]))
        per_byte = 8 // depth
        mask = (1 << depth) - 1
        o = 0
        for y in range(height):
            row = pix[y * stride:(y + 1) * stride]
            if depth == 8:
                idx = row
            else:
                idx = [(b >> (8 - depth * (k + 1))) & mask for b in row for k in range(per_byte)][:width]
            for i in idx[:width]:
                out[o:o + 4] = table[i] if i < len(table) else b"\0\0\0\0"
                o += 4
    return width, height, out


def write_rgba(path, width, height, rgba):
    """Writes 8-bit RGBA without filtering; used for test renders and sheets."""
    stride = width * 4
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        raw += rgba[y * stride:(y + 1) * stride]

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(SIGNATURE)
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
        f.write(chunk(b"IEND", b""))


def ink_box(width, height, alpha, threshold=64):
    """Bounding box (x0, y0, x1, y1), exclusive ends, of pixels with alpha >= threshold; None if empty."""
    x0, y0, x1, y1 = width, height, -1, -1
    for y in range(height):
        row = alpha[y * width:(y + 1) * width]
        xs = [x for x, a in enumerate(row) if a >= threshold]
        if xs:
            y0 = min(y0, y)
            y1 = y
            x0 = min(x0, xs[0])
            x1 = max(x1, xs[-1])
    if y1 < 0:
        return None
    return x0, y0, x1 + 1, y1 + 1
