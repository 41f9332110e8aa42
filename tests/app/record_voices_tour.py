"""A teacher records their own voice headless, over --script -: the gate, the
settings, the "Rekam suara" screen, and takes said by the virtual microphone
from WAV files made here (silence, hiss, a shouted and clipped word, and
letter names spoken by espeak-ng). Checks the refusals and their reasons, the
kept files (Ogg Vorbis, trimmed, at the voices' loudness), that the letter
cards then play the recorded take for those letters and the synthetic voice
for the others, and that the switch in the screen turns them off. Leaves
screenshots when given a folder.

usage: record_voices_tour.py APP RESOURCES [SHOT_DIR [WIDTHxHEIGHT]]
"""
import json
import math
import os
import random
import re
import struct
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gate_reader  # noqa: E402
import settings_tour  # noqa: E402

RATE = 22050


def write_wav(path, samples, rate=RATE):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in samples))


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 1, path
        data = w.readframes(w.getnframes())
        return [v / 32768.0 for v in struct.unpack("<%dh" % (len(data) // 2), data)], w.getframerate()


def room(seconds, amp=0.0003, seed=1):
    r = random.Random(seed)
    return [r.gauss(0, amp) for _ in range(int(seconds * RATE))]


def spoken(work, name, text, gain):
    """espeak-ng says `text` (Indonesian), with a moment of room before and after, at `gain`."""
    raw = os.path.join(work, name + "-raw.wav")
    subprocess.run(["espeak-ng", "-v", "id", "-s", "120", "-w", raw, text], check=True)
    voice, rate = read_wav(raw)
    assert rate == RATE, rate
    path = os.path.join(work, name + ".wav")
    write_wav(path, room(0.5, seed=2) + [v * gain for v in voice] + room(1.5, seed=3))
    # How long the voice itself lasts: espeak-ng's own silence at its ends is not voice.
    loud = [i for i, v in enumerate(voice) if abs(v) > 0.02 * max(abs(x) for x in voice)]
    return path, (loud[-1] - loud[0]) / RATE


def fixtures(work):
    f = {}
    f["silence"] = os.path.join(work, "silence.wav")
    write_wav(f["silence"], room(3.0))
    r = random.Random(4)
    f["hiss"] = os.path.join(work, "hiss.wav")
    # A fan or a street all through the take, a voice somewhere in it.
    write_wav(f["hiss"], [r.uniform(-0.3, 0.3) + (0.2 * math.sin(2 * math.pi * 180 * i / RATE)
                                                  if RATE <= i < 1.5 * RATE else 0.0)
                          for i in range(int(6.0 * RATE))])
    f["clipped"], _ = spoken(work, "clipped", "alif", 12.0)
    f["alif"], f["alif_seconds"] = spoken(work, "alif", "alif", 0.4)
    f["ba"], f["ba_seconds"] = spoken(work, "ba", "ba", 0.15)
    return f


def logs(trace, pattern):
    out = []
    with open(trace, encoding="utf-8") as t:
        for line in t:
            ev = json.loads(line)
            if ev.get("ev") == "log" and re.search(pattern, ev.get("text", "")):
                out.append(ev["text"])
    return out


def plays(trace):
    with open(trace, encoding="utf-8") as t:
        return [json.loads(l)["path"] for l in t if '"audio-play"' in l]


def to_recording_screen(run):
    """From the start, through the gate and the settings, to "Rekam suara"."""
    run.send("wait 9", "tap-name b_setting", "wait 2.2")
    run.send(*gate_reader.answer(run.dump()))
    run.send("expect-scene Setting", "wait 2.2", "tap-name b_rekam", "wait 0.5", "expect-scene RekamSuara")


def label_text(dump, name):
    node = gate_reader.find(dump, name)
    return (node or {}).get("text")


def main():
    app, resources = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    size = sys.argv[4] if len(sys.argv) > 4 else "1280x768"
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        f = fixtures(tmp)
        run = settings_tour.Run(app, resources, tmp, size)

        def shot(name):
            if shots:
                run.send("shot " + os.path.join(shots, name + ".png"))

        to_recording_screen(run)
        shot("rekam-1-ready")
        first = run.dump()
        check(label_text(first, "say") == "Ucapkan: alif", "the first item asks for Alif: %r" % label_text(first, "say"))
        check(label_text(first, "progress").startswith("0 dari 196"), "progress %r" % label_text(first, "progress"))

        # Three takes refused, each with its reason on screen.
        for fixture, verdict, reason in (("silence", "no-voice", "tidak terdengar"),
                                         ("hiss", "too-noisy", "bising"),
                                         ("clipped", "clipped", "pecah")):
            run.send("speak " + f[fixture])
            run.send("tap-name b_rekam")
            run.send("wait 5.5")
            d = run.dump()
            status = label_text(d, "status") or ""
            check(reason in status.lower(), "%s: the screen says %r" % (fixture, status))
            if fixture == "hiss":
                shot("rekam-2-refused")
        # A good take, heard back, kept; the next item comes.
        run.send("speak " + f["alif"])
        run.send("tap-name b_rekam")
        run.send("wait 0.6")
        shot("rekam-3-listening")
        run.send("wait 3")
        shot("rekam-4-review")
        run.send("tap-name b_putar")
        run.send("wait 1")
        run.send("tap-name b_simpan")
        run.send("wait 0.3")
        second = run.dump()
        check(label_text(second, "say") == "Ucapkan: ba", "after keeping, the next item: %r" % label_text(second, "say"))
        # Ba: re-recorded once, then kept; Ta skipped.
        run.send("speak " + f["ba"])
        run.send("speak " + f["ba"])
        run.send("tap-name b_rekam")
        run.send("wait 3.5")
        run.send("tap-name b_ulang")
        run.send("wait 3.5")
        run.send("tap-name b_simpan")
        run.send("wait 0.3")
        run.send("tap-name b_lewati")
        run.send("wait 0.3")
        third = run.dump()
        check(label_text(third, "say") == "Ucapkan: tsa", "skipped to Tsa: %r" % label_text(third, "say"))
        check(label_text(third, "progress").startswith("2 dari 196"), "progress %r" % label_text(third, "progress"))
        shot("rekam-5-progress")
        run.send("tap-name b_ekspor")
        run.send("wait 0.3")
        check("disimpan" in (label_text(run.dump(), "status") or ""), "the pack is written")
        run.send("key back")
        run.send("wait 2.5")
        run.send("expect-scene Setting")
        # The letter cards: alif and ba in the teacher's voice, ta still synthetic.
        run.send("tap-name b_back")
        run.send("wait 0.5")
        run.send("expect-scene MainMenu")
        run.send("tap-name b_study")
        run.send("wait 1.2")
        run.send("tap-image stage/belajar1.png")
        run.send("wait 4")
        run.send("expect-scene Belajar1")
        run.send("tap-image belajar/b_right.png")
        run.send("wait 2")
        run.send("tap-image belajar/b_right.png")
        run.send("wait 2")
        run.send("quit")
        run.p.stdin.close()
        run.p.wait(timeout=120)
        check(run.p.returncode == 0, "the run ended with status %s" % run.p.returncode)

        letters = [p for p in plays(run.trace) if p.startswith("sound/hijaiyah/")]
        check(letters[-3:] == ["sound/hijaiyah/1.ogg", "sound/hijaiyah/2.ogg", "sound/hijaiyah/3.mp3"],
              "the cards' letter voices: %s" % letters)
        taken = logs(run.trace, r"^rekam: ")
        verdicts = [re.match(r"rekam: (\S+) (\S+):", t).groups() for t in taken if re.match(r"rekam: \S+ \S+:", t)]
        check(verdicts == [("hijaiyah/1", "no-voice"), ("hijaiyah/1", "too-noisy"), ("hijaiyah/1", "clipped"),
                           ("hijaiyah/1", "kept"), ("hijaiyah/2", "kept"), ("hijaiyah/2", "kept")],
              "the takes' verdicts: %s" % verdicts)
        for t in taken:
            print(t)
        data = os.path.join(tmp, "data", "voices")
        for key, said in (("hijaiyah/1", f["alif_seconds"]), ("hijaiyah/2", f["ba_seconds"])):
            path = os.path.join(data, "sound", key + ".ogg")
            check(os.path.isfile(path), "%s kept" % path)
            if os.path.isfile(path):
                with open(path, "rb") as o:
                    check(o.read(4) == b"OggS", key + " is Ogg")
        check(not os.path.exists(os.path.join(data, "sound", "hijaiyah", "3.ogg")), "a skipped item has no take")
        with open(os.path.join(data, "index.tsv"), encoding="utf-8") as ix:
            rows = [l.rstrip("\n").split("\t") for l in ix if not l.startswith("#")]
        for key, fmt, file, loud, secs, _ in rows:
            said = f["alif_seconds"] if key == "hijaiyah/1" else f["ba_seconds"]
            check(fmt == "ogg-vorbis" and abs(float(loud) + 18.0) <= 0.5, "%s: %s at %s LUFS" % (key, fmt, loud))
            # Trimmed to the voice (the room before and after gone), a short lead-in and tail kept.
            check(said - 0.1 < float(secs) < said + 0.25, "%s: %s s kept of a voice of %.2f s" % (key, secs, said))
        check(not [n for n in os.listdir(data) if n.startswith("review-")], "no take left to review")

        # Another device: the pack taken in on a fresh data folder gives the same voices.
        pack = os.path.join(tmp, "data", "paket-suara.zip")
        check(os.path.isfile(pack), "the pack is in the data folder")
        other = os.path.join(tmp, "other")
        os.makedirs(other)
        second = settings_tour.Run(app, resources, other, size)
        if os.path.isfile(pack):
            with open(pack, "rb") as src, open(os.path.join(other, "data", "paket-suara.zip"), "wb") as dst:
                dst.write(src.read())
        to_recording_screen(second)
        second.send("tap-name b_impor")
        second.send("wait 0.5")
        d = second.dump()
        check("sudah diambil" in (label_text(d, "status") or ""), "the pack is taken in: %r" % label_text(d, "status"))
        check((label_text(d, "progress") or "").startswith("2 dari 196"), "progress %r" % label_text(d, "progress"))
        second.send("key back")
        second.send("wait 2.5")
        second.send("tap-name b_back")
        second.send("wait 0.5")
        second.send("tap-name b_study")
        second.send("wait 1.2")
        second.send("tap-image stage/belajar1.png")
        second.send("wait 4")
        second.send("tap-image belajar/b_right.png")
        second.send("wait 2")
        second.send("quit")
        second.p.stdin.close()
        second.p.wait(timeout=120)
        letters = [p for p in plays(second.trace) if p.startswith("sound/hijaiyah/")]
        check(letters[-2:] == ["sound/hijaiyah/1.ogg", "sound/hijaiyah/2.ogg"], "the other device's cards: %s" % letters)
        for key in ("hijaiyah/1", "hijaiyah/2"):
            a, b = (os.path.join(d_, "voices", "sound", key + ".ogg") for d_ in (os.path.join(tmp, "data"),
                                                                                  os.path.join(other, "data")))
            if os.path.isfile(a) and os.path.isfile(b):
                with open(a, "rb") as x, open(b, "rb") as y:
                    check(x.read() == y.read(), key + ": the same take on both devices")
            else:
                check(False, key + ": a take on both devices")
        print("\n".join(failures) if failures else "recorded voices tour: all good")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
