#!/usr/bin/python3
"""The song's score and the checks built on it: the sections start at the song
scene's episode times at one tempo, every letter is sung and shown by the name the
letter table gives it, the subtitle timeline and its pictures agree syllable for
syllable, the onset check fails a vocal stem whose syllable is sung late, naming
it, and the built mix keeps its backing under the voice and in the intros.

  test_song.py [RESOURCES]
"""
import json
import os
import plistlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))
sys.path.insert(0, os.path.join(ASSETS, "tools"))
import common  # noqa: E402
import lmletters  # noqa: E402
import lmlisten  # noqa: E402
import lmsong  # noqa: E402

EPISODE_STARTS = [0.0, 35.3, 43.34, 56.15, 64.19, 77.0, 112.48, 120.52, 133.33, 141.37, 154.18]
VERSE_S, CAR_S = 8.04, 12.81
KINDS = ["intro", "verse", "car", "verse", "car", "intro", "verse", "car", "verse", "car", "intro"]


def written(name):
    """A name as written, the song's stretched vowel ("Ba" "a") and its joins taken out."""
    out = re.sub(r"[\s-]", "", name.lower())
    return re.sub(r"([aiu])\1", r"\1", out)


def ipa(language, text):
    """How espeak-ng says a text, its length marks and the vowel a name stretches over
    two notes left out: a sung vowel is as long as its notes."""
    r = subprocess.run(["espeak-ng", "-q", "--ipa", "-v", language, text], capture_output=True, check=True)
    out = re.sub(r"[ˈˌː\s_]", "", r.stdout.decode("utf-8"))
    return re.sub(r"(\w\.?)\1", r"\1", out)


def score():
    with open(os.path.join(ASSETS, "song", "zarirur.json"), encoding="utf-8") as f:
        return json.load(f)


class Score(unittest.TestCase):
    def setUp(self):
        self.plan = lmsong.plan(score())

    def test_sections_start_where_the_episodes_are_swapped_in(self):
        starts = [round(t, 6) for t, _ in self.plan["sections"]]
        self.assertEqual(starts, EPISODE_STARTS)
        kinds = [k for _, k in self.plan["sections"]]
        self.assertEqual(kinds, ["intro", "verse", "car", "verse", "car", "intro", "verse", "car", "verse", "car",
                                 "outro"])
        self.assertTrue(10.0 <= self.plan["length"] - 154.18 <= 15.0)

    def test_two_syllables_a_letter_name_every_letter_and_lines_fit_their_episode(self):
        lines = self.plan["lines"]
        self.assertEqual([len(l["segments"]) for l in lines["verse"]], [14, 14])
        self.assertEqual([len(l["segments"]) for l in lines["car"]], [14, 18])
        letters = [s["ar"] for kind in ("verse", "car") for l in lines[kind] for s in l["segments"][0::2]]
        self.assertEqual(len(letters), 30)
        self.assertTrue(all(letters))
        self.assertEqual(len(set(letters)), 30)
        self.assertTrue(all(not s["ar"] for kind in ("verse", "car") for l in lines[kind] for s in l["segments"][1::2]))
        for kind, span in (("verse", VERSE_S), ("car", CAR_S)):
            end = sum(l["delay"] + sum(s["lama"] for s in l["segments"]) for l in lines[kind])
            self.assertLess(end, span, kind)
            self.assertTrue(all(l["delay"] >= 0 for l in lines[kind]))

    def test_every_name_shown_and_sung_is_the_letter_tables(self):
        # A name is two notes: its Arabic letter and first syllable, then the second.
        table = {r["char"]: r for r in lmletters.by_key(ASSETS).values()}
        names = [(first["ar"], first["show"] + second["show"])
                 for kind in ("verse", "car") for line in self.plan["lines"][kind]
                 for first, second in zip(line["segments"][0::2], line["segments"][1::2])]
        self.assertEqual(sorted(ar for ar, _ in names), sorted(table))
        # The first verse and car ride sing those names in that order; the others repeat them.
        sung = [s["say"] for s in sorted(self.plan["syllables"], key=lambda s: s["start"])]
        per_round = 2 * len(names)
        self.assertEqual(len(sung) % per_round, 0)
        self.assertTrue(all(sung[k:k + per_round] == sung[:per_round] for k in range(0, len(sung), per_round)))
        language = score()["voice"]["language"]
        failures = []
        for (ar, shown), first, second in zip(names, sung[0:per_round:2], sung[1:per_round:2]):
            row = table[ar]
            if written(shown) != written(row["name"]):
                failures.append("%s shown as %r, the table says %r" % (ar, shown, row["name"]))
            said, want = ipa(language, first + " " + second), ipa("ar", "[[%s]]" % row["say"])
            if said != want:
                failures.append("%s sung as [%s], the table says [%s]" % (ar, said, want))
        self.assertFalse(failures, "\n" + "\n".join(failures))

    def test_the_letter_badges_pop_in_the_order_the_letters_are_sung(self):
        # The verse pops badge k with the k-th letter it sings, the car ride goes on with 15 and up.
        with open(os.path.join(ASSETS, "art", "catalog.json"), encoding="utf-8") as f:
            badges = next(e for e in json.load(f) if e["out"] == "lagu/zarirur/{n}.png")["each"]
        glyph = {int(b["n"]): b["glyph"] for b in badges}
        sung = [seg["ar"] for kind in ("verse", "car") for line in self.plan["lines"][kind]
                for seg in line["segments"][0::2]]
        self.assertEqual([glyph[k] for k in range(1, len(sung) + 1)], sung)

    def test_one_tempo_sections_fitted_by_rests(self):
        # The melody moves in half beats everywhere: its shortest step is one length in
        # every section (the sections still start on the episodes' times: rests fill up).
        starts = [t for t, _ in self.plan["sections"]] + [self.plan["length"]]
        melody = sorted((n[0],) for n in self.plan["notes"] if n[2] == lmsong.CHANNELS["melody"])
        steps = []
        for a, b in zip(starts, starts[1:]):
            on = [n for n in melody if a - 1e-9 <= n[0] < b - 1e-9]
            steps.append(min(y[0] - x[0] for x, y in zip(on, on[1:]) if y[0] - x[0] > 1e-6))
        self.assertLess(max(steps) - min(steps), 1e-6, "half beats of %s s" % sorted(set(round(x, 4) for x in steps)))

    def test_each_sung_syllable_starts_where_its_subtitle_segment_does(self):
        # Episode-relative segment starts of the first verse and car ride against the sung notes.
        sung = sorted(s["start"] for s in self.plan["syllables"])
        for kind, start in (("verse", 35.3), ("car", 43.34)):
            t = start
            for line in self.plan["lines"][kind]:
                t += line["delay"]
                for seg in line["segments"]:
                    self.assertAlmostEqual(min(sung, key=lambda x: abs(x - t)), t, places=6)
                    t += seg["lama"]


@unittest.skipUnless(shutil.which("aubioonset") and shutil.which("sox"), "aubio-tools and sox")
class OnsetCheck(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="lmsongtest")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def stem(self, starts):
        """Short sung-like tones (a plucked vowel) at `starts`, silence between."""
        tone = os.path.join(self.work, "tone.wav")
        common.run(["sox", "-n", "-r", "44100", "-b", "16", "-c", "1", tone, "synth", "0.18", "sawtooth", "330",
                    "fade", "t", "0.004", "0.18", "0.05", "vol", "0.5"], "tone")
        parts = []
        t = 0.0
        for i, s in enumerate(starts):
            gap = os.path.join(self.work, "gap%d.wav" % i)
            common.run(["sox", "-n", "-r", "44100", "-b", "16", "-c", "1", gap, "trim", "0", "%.4f" % (s - t)], "gap")
            parts += [gap, tone]
            t = s + 0.18
        out = os.path.join(self.work, "stem.wav")
        common.run(["sox"] + parts + [out, "pad", "0", "0.5"], "stem")
        return out

    def test_a_syllable_sung_late_fails_the_check_by_name(self):
        starts = [0.5 + 0.3 * k for k in range(8)]
        syls = [{"start": s, "where": "verse line 1 syllable %d" % (k + 1)} for k, s in enumerate(starts)]
        report = lmsong._check_onsets(self.stem(starts), syls)
        self.assertLess(report["onset_max_ms"], 20)
        moved = list(starts)
        moved[5] += 0.08
        with self.assertRaises(common.ToolError) as ctx:
            lmsong._check_onsets(self.stem(moved), syls)
        self.assertIn("verse line 1 syllable 6", str(ctx.exception))
        self.assertNotIn("syllable 5:", str(ctx.exception))


class Tree(unittest.TestCase):
    """The built song files, when a resource tree is given."""

    def setUp(self):
        if len(sys.argv) < 2:
            self.skipTest("no resource tree")
        self.root = sys.argv[1]

    def test_highlight_widths_add_up_to_each_line_picture(self):
        def load(rel):
            with open(os.path.join(self.root, rel), "rb") as f:
                return plistlib.load(f)

        frames = load("lagu/subtitle.plist")["frames"]
        timeline = load("lagu/zarirur/subtitle.plist")
        self.assertEqual(len(timeline), 2)
        for entry in timeline:
            for line in entry:
                w = frames[line["image2"]]["w"]
                self.assertEqual(frames[line["image1"]]["w"], w)
                self.assertEqual(sum(s["panjang"] for s in line["waktu"]), w, line["image2"])

    def test_each_subtitle_letter_stands_apart_from_its_name_and_nearer_it_than_the_next(self):
        from PIL import Image
        with open(os.path.join(self.root, "lagu/subtitle.plist"), "rb") as f:
            frames = plistlib.load(f)["frames"]
        with Image.open(os.path.join(self.root, "lagu/subtitle.png")) as im:
            sheet = im.convert("RGBA").getchannel("A")
        plan = lmsong.plan(score())
        lines = [l for kind in ("verse", "car") for l in plan["lines"][kind]]
        for name, line in zip(("bait1.png", "bait2.png", "mobil1.png", "mobil2.png"), lines):
            fr = frames[name]
            alpha = sheet.crop((fr["x"], fr["y"], fr["x"] + fr["w"], fr["y"] + fr["h"])).load()
            inked = [any(alpha[x, y] > 40 for y in range(fr["h"])) for x in range(fr["w"])]
            # Clear runs of columns between pieces of ink: letter, name, letter, name, ...
            runs, x = [], inked.index(True)
            while x < len(inked):
                start = x
                while x < len(inked) and not inked[x]:
                    x += 1
                if x < len(inked) and x > start:
                    runs.append(x - start)
                x += 1
            letters = len(line["segments"]) // 2
            self.assertEqual(len(runs), 2 * letters - 1, "%s: a letter touches its name" % name)
            inside, between = runs[0::2], runs[1::2]
            self.assertGreaterEqual(min(inside), 3, name)
            self.assertGreater(min(between), 2 * max(inside), name)

    def test_the_backing_stays_under_the_voice_and_fills_the_intros(self):
        # With the voice 4-6 LU over the accompaniment (its gated loudness: it rests between
        # lines) and the intros at the accompaniment's level, the sung parts come out 4-7.5 LU
        # louder than the intros; a backing barely there, 11 LU under the voice, leaves 10.
        x = lmlisten.read(os.path.join(self.root, "sound/zarirur.mp3"))
        starts = EPISODE_STARTS + [len(x) / lmlisten.RATE]
        def part(kinds):
            return np.concatenate([x[int(a * lmlisten.RATE):int(b * lmlisten.RATE)]
                                   for (a, b), k in zip(zip(starts, starts[1:]), KINDS) if k in kinds])
        gap = lmlisten.loudness(part(("verse", "car"))) - lmlisten.loudness(part(("intro",)))
        self.assertTrue(4.0 <= gap <= 7.5, "the intros are %.1f LU under the sung parts" % gap)
        self.assertLessEqual(lmlisten.true_peak_db(x), -1.0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
