"""The sing-along song, from one score (assets/song/zarirur.json):

- sound/zarirur.mp3: the accompaniment written as MIDI (python3-mido) and played by
  FluidSynth with a General MIDI soundfont, and a sung syllable per melody note made
  by espeak-ng at the note's own pitch and fitted to its length by rubberband; the
  vocal stem must start each syllable within 50 ms of its subtitle segment (checked
  with aubio's onset detector) and sit clearly above the accompaniment.
- lagu/subtitle.png, lagu/subtitle.plist: the subtitle lines' plain and highlighted
  pictures as one atlas.
- lagu/zarirur/subtitle.plist: the line lists the song episodes highlight, each
  segment as long as its note and as wide as its syllable's glyphs.
"""
import array
import concurrent.futures as cf
import json
import math
import os
import plistlib
import re
import shutil
import statistics
import subprocess
import tempfile
import wave

import numpy as np

import common
import lmletters
import lmlisten

DEBIAN_PY = "/usr/bin/python3"  # the interpreter that sees python3-mido and python3-pil
HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 44100
ONSET_LIMIT = 0.050
ESPEAK_FLAT_HZ = 9  # espeak sings this much under the pitch it is asked for
CHANNELS = {"melody": 0, "chords": 1, "bass": 2, "bell": 3, "drums": 9}
KICK, SNARE, HAT, CRASH = 36, 38, 42, 49
LINE_STYLE = {
    "latin_font": "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf", "latin_size": 28,
    "arabic_font": "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Bold.ttf", "arabic_size": 34,
    "stroke": 4, "margin": 8, "gap": 6, "word_gap": 22, "height": 58, "baseline": 41,
    "plain": "#FFFFFF", "highlight": "#FFC83D", "outline": "#4A3A66",
}
SEMI = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi_note(name):
    m = re.match(r"^([A-G])(#|b)?(-?\d)$", name)
    if not m:
        raise ValueError("bad note %r" % name)
    return SEMI[m.group(1)] + {"#": 1, "b": -1, None: 0}[m.group(2)] + 12 * (int(m.group(3)) + 1)


def hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def _score_path(src):
    return os.path.join(src, "song", "zarirur.json")


def _versions():
    out = []
    for cmd in (["fluidsynth", "--version"], ["rubberband", "--version"], ["aubioonset", "--help"]):
        try:
            r = subprocess.run(cmd, capture_output=True, text=True, timeout=20)
            text = (r.stdout + r.stderr).strip().splitlines()
            out.append(text[0] if text else cmd[0])
        except (OSError, subprocess.SubprocessError):
            out.append(cmd[0] + " missing")
    return out


def jobs(stage, src):
    if stage != "song":
        return []
    score = _score_path(src)
    helpers = [os.path.join(HERE, n) for n in ("song_midi.py", "song_lines.py", "lmletters.py", "lmlisten.py")]
    helpers += [os.path.join(src, "data", n) for n in ("letters.tsv", "signs.tsv")]
    with open(score, encoding="utf-8") as f:
        sf = json.load(f)["soundfont"]
    spec = {"versions": _versions(), "soundfont_bytes": os.path.getsize(sf) if os.path.exists(sf) else 0}
    return [{"kind": kind, "out": out, "sources": [score] + helpers, "spec": spec}
            for kind, out in (("song", "sound/zarirur.mp3"), ("sheet", "lagu/subtitle.png"),
                              ("atlas", "lagu/subtitle.plist"), ("timeline", "lagu/zarirur/subtitle.plist"))]


# ---- the score as timed events

def _tokens(text):
    for tok in text.split():
        name, _, beats = tok.partition(":")
        yield name, float(beats or 1)


def lyric(score, src):
    """Each line's syllables from the letter table: (shown, sung phonemes, Arabic letter
    on a name's first note), two a letter."""
    table = lmletters.by_key(src)
    for kind, tune in score["tunes"].items():
        for li, line in enumerate(tune["lines"]):
            rows = []
            for key in line["letters"].split():
                if key not in table:
                    raise common.ToolError("%s line %d: %r is neither a letter of data/letters.tsv nor a sign of "
                                           "data/signs.tsv" % (kind, li + 1, key))
                r = table[key]
                shown, sung = lmletters.name_syllables(r["name"]), lmletters.sung_syllables(r["say"])
                rows += [[shown[0], "[[%s]]" % sung[0], r["char"], key], [shown[1], "[[%s]]" % sung[1], "", key]]
            line["lyric"] = rows


def plan(score, src=None):
    """Every note of every part in absolute seconds, the sung syllables, and the
    subtitle lines of one verse and one car ride (times from the episode's start).
    One tempo throughout: a section plays its beats and rests for what is left of its
    episode's span (less than a beat)."""
    lyric(score, src or os.path.dirname(HERE))
    notes, syllables, section_starts = [], [], []
    lines = {"verse": [], "car": []}
    t0 = 0.0
    b = 60.0 / score["bpm"]
    for si, sec in enumerate(score["sections"]):
        kind = sec["kind"]
        beats = sec.get("beats") or score["tunes"][kind]["beats"]
        rest = sec["seconds"] - beats * b
        if not -1e-6 <= rest < b:
            raise common.ToolError("section %d: %d beats at %g bpm last %.3f s, not up to a beat under its %.3f s"
                                   % (si, beats, score["bpm"], beats * b, sec["seconds"]))
        section_starts.append((t0, kind))
        if kind in ("verse", "car"):
            _tune(score, kind, t0, b, notes, sung=True, syllables=syllables, section=si,
                  lines=lines[kind] if not lines[kind] else None)
            _groove(notes, t0, beats, b, busy=kind == "car")
        else:
            at = 0.0
            for part in sec["plays"]:
                name, _, n = part.partition(":")
                if name in score["tunes"]:
                    _tune(score, name, t0 + at * b, b, notes, sung=False)
                    _groove(notes, t0 + at * b, score["tunes"][name]["beats"], b, busy=name == "car")
                    at += score["tunes"][name]["beats"]
                else:
                    _fill(score, name, int(n), t0 + at * b, b, notes)
                    at += int(n)
            if abs(at - beats) > 1e-9:
                raise common.ToolError("section %d plays %g beats, not %d" % (si, at, beats))
        t0 += sec["seconds"]
    return {"notes": notes, "syllables": syllables, "lines": lines, "length": t0, "sections": section_starts}


def _tune(score, kind, start, b, notes, sung, syllables=None, section=0, lines=None):
    tune = score["tunes"][kind]
    at = 0.0
    for name, beats in _tokens(tune["chords"]):
        root = score["key_chords"][name]
        for p in root:
            notes.append([start + at * b, beats * b * 0.95, CHANNELS["chords"], midi_note(p), 52])
        bass = midi_note(root[0]) - 12
        for k in range(int(beats)):
            notes.append([start + (at + k) * b, b * 0.8, CHANNELS["bass"], bass if k % 2 == 0 else bass + 7, 84])
        at += beats
    prev_end = 0.0
    for li, line in enumerate(tune["lines"]):
        t = line["start"]
        segs = []
        toks = list(_tokens(line["notes"]))
        if len(toks) != len(line["lyric"]):
            raise common.ToolError("%s line %d: %d notes but %d syllables" % (kind, li + 1, len(toks), len(line["lyric"])))
        for k, ((name, beats), lyr) in enumerate(zip(toks, line["lyric"])):
            pitch = midi_note(name)
            on, dur = start + t * b, beats * b
            notes.append([on, dur * 0.9, CHANNELS["melody"], pitch + 12, 46 if sung else 92])
            if not sung and k % 2 == 0:
                notes.append([on, dur * 0.8, CHANNELS["bell"], pitch + 24, 60])
            if sung:
                syllables.append({"start": on, "length": dur, "pitch": pitch, "say": lyr[1], "show": lyr[0],
                                  "letter": lyr[3],
                                  "where": "%s at %.2f s, line %d, syllable %d \"%s\"" % (kind, start, li + 1, k + 1, lyr[0])})
            segs.append({"lama": dur, "show": lyr[0], "ar": lyr[2], "letter": lyr[3]})
            t += beats
        if lines is not None:
            lines.append({"delay": line["start"] * b - prev_end, "segments": segs})
        prev_end = t * b


def _groove(notes, start, beats, b, busy):
    d = CHANNELS["drums"]
    for k in range(int(beats)):
        t = start + k * b
        notes.append([t, 0.1, d, KICK if k % 2 == 0 else SNARE, 88 if k % 2 == 0 else 70])
        notes.append([t, 0.05, d, HAT, 44])
        notes.append([t + b / 2, 0.05, d, HAT, 34])
        if busy and k % 2 == 1:
            notes.append([t + b * 0.75, 0.05, d, KICK, 60])


def _fill(score, name, beats, start, b, notes):
    d = CHANNELS["drums"]
    if name == "pickup":
        chord = score["key_chords"]["G"]
        for k in range(beats):
            t = start + k * b
            notes.append([t, 0.1, d, SNARE if k >= beats - 2 else KICK, 60 + 6 * k])
            notes.append([t + b / 2, 0.1, d, SNARE if k == beats - 1 else HAT, 50])
        for p in chord:
            notes.append([start + (beats - 2) * b, 2 * b * 0.9, CHANNELS["chords"], midi_note(p), 56])
    elif name in ("tag", "end"):
        chord = score["key_chords"]["C"]
        ring = beats * b * (0.95 if name == "tag" else 0.6)
        for p in chord:
            notes.append([start, ring, CHANNELS["chords"], midi_note(p), 60])
            notes.append([start, ring, CHANNELS["melody"], midi_note(p) + 24, 50])
        notes.append([start, ring, CHANNELS["bass"], midi_note(chord[0]) - 12, 80])
        notes.append([start, 0.3, d, CRASH, 70])
        notes.append([start, 0.1, d, KICK, 90])
        if name == "tag":
            for k in range(2, beats):
                notes.append([start + k * b, 0.05, d, HAT, 40])
    else:
        raise common.ToolError("unknown part %r" % name)


# ---- audio

def _wav_read(path):
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2 or w.getframerate() != RATE:
            raise common.ToolError("%s: expected 44.1 kHz 16-bit mono" % path)
        a = array.array("h")
        a.frombytes(w.readframes(w.getnframes()))
    return a


def _wav_write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


def _seconds(path):
    with wave.open(path, "rb") as w:
        return w.getnframes() / float(w.getframerate())


def _sing(syl, voice, work, index):
    """One syllable at its note's pitch, as long as its note (times `fill`)."""
    d = os.path.join(work, "s%03d" % index)
    os.makedirs(d, exist_ok=True)
    name = "lmsing"
    with open(os.path.join(d, name), "w") as f:
        # A flat pitch (both limits at the note) and formants raised a little: a child's sung voice.
        f.write("name %s\nlanguage %s\ngender female\npitch %d %d\n" % (name, voice["language"], *(
            [int(round(hz(syl["pitch"]))) + ESPEAK_FLAT_HZ] * 2)))
        for k, pct in enumerate((100, 114, 114, 112, 110, 110)):
            f.write("formant %d %d 100 100\n" % (k, pct))
    target = syl["length"] * voice["fill"]
    raw, trimmed, fitted = (os.path.join(d, n) for n in ("raw.wav", "trim.wav", "fit.wav"))
    speed = 175
    for _ in range(3):
        r = subprocess.run(["espeak-ng", "--load", "-v", name, "-z", "-s", str(speed), "-w", raw, syl["say"]],
                           cwd=d, capture_output=True, timeout=60)
        if r.returncode != 0:
            raise common.ToolError("%s: espeak-ng failed: %s" % (syl["where"], r.stderr.decode(errors="replace")))
        common.run(["sox", raw, "-D", "-r", str(RATE), "-b", "16", "-c", "1", trimmed,
                    "silence", "1", "0.005", "-45d", "reverse", "silence", "1", "0.005", "-45d", "reverse"],
                   syl["where"])
        got = _seconds(trimmed)
        ratio = target / got if got > 0 else 1.0
        if 0.94 <= ratio <= 1.6 or speed in (80, 320):
            break
        speed = max(80, min(320, int(round(speed / ratio))))
    common.run(["rubberband", "-q", "-F", "-D", "%.5f" % target, trimmed, fitted], syl["where"])
    out = os.path.join(d, "final.wav")
    common.run(["sox", fitted, "-D", "-r", str(RATE), "-b", "16", "-c", "1", out,
                "fade", "t", "0.006", "-0", "0.03"], syl["where"])
    return out


def _sox_peak_db(path):
    r = subprocess.run(["sox", path, "-n", "stats"], capture_output=True, text=True)
    m = re.search(r"^Pk lev dB\s+(-?[\d.]+|-inf)", r.stderr, re.M)
    if r.returncode != 0 or not m:
        raise common.ToolError("song: no peak level for %s" % path)
    return -200.0 if m.group(1) == "-inf" else float(m.group(1))


def render(score, work, jobs_n=None):
    """Renders the song into work/; returns (mix path, report dict)."""
    p = plan(score)
    length = p["length"]
    n = int(round(length * RATE))

    events = {"programs": {str(CHANNELS[k]): v for k, v in score["programs"].items()}, "notes": p["notes"]}
    ev_path, mid = os.path.join(work, "events.json"), os.path.join(work, "song.mid")
    with open(ev_path, "w") as f:
        json.dump(events, f)
    common.run([DEBIAN_PY, os.path.join(HERE, "song_midi.py"), ev_path, mid], "song MIDI")
    synth = os.path.join(work, "synth.wav")
    common.run(["fluidsynth", "-ni", "-q", "-g", "1.0", "-R", "0", "-C", "0", "-r", str(RATE), "-F", synth,
                score["soundfont"], mid], "song accompaniment", timeout=300)
    accomp_wav = os.path.join(work, "accomp.wav")
    # FluidSynth plays on past the last note: cut at the score's end, mono, no dither.
    common.run(["sox", synth, "-D", "-b", "16", "-c", "1", "-r", str(RATE), accomp_wav, "remix", "-",
                "trim", "0", "%.5f" % length, "fade", "t", "0", "-0", "0.8"], "song accompaniment")
    accomp = _wav_read(accomp_wav)
    accomp.extend([0] * (n - len(accomp)))

    voice = score["voice"]
    syls = p["syllables"]
    with cf.ThreadPoolExecutor(max_workers=jobs_n or os.cpu_count() or 2) as pool:
        files = list(pool.map(lambda a: _sing(a[1], voice, work, a[0]), enumerate(syls)))
    stem = array.array("h", [0]) * n
    lead = voice["lead_s"]
    for syl, path in zip(syls, files):
        s = _wav_read(path)
        a = int(round((syl["start"] - lead) * RATE))
        stem[a:a + len(s)] = s
    stem_path = os.path.join(work, "vocal.wav")
    _wav_write(stem_path, stem)

    report = _check_onsets(stem_path, syls)

    # Loudness (LUFS) of the voice and of the accompaniment under it, over the sung
    # sections; the instrumental sections are brought to the accompaniment's level there,
    # so the backing does not drop away when the voice stops.
    spans = [(t, t + sec["seconds"], kind) for (t, kind), sec in zip(p["sections"], score["sections"])]
    vox, acc = np.array(stem, dtype=np.float64) / 32768.0, np.array(accomp, dtype=np.float64) / 32768.0

    def over(x, kinds):
        return np.concatenate([x[int(t0 * RATE):int(t1 * RATE)] for t0, t1, k in spans if k in kinds])

    sung_kinds = ("verse", "car")
    v_lufs, a_lufs = lmlisten.loudness(over(vox, sung_kinds)), lmlisten.loudness(over(acc, sung_kinds))
    v_gain = 10 ** ((voice["stem_lufs"] - v_lufs) / 20)
    a_target = voice["stem_lufs"] - voice["accomp_below_lu"]
    envelope = np.ones(len(acc))
    ramp = int(0.05 * RATE)
    for t0, t1, kind in spans:
        lo, hi = int(t0 * RATE), min(int(t1 * RATE), len(acc))
        part = acc[lo:hi]
        here = lmlisten.loudness(part) if kind not in sung_kinds else a_lufs
        envelope[lo:hi] = 10 ** ((a_target - here) / 20)
    # Short ramps at the section edges: no click where the gain steps.
    kernel = np.ones(ramp) / ramp
    envelope = np.convolve(np.pad(envelope, (ramp // 2, ramp - ramp // 2 - 1), mode="edge"), kernel, mode="valid")
    mix = vox * v_gain + acc * envelope
    peak = lmlisten.true_peak_db(mix)
    limit = 10 ** (min(0.0, -1.0 - peak) / 20)  # true peaks under -1 dBFS: no clipping
    mix *= limit
    mix_path = os.path.join(work, "mix.wav")
    _wav_write(mix_path, array.array("h", np.clip(np.round(mix * 32767), -32768, 32767).astype(np.int16).tobytes()))
    report.update({
        "vocal_lufs": round(lmlisten.loudness(over(vox * v_gain * limit, sung_kinds)), 2),
        "accomp_lufs": round(lmlisten.loudness(over(acc * envelope * limit, sung_kinds)), 2),
        "intro_lufs": round(lmlisten.loudness(over(acc * envelope * limit, ("intro", "outro"))), 2),
        "mix_true_peak_db": round(lmlisten.true_peak_db(mix), 2), "length_s": round(length, 3),
        "syllables": len(syls)})
    above = report["vocal_lufs"] - report["accomp_lufs"]
    if not 4.0 <= above <= 6.0:
        raise common.ToolError("song: the voice is %.1f LU over the accompaniment, not 4 to 6" % above)
    if abs(report["intro_lufs"] - report["accomp_lufs"]) > 1.0:
        raise common.ToolError("song: the instrumental parts are at %.1f LUFS, the accompaniment under the voice at "
                               "%.1f" % (report["intro_lufs"], report["accomp_lufs"]))
    with open(os.path.join(work, "report.json"), "w") as f:
        json.dump(report, f, indent=1)
    return mix_path, report


def _check_onsets(stem_path, syls):
    out = common.run(["aubioonset", "-i", stem_path, "-O", "hfc", "-t", "0.7", "-s", "-90"], "onset check")
    onsets = sorted(float(x) for x in out.decode().split())
    if not onsets:
        raise common.ToolError("onset check: no onsets found in the vocal stem")
    errors, bad = [], []
    for syl in syls:
        near = min(onsets, key=lambda o: abs(o - syl["start"]))
        e = near - syl["start"]
        errors.append(abs(e))
        if abs(e) > ONSET_LIMIT:
            bad.append("%s: sung onset %+.0f ms from its segment" % (syl["where"], e * 1000))
    if bad:
        raise common.ToolError("onset check failed (limit %d ms):\n%s" % (ONSET_LIMIT * 1000, "\n".join(bad)))
    errors.sort()
    return {"onset_median_ms": round(statistics.median(errors) * 1000, 1),
            "onset_p95_ms": round(errors[int(0.95 * (len(errors) - 1))] * 1000, 1),
            "onset_max_ms": round(errors[-1] * 1000, 1)}


# ---- subtitle pictures and timeline

LINE_NAMES = {"verse": ("bait1", "bait2"), "car": ("mobil1", "mobil2")}


def _lines(score, work):
    p = plan(score)
    spec = {"style": LINE_STYLE, "lines": []}
    for kind in ("verse", "car"):
        for name, line in zip(LINE_NAMES[kind], p["lines"][kind]):
            segs = line["segments"]
            # A word's space goes with its last syllable: the next letter starts a new tile.
            spec["lines"].append({"name": name, "tiles": [
                [s["ar"], s["show"], LINE_STYLE["word_gap"] if k % 2 == 1 and k + 1 < len(segs) else 0]
                for k, s in enumerate(segs)]})
    src = os.path.join(work, "lines.json")
    with open(src, "w", encoding="utf-8") as f:
        json.dump(spec, f, ensure_ascii=False)
    sheet, layout = os.path.join(work, "subtitle.png"), os.path.join(work, "layout.json")
    common.run([DEBIAN_PY, os.path.join(HERE, "song_lines.py"), src, sheet, layout], "subtitle lines")
    with open(layout) as f:
        return p, sheet, json.load(f)


def timeline(p, layout):
    root = []
    for kind in ("verse", "car"):
        entry = []
        for name, line in zip(LINE_NAMES[kind], p["lines"][kind]):
            widths = layout["widths"][name]
            entry.append({"image1": name + ".png", "image2": name + "_on.png", "delay": float(line["delay"]),
                          "waktu": [{"lama": float(s["lama"]), "panjang": int(w)}
                                    for s, w in zip(line["segments"], widths)]})
        root.append(entry)
    return root


def build(job, tmp):
    with open(job["sources"][0], encoding="utf-8") as f:
        score = json.load(f)
    work = tempfile.mkdtemp(prefix="lmsong")
    try:
        if job["kind"] == "song":
            mix, _ = render(score, work)
            common.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", "64", mix, tmp], "song MP3",
                       timeout=300)
            return
        p, sheet, layout = _lines(score, work)
        if job["kind"] == "sheet":
            shutil.copyfile(sheet, tmp)
        elif job["kind"] == "atlas":
            frames = {name: {"x": r[0], "y": r[1], "w": r[2], "h": r[3]} for name, r in sorted(layout["frames"].items())}
            with open(tmp, "wb") as f:
                plistlib.dump({"format": "lm-atlas-1", "texture": "subtitle.png", "frames": frames}, f)
        else:
            with open(tmp, "wb") as f:
                plistlib.dump(timeline(p, layout), f)
    finally:
        shutil.rmtree(work, ignore_errors=True)
