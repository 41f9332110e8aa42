"""A teacher's voice shipped inside the app. Two letter names are recorded
headless through the "Rekam suara" screen (espeak-ng saying them into the
virtual microphone) and exported as a voice pack; the pack goes into
recorded/ of a copy of the asset sources, which is built into a copy of the
resource tree. The tree check passes, the tree's voices of alif and ba are the
takes and that of ta the generated one, and the letter cards of a fresh app on
that tree play them, each lasting as long as its own file.

usage: shipped_voices_test.py APP RESOURCES
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ASSETS, "tools"))
import lmcheck  # noqa: E402
import lmlisten  # noqa: E402
import lmsound  # noqa: E402
import record_voices_tour  # noqa: E402
import settings_tour  # noqa: E402

SHIPPED = ("hijaiyah/1", "hijaiyah/2")
LETTERS = ["sound/hijaiyah/%d.mp3" % n for n in (1, 2, 3)]


def said_slowly(work, name, text, gain):
    """espeak-ng says `text` slowly (so the take lasts clearly longer than the
    generated name), with room tone before and after, as the microphone hears it."""
    raw = os.path.join(work, name + "-raw.wav")
    subprocess.run(["espeak-ng", "-v", "id", "-s", "75", "-w", raw, text], check=True)
    voice, rate = record_voices_tour.read_wav(raw)
    path = os.path.join(work, name + ".wav")
    record_voices_tour.write_wav(path, record_voices_tour.room(0.5, seed=2) + [v * gain for v in voice] +
                                 record_voices_tour.room(1.5, seed=3), rate)
    return path


def decoded(path):
    """The samples of a sound, an MP3 read gapless (sox would keep the encoder's delay)."""
    if not path.endswith(".mp3"):
        return lmlisten.read(path)
    r = subprocess.run(["mpg123", "-q", "-m", "-e", "s16", "-r", str(lmlisten.RATE), "-s", path],
                       capture_output=True, check=True, timeout=60)
    return np.frombuffer(r.stdout, dtype="<i2").astype(np.float64) / 32768


def record_pack(app, resources, work):
    """The pack the app exports after alif and ba are recorded."""
    alif = said_slowly(work, "alif", "alif", 0.4)
    ba = said_slowly(work, "ba", "baa", 0.2)
    run = settings_tour.Run(app, resources, work, "1280x768")
    record_voices_tour.to_recording_screen(run)
    for wav in (alif, ba):
        run.send("speak " + wav)
        run.send("tap-name b_rekam")
        run.send("wait 4")
        run.send("tap-name b_simpan")
        run.send("wait 0.3")
    run.send("tap-name b_ekspor")
    run.send("wait 0.5")
    run.send("quit")
    run.p.stdin.close()
    run.p.wait(timeout=120)
    if run.p.returncode != 0:
        raise SystemExit("the recording run ended with status %s" % run.p.returncode)
    return os.path.join(work, "data", "paket-suara.zip")


def cards_trace(app, tree, work):
    """The trace of a fresh app on `tree` showing the first three letter cards."""
    data = os.path.join(work, "fresh")
    trace = os.path.join(work, "cards.jsonl")
    script = "\n".join(["wait 9", "tap-name b_study", "wait 1.2", "tap-image stage/belajar1.png", "wait 4",
                        "expect-scene Belajar1", "tap-image belajar/b_right.png", "wait 2.5",
                        "tap-image belajar/b_right.png", "wait 2.5", "quit", ""])
    r = subprocess.run([app, "--headless", "--resources", tree, "--data-dir", data, "--script", "-",
                        "--trace", trace], input=script, text=True, capture_output=True, timeout=120)
    if r.returncode != 0:
        raise SystemExit("the cards run ended with status %d: %s" % (r.returncode, r.stderr[-2000:]))
    with open(trace, encoding="utf-8") as t:
        return [json.loads(line) for line in t]


def main():
    app, resources = sys.argv[1], sys.argv[2]
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        pack = record_pack(app, resources, tmp)
        if not os.path.isfile(pack):
            print("the app wrote no pack")
            return 1
        with zipfile.ZipFile(pack) as z:
            check(sorted(n for n in z.namelist() if n.startswith("sound/")) ==
                  sorted("sound/%s.ogg" % k for k in SHIPPED), "the pack's takes: %s" % z.namelist())
            takes = {}
            for key in SHIPPED:
                path = os.path.join(tmp, key.replace("/", "-") + ".ogg")
                with open(path, "wb") as f:
                    f.write(z.read("sound/%s.ogg" % key))
                takes["sound/%s.mp3" % key] = decoded(path)

        src = os.path.join(tmp, "src")
        shutil.copytree(ASSETS, src, ignore=shutil.ignore_patterns("__pycache__"))
        shutil.copyfile(pack, os.path.join(src, "recorded", "paket-suara.zip"))
        kinds = {j["out"]: j["kind"] for j in lmsound.jobs("voices", src) if j["out"] in LETTERS}
        check(kinds == {LETTERS[0]: "take", LETTERS[1]: "take", LETTERS[2]: "voice"}, "the voices' jobs: %s" % kinds)

        tree = os.path.join(tmp, "tree")
        shutil.copytree(resources, tree)
        built = subprocess.run([sys.executable, os.path.join(ASSETS, "tools", "build_assets.py"), "--src", src,
                                "--out", tree, "--jobs", "2", "--only"] + LETTERS, capture_output=True, text=True)
        check(built.returncode == 0 and "voices     3 built" in built.stdout,
              "the build: %s\n%s" % (built.stdout, built.stderr))
        problems = lmcheck.check_tree(tree, src)
        check(problems == [], "the tree check: %s" % problems)

        length = {}
        for rel in LETTERS:
            length[rel] = lmcheck.mp3_seconds(os.path.join(tree, rel))[0]
            generated = lmcheck.mp3_seconds(os.path.join(resources, rel))[0]
            print("%s: %.3f s in the tree, the generated voice %.3f s" % (rel, length[rel], generated))
            if rel in takes:
                got, want = decoded(os.path.join(tree, rel)), takes[rel]
                n = min(len(got), len(want))
                check(abs(len(got) - len(want)) < 0.005 * lmlisten.RATE, "%s: %d samples, the take %d"
                      % (rel, len(got), len(want)))
                check(n > 0 and np.corrcoef(got[:n], want[:n])[0, 1] > 0.98, rel + ": not the take's sound")
                # Else the trace below could not tell the take from the generated voice.
                check(length[rel] > generated + 0.1, "%s: the take (%.2f s) is not longer than the generated "
                      "voice (%.2f s)" % (rel, length[rel], generated))
            else:
                with open(os.path.join(tree, rel), "rb") as a, open(os.path.join(resources, rel), "rb") as b:
                    check(a.read() == b.read(), rel + ": not the generated voice")

        events = cards_trace(app, tree, tmp)
        plays = {e["id"]: e for e in events if e["ev"] == "audio-play"}
        letters = [e for e in plays.values() if e["path"].startswith("sound/hijaiyah/")]
        check([e["path"] for e in letters][-3:] == LETTERS, "the cards' letter voices: %s" % letters)
        for end in (e for e in events if e["ev"] == "audio-end" and e["path"] in LETTERS):
            lasted = end["t"] - plays[end["id"]]["t"]
            check(abs(lasted - length[end["path"]]) <= 1.0 / 60 + 0.002,
                  "%s lasted %.3f s, its file %.3f s" % (end["path"], lasted, length[end["path"]]))
        ended = {e["path"] for e in events if e["ev"] == "audio-end"}
        check(set(LETTERS) <= ended, "the letter voices that ran out: %s" % sorted(ended))
    print("\n".join(failures) if failures else "shipped voices: all good")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
