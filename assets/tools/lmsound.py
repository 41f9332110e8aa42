"""Sounds: voices through espeak-ng, effects and the theme through sox, all
trimmed, loudness-normalised and encoded by lame as 44.1 kHz MP3.

A file under assets/recorded/ with the same path as an output (for example
assets/recorded/sound/judul.mp3) is used instead of the generated one. So is a
take the app recorded: a voice pack it exported (a zip with a manifest) put in
assets/recorded/, or the pack's files unpacked there (recorded/sound/Kasrah/5.ogg
for sound/Kasrah/5.mp3); its takes are encoded as the tree's own MP3, their
loudness left as recorded (the tree check holds them to the voices' level).
"""
import fnmatch
import glob
import json
import os
import plistlib
import re
import shutil
import subprocess
import tempfile
import zipfile

import common
import lmletters
import lmlisten

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET_RMS_DB = -17.0   # effects end up about as loud as the voices
# Every voice is normalised to one loudness, so a letter name, its syllables and a
# prompt sound equally loud; its true peak stays under PEAK_DB once encoded.
TARGET_LUFS = -18.0
LETTER_SETTINGS = "speed=115 pitch=60"  # the letter and syllable voices
FALL_SEMITONES = 0.5  # how far at least a letter's or syllable's pitch falls at its end
VARIANT = "lentera"     # voices/lentera.voice, the variant every voice is spoken with
# A gentle presence lift for phone speakers: less boom, clearer consonants.
PRESENCE = ["equalizer", "250", "1.0q", "-2", "equalizer", "3000", "1.0q", "3"]
PEAK_DB = -1.0
LOUDNESS_BAND_LU = 1.5  # how far a voice may lie from TARGET_LUFS
LAME = ["lame", "--quiet", "--noreplaygain", "-V", "5", "-m", "m"]


def _override(src, out):
    path = os.path.join(src, "recorded", out)
    return path if os.path.isfile(path) else None


PACK_KIND = "lenteramengaji-voice-pack"
# The formats of the app's takes: manifest name, file extension, first bytes.
TAKE_FORMATS = {"ogg-vorbis": (".ogg", b"OggS"), "wav-pcm16": (".wav", b"RIFF")}


def _pack_error(pack, why):
    return common.ToolError("voice pack %s: %s" % (pack, why))


def read_pack(path, voices):
    """{voice output: entry name} of a voice pack the app exported, every take
    of it checked to be there; ToolError naming the pack and what is wrong.
    `voices` holds the outputs a take may replace."""
    name = "recorded/" + os.path.basename(path)
    try:
        with zipfile.ZipFile(path) as z:
            damaged = z.testzip()
            if damaged:
                raise _pack_error(name, "entry %s is damaged" % damaged)
            try:
                manifest = plistlib.loads(z.read("manifest.plist"))
            except KeyError:
                raise _pack_error(name, "it has no manifest.plist")
            except Exception as e:  # plistlib has no single error for a bad document
                raise _pack_error(name, "its manifest.plist does not read: %s" % (str(e) or e.__class__.__name__))
            if not isinstance(manifest, dict) or manifest.get("kind") != PACK_KIND:
                raise _pack_error(name, "it is no voice pack of this app")
            if manifest.get("version") != 1:
                raise _pack_error(name, "its version %r is not known" % manifest.get("version"))
            out = {}
            for item in manifest.get("items") or []:
                key, fmt, file = (str(item.get(k, "")) if isinstance(item, dict) else "" for k in ("key", "format", "file"))
                target = "sound/%s.mp3" % key
                if target not in voices:
                    raise _pack_error(name, "it names an unknown item %r" % key)
                if fmt not in TAKE_FORMATS or file != "sound/" + key + TAKE_FORMATS[fmt][0]:
                    raise _pack_error(name, "%s: the format %r or the file %r is not one the app keeps" % (key, fmt, file))
                try:
                    head = z.read(file)[:4]
                except KeyError:
                    raise _pack_error(name, "%s: its file %s is missing" % (key, file))
                if head != TAKE_FORMATS[fmt][1]:
                    raise _pack_error(name, "%s: %s is not %s" % (key, file, fmt))
                if target in out:
                    raise _pack_error(name, "it lists %s twice" % key)
                out[target] = file
            if not out:
                raise _pack_error(name, "it holds no takes")
            return out
    except (zipfile.BadZipFile, zipfile.LargeZipFile, EOFError, OSError) as e:
        raise _pack_error(name, "it is no whole zip file: %s" % e)


def recorded_takes(src, voices):
    """{voice output: (source file, entry in it or "")} of every recording under
    recorded/ that replaces one of `voices`: an MP3 of the output's own name, a
    take unpacked from a pack, or a take inside a pack. One output given by two
    of them is a ToolError naming both."""
    rec = os.path.join(src, "recorded")
    found = {}

    def add(target, source, entry, label):
        if target in found:
            raise common.ToolError("%s is recorded twice in recorded/: %s and %s"
                                   % (target, found[target][2], label))
        found[target] = (source, entry, label)

    for target in sorted(voices):
        stem = target[:-len(".mp3")]
        for ext in (".mp3", ".ogg", ".wav"):
            path = os.path.join(rec, stem + ext)
            if os.path.isfile(path):
                add(target, path, "", stem + ext)
    for pack in sorted(glob.glob(os.path.join(rec, "*.zip"))):
        for target, entry in sorted(read_pack(pack, voices).items()):
            add(target, pack, entry, "%s in %s" % (entry, os.path.basename(pack)))
    return {t: (s, e) for t, (s, e, _) in found.items()}


def recorded_voices(src):
    """{voice output: what it is made from under recorded/} of the recorded voices."""
    rec = os.path.join(src, "recorded")
    out = {}
    for target, (source, entry) in recorded_takes(src, {r["file"] for r in voice_rows(src)}).items():
        rel = os.path.relpath(source, rec).replace(os.sep, "/")
        out[target] = "recorded/%s%s" % (rel, " " + entry if entry else "")
    return out


def unused_recordings(src):
    """Files under recorded/ that replace no sound (a misspelt name, another
    folder), as "recorded/..." paths; its README and a pack's unpacked manifest
    are not sounds."""
    rec = os.path.join(src, "recorded")
    used = {os.path.abspath(j["sources"][0]) for stage in ("voices", "effects") for j in jobs(stage, src)
            if j["kind"] in ("recorded", "take")}
    out = []
    for base, _, names in os.walk(rec):
        for n in names:
            full = os.path.join(base, n)
            rel = os.path.relpath(full, rec).replace(os.sep, "/")
            if not (n.startswith(".") or rel in ("README.md", "manifest.plist") or os.path.abspath(full) in used):
                out.append("recorded/" + rel)
    return sorted(out)


def jobs(stage, src):
    out = []
    if stage == "voices":
        voices = os.path.join(src, "voices")
        lexicon = read_lexicon(src)
        rules = common.read_table(os.path.join(voices, "rules.tsv"))
        shared = [os.path.join(voices, n) for n in (VARIANT + ".voice", "lexicon.tsv", "rules.tsv")]
        tools = [os.path.join(HERE, n) for n in ("lmletters.py", "lmlisten.py")]
        rows = voice_rows(src)
        takes = recorded_takes(src, {row["file"] for row in rows})
        for row in rows:
            target = row["file"]
            if target in takes:
                source, entry = takes[target]
                if source.endswith(".mp3"):
                    out.append({"kind": "recorded", "out": target, "sources": [source], "spec": {}})
                else:
                    # The entry's own name tells its format; the pack may hold more takes than this one.
                    out.append({"kind": "take", "out": target, "sources": [source, os.path.join(HERE, "lmlisten.py")],
                                "spec": {"entry": entry or os.path.basename(source)}})
                continue
            settings = dict(kv.split("=", 1) for kv in row["settings"].split())
            rule = next(r for r in rules if fnmatch.fnmatch(target, r["pattern"]))
            # A voice is remade when its own table changes (voices.tsv, or the letter table).
            out.append({"kind": "voice", "out": target, "sources": [row["source"]] + shared + tools,
                        "spec": {"lang": row["lang"], "text": spoken_text(row["lang"], row["text"], lexicon),
                                 "settings": settings, "variant": os.path.join(voices, VARIANT + ".voice"),
                                 "span": [float(rule["min"]), float(rule["max"])], "fade": float(rule["fade"]),
                                 "falling": row["lang"] == "ar"}})
    elif stage == "effects":
        path = os.path.join(src, "sound", "effects.json")
        with open(path, encoding="utf-8") as f:
            recipes = json.load(f)
        for target, recipe in recipes.items():
            rec = _override(src, target)
            if rec:
                out.append({"kind": "recorded", "out": target, "sources": [rec], "spec": {}})
            else:
                out.append({"kind": "effect", "out": target, "sources": [path], "spec": recipe})
        theme = os.path.join(src, "sound", "theme.json")
        with open(theme, encoding="utf-8") as f:
            score = json.load(f)
        target = score.pop("out")
        rec = _override(src, target)
        out.append({"kind": "recorded", "out": target, "sources": [rec], "spec": {}} if rec else
                   {"kind": "theme", "out": target, "sources": [theme], "spec": score})
    return out


def voice_rows(src):
    """Every voice: the rows of voices.tsv, then the letter names and the syllables
    made from the letter table, each with the table it comes from."""
    table = os.path.join(src, "voices", "voices.tsv")
    rows = [dict(r, source=table) for r in common.read_table(table)]
    letters = os.path.join(src, "data", "letters.tsv")
    for letter in lmletters.letters(src):
        n = letter["n"]
        rows.append({"file": "sound/hijaiyah/%s.mp3" % n, "lang": "ar", "text": "[[%s]]" % letter["say"],
                     "settings": LETTER_SETTINGS, "source": letters})
        for folder, vowel, tanwin in lmletters.MARKS:
            rows.append({"file": "sound/%s/%s.mp3" % (folder, n), "lang": "ar",
                         "text": "[[%s]]" % lmletters.syllable_phonemes(letter, vowel, tanwin),
                         "settings": LETTER_SETTINGS, "source": letters})
    return rows


def read_lexicon(src):
    """{lang: [(word, phonemes)]} of voices/lexicon.tsv."""
    out = {}
    for row in common.read_table(os.path.join(src, "voices", "lexicon.tsv")):
        out.setdefault(row["lang"], []).append((row["word"], row["phonemes"]))
    return out


def spoken_text(lang, text, lexicon):
    """The text with every word of the lexicon (any case, whole words) given as
    espeak-ng phoneme input; text already in [[...]] is left as it is."""
    parts = re.split(r"(\[\[.*?\]\])", text)
    for word, phonemes in lexicon.get(lang, []):
        pattern = re.compile(r"(?<!\w)%s(?!\w)" % re.escape(word), re.IGNORECASE)
        parts = [p if p.startswith("[[") else pattern.sub("[[%s]]" % phonemes, p) for p in parts]
    return "".join(parts)


def espeak_data_dir():
    r = subprocess.run(["espeak-ng", "--version"], capture_output=True, text=True)
    m = re.search(r"Data at:\s*(\S+)", r.stdout)
    if not m:
        raise common.ToolError("espeak-ng does not say where its data is: %r" % r.stdout)
    return m.group(1)


def voice_path(work, variant_file):
    """A private espeak-ng data folder: the installed data by links, with our
    variant among the variants, so `--path` makes "lang+lentera" ours."""
    data = espeak_data_dir()
    root = os.path.join(work, "espeak")
    mine = os.path.join(root, "espeak-ng-data")
    os.makedirs(os.path.join(mine, "voices", "!v"))
    for name in os.listdir(data):
        if name != "voices":
            os.symlink(os.path.join(data, name), os.path.join(mine, name))
    for name in os.listdir(os.path.join(data, "voices")):
        if name != "!v":
            os.symlink(os.path.join(data, "voices", name), os.path.join(mine, "voices", name))
    shutil.copyfile(variant_file, os.path.join(mine, "voices", "!v", VARIANT))
    return root


def _stats(wav, what):
    r = subprocess.run(["sox", "-R", wav, "-n", "stats"], capture_output=True, text=True)
    if r.returncode != 0:
        raise common.ToolError("%s: sox stats failed: %s" % (what, r.stderr.strip()))
    vals = {}
    for line in r.stderr.splitlines():
        m = re.match(r"^(RMS lev dB|Pk lev dB|Length s)\s+(-?[\d.]+|-inf)", line)
        if m:
            vals[m.group(1)] = float(m.group(2)) if m.group(2) != "-inf" else -200.0
    if "RMS lev dB" not in vals:
        raise common.ToolError("%s: no level from sox stats" % what)
    return vals


def _finish(wav, tmp_mp3, what, work, fade_out=0.02, pad=(0.01, 0.03), target=TARGET_RMS_DB):
    """Loudness-normalise (RMS, peak-limited), fade the edges, encode."""
    st = _stats(wav, what)
    if st["RMS lev dB"] < -90:
        raise common.ToolError("%s: the sound is silent" % what)
    gain = min(target - st["RMS lev dB"], PEAK_DB - st["Pk lev dB"])
    final = os.path.join(work, "final.wav")
    common.run(["sox", "-R", wav, "-b", "16", "-r", "44100", "-c", "1", final, "gain", "%.2f" % gain,
                "fade", "t", "0.004", "-0", "%.3f" % fade_out, "pad", str(pad[0]), str(pad[1])], what)
    common.run(LAME + [final, tmp_mp3], what)


def _finish_voice(wav, tmp_mp3, what, work, fade_out):
    """Fade the edges, bring the voice to TARGET_LUFS (less where its true peak would
    pass PEAK_DB), encode; the encoder's own overshoot is measured on the decoded file
    and taken off."""
    shaped = os.path.join(work, "shaped.wav")
    common.run(["sox", "-R", wav, "-e", "floating-point", "-b", "32", "-r", "44100", "-c", "1", shaped,
                "fade", "t", "0.004", "-0", "%.3f" % fade_out, "pad", "0.01", "0.03"], what)
    x = lmlisten.read(shaped)
    level = lmlisten.loudness(x)
    if level <= -69:
        raise common.ToolError("%s: the sound is silent" % what)
    gain = min(TARGET_LUFS - level, PEAK_DB - 0.3 - lmlisten.true_peak_db(x))
    final = os.path.join(work, "final.wav")
    for _ in range(4):
        common.run(["sox", "-R", shaped, "-b", "16", final, "gain", "%.2f" % gain], what)
        common.run(LAME + [final, tmp_mp3], what)
        over = lmlisten.true_peak_db(lmlisten.read(tmp_mp3)) - PEAK_DB
        if over <= 0:
            return
        gain -= over + 0.1
    raise common.ToolError("%s: the encoded voice still peaks over %.1f dBTP" % (what, PEAK_DB))


def _voice(job, tmp, work, what):
    spec = job["spec"]
    s = spec["settings"]
    raw = os.path.join(work, "raw.wav")
    # Every voice is spoken with our variant, whatever variant a row names.
    cmd = ["espeak-ng", "--path=" + voice_path(work, spec["variant"]), "-z", "-v", spec["lang"] + "+" + VARIANT,
           "-s", s.get("speed", "140"), "-p", s.get("pitch", "50"),
           "-a", s.get("amp", "120"), "-g", s.get("gap", "2"), "-w", raw, "--stdin"]
    common.run(cmd, what, stdin=spec["text"].encode("utf-8"))
    clean = os.path.join(work, "clean.wav")
    # Trim leading and trailing silence; a gentle high-pass takes away the synthetic rumble.
    common.run(["sox", "-R", raw, "-r", "44100", clean, "highpass", "90"] + PRESENCE +
               ["silence", "1", "0.01", "-48d", "reverse", "silence", "1", "0.01", "-48d", "reverse",
                "tempo", "-s", s.get("tempo", "1.0")], what)
    low, high = spec["span"]
    length = _stats(clean, what)["Length s"]
    if high and not low <= length <= high:
        fitted = os.path.join(work, "fitted.wav")
        goal = min(max(length, low), high)
        common.run(["sox", "-R", clean, fitted, "tempo", "-s", "%.4f" % (length / goal)], what)
        clean = fitted
    if spec.get("falling"):
        clean = _fall_at_end(clean, work, what)
    _finish_voice(clean, tmp, what, work, spec["fade"])


def _fall_at_end(wav, work, what):
    """A letter or syllable said alone ends level or falling, as a teacher says it, never
    rising like a question: where espeak-ng's pitch climbs to the end (through a voiced
    consonant into its vowel), the second half of the voicing is bent down."""
    for k in range(3):
        x = lmlisten.read(wav)
        rise = lmlisten.end_rise_semitones(x)
        if rise <= -FALL_SEMITONES:
            return wav
        track = lmlisten.pitch_track(x)
        start, end = track[0][0], track[-1][0]
        mid = (start + end) / 2
        bent = os.path.join(work, "bent%d.wav" % k)
        common.run(["sox", "-R", wav, bent, "bend", "-f", "50", "%.3f,%d,%.3f" % (
            mid, -round((rise + FALL_SEMITONES + 0.2) * 100), end - mid)], what)
        wav = bent
    return wav


def _sox_layers(layers, work, what, tag):
    files = []
    for i, effects in enumerate(layers):
        f = os.path.join(work, "%s%d.wav" % (tag, i))
        common.run(["sox", "-R", "-n", "-r", "44100", "-c", "1", "-b", "16", f] + [str(e) for e in effects], what)
        files.append(f)
    return files


def _mix(files, out, what, post=()):
    if len(files) == 1:
        common.run(["sox", "-R", files[0], out] + [str(e) for e in post], what)
    else:
        common.run(["sox", "-R", "-m"] + files + [out] + [str(e) for e in post], what)


def _effect(job, tmp, work, what):
    spec = job["spec"]
    files = _sox_layers(spec["layers"], work, what, "layer")
    mixed = os.path.join(work, "mixed.wav")
    _mix(files, mixed, what, spec.get("post", []))
    _finish(mixed, tmp, what, work, fade_out=spec.get("fade_out", 0.02), pad=(0.0, 0.01),
            target=spec.get("rms_db", TARGET_RMS_DB))


NOTE = re.compile(r"^([A-G])(#|b)?(-?\d)$")
SEMI = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(name):
    m = NOTE.match(name)
    if not m:
        raise ValueError("bad note %r" % name)
    n = SEMI[m.group(1)] + {"#": 1, "b": -1, None: 0}[m.group(2)] + 12 * (int(m.group(3)) + 1)
    return 440.0 * 2 ** ((n - 69) / 12)


def _theme(job, tmp, work, what):
    """Sequences the score note by note with sox; every note ends inside the loop,
    so the file loops without a click."""
    score = job["spec"]
    beat = 60.0 / score["tempo"]
    length = score["beats"] * beat
    cache = {}
    tracks = []
    for ti, track in enumerate(score["tracks"]):
        inst = score["instruments"][track["instrument"]]
        pieces = []
        t = 0.0
        for token in " ".join(track["notes"]).split():
            name, _, dur = token.partition(":")
            secs = float(dur or 1) * beat
            key = (track["instrument"], name, round(secs, 4))
            if key not in cache:
                f = os.path.join(work, "n%d.wav" % len(cache))
                if name == "-":
                    cmd = ["sox", "-R", "-n", "-r", "44100", "-c", "1", "-b", "16", f, "trim", "0", "%.4f" % secs]
                else:
                    chord = [freq(n) for n in name.split("+")]
                    ring = min(secs * inst.get("ring", 1.0), secs)
                    synth = ["synth", "%.4f" % ring]
                    for fr in chord:
                        synth += [inst["wave"], "%.3f" % fr]
                    cmd = ["sox", "-R", "-r", "44100", "-c", str(len(chord)), "-n", "-c", "1", "-b", "16", f] + synth
                    if len(chord) > 1:
                        cmd += ["remix", "-"]
                    cmd += ["fade", inst.get("fade", "p"), str(inst.get("attack", 0.005)), "%.4f" % ring,
                            "%.4f" % (ring * inst.get("decay", 0.9))] + [str(e) for e in inst.get("effects", [])]
                    cmd += ["vol", str(inst.get("vol", 0.5) / len(chord) ** 0.5), "pad", "0", "%.4f" % (secs - ring)]
                common.run(cmd, what)
                cache[key] = f
            pieces.append(cache[key])
            t += secs
        if abs(t - length) > 1e-3:
            raise common.ToolError("%s: track %d lasts %.3f beats, the loop %.3f" % (what, ti, t / beat, length / beat))
        f = os.path.join(work, "track%d.wav" % ti)
        common.run(["sox", "-R"] + pieces + [f, "trim", "0", "%.4f" % length], what)
        tracks.append(f)
    mixed = os.path.join(work, "theme.wav")
    _mix(tracks, mixed, what, ["trim", "0", "%.4f" % length])
    _finish(mixed, tmp, what, work, fade_out=0.05, pad=(0, 0), target=score.get("rms_db", -20))


def _take(job, tmp, work, what):
    """A recorded take as the tree's MP3: 44.1 kHz mono, its loudness as recorded.
    Only what the encoder adds over PEAK_DB is taken off; a take that peaks over
    it already is left so, for the tree check to refuse."""
    source, entry = job["sources"][0], job["spec"]["entry"]
    take = os.path.join(work, "take" + os.path.splitext(entry)[1])
    if source.endswith(".zip"):
        with zipfile.ZipFile(source) as z, open(take, "wb") as f:
            f.write(z.read(entry))
    else:
        shutil.copyfile(source, take)
    x = lmlisten.read(take)
    if not len(x) or lmlisten.loudness(x) <= -69:
        raise common.ToolError("%s: the take is silent" % what)
    fixable = lmlisten.true_peak_db(x) <= PEAK_DB
    final = os.path.join(work, "final.wav")
    gain = 0.0
    for _ in range(4):
        common.run(["sox", "-R", take, "-b", "16", "-r", "44100", "-c", "1", final, "gain", "%.2f" % gain], what)
        common.run(LAME + [final, tmp], what)
        over = lmlisten.true_peak_db(lmlisten.read(tmp)) - PEAK_DB
        if over <= 0 or not fixable:
            return
        gain -= over + 0.1
    raise common.ToolError("%s: the encoded take still peaks over %.1f dBTP" % (what, PEAK_DB))


def build(job, tmp):
    what = "%s from %s" % (job["out"], job["sources"][0])
    if job["kind"] == "recorded":
        shutil.copyfile(job["sources"][0], tmp)
        return
    work = tempfile.mkdtemp(prefix="lmsound")
    try:
        out_mp3 = os.path.join(work, "out.mp3")
        {"voice": _voice, "effect": _effect, "theme": _theme, "take": _take}[job["kind"]](job, out_mp3, work, what)
        shutil.move(out_mp3, tmp)
    finally:
        shutil.rmtree(work, ignore_errors=True)
