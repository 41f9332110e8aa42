#!/usr/bin/python3
"""The asset pipeline on a scratch copy of its sources, and the tree check on
a scratch copy of a built tree.

  test_pipeline.py RESOURCE_DIR
"""
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

from fontTools.ttLib import TTFont
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))
TOOL = os.path.join(ASSETS, "tools", "build_assets.py")
sys.path.insert(0, os.path.join(ASSETS, "tools"))
import lmart  # noqa: E402
import lmcheck  # noqa: E402
import lmlisten  # noqa: E402
import lmsound  # noqa: E402

ROOT = None


def build(src, out, *only):
    cmd = [sys.executable, TOOL, "--src", src, "--out", out, "--jobs", "2", "--only"] + list(only)
    return subprocess.run(cmd, capture_output=True, text=True)


def stage_line(result, stage):
    for line in result.stdout.splitlines():
        if line.startswith("[assets] " + stage):
            return line
    raise AssertionError("no progress line for %s in:\n%s" % (stage, result.stdout))


class Pipeline(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="lm-assets-test")
        self.src = os.path.join(self.tmp, "src")
        shutil.copytree(ASSETS, self.src, ignore=shutil.ignore_patterns("__pycache__"))
        self.out = os.path.join(self.tmp, "out")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def edit(self, rel, old, new):
        path = os.path.join(self.src, rel)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(old, text)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))

    def test_only_changed_sources_are_made_again(self):
        only = ("gameplay/hijaiyah/1.png", "stage/b_back.png", "sound/touch.mp3", "sound/judul.mp3")
        first = build(self.src, self.out, *only)
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertIn("2 built", stage_line(first, "pictures"))
        letter = os.path.join(self.out, "gameplay/hijaiyah/1.png")
        stamp = os.stat(letter).st_mtime_ns

        again = build(self.src, self.out, *only)
        self.assertEqual(again.returncode, 0, again.stderr)
        for stage in ("pictures", "voices", "effects"):
            self.assertIn(" 0 built", stage_line(again, stage))
        self.assertEqual(os.stat(letter).st_mtime_ns, stamp)

        # The back button's template changes: only that picture is made again.
        self.edit("art/icons/back.svg", 'stroke-width="16"', 'stroke-width="15"')
        third = build(self.src, self.out, *only)
        self.assertIn("  1 built,   1 up to date", stage_line(third, "pictures"))
        self.assertEqual(os.stat(letter).st_mtime_ns, stamp)

        # So is a voice whose text changes, and a removed output comes back.
        self.edit("voices/voices.tsv", "Lentera Mengaji!", "Lentera Mengaji")
        os.remove(os.path.join(self.out, "sound/touch.mp3"))
        fourth = build(self.src, self.out, *only)
        self.assertIn("  1 built,   0 up to date", stage_line(fourth, "voices"))
        self.assertIn("  1 built,   0 up to date", stage_line(fourth, "effects"))

    def test_a_failing_tool_names_the_source(self):
        cases = [
            ("art/templates/round_button.svg", "</svg>", "<g>", "stage/b_back.png", "round_button.svg"),
            ("sound/effects.json", '"700:1500"', '"no-such-frequency"', "sound/touch.mp3", "effects.json"),
            ("voices/voices.tsv", "sound/judul.mp3\tid\t", "sound/judul.mp3\tqq\t", "sound/judul.mp3", "voices.tsv"),
        ]
        for rel, old, new, out, named in cases:
            with self.subTest(source=rel):
                self.edit(rel, old, new)
                r = build(self.src, self.out, out)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn("FAILED " + out, r.stderr)
                self.assertIn(named, r.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.out, out)))
                self.edit(rel, new, old)

    def test_an_interpreter_without_pillow_is_named(self):
        # -S leaves out the site packages, where Debian's Pillow lives.
        r = subprocess.run([sys.executable, "-S", TOOL, "--src", self.src, "--out", self.out],
                           capture_output=True, text=True)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("cannot import PIL", r.stderr)
        self.assertIn("/usr/bin/python3", r.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.out, ".manifest.json")))

    def test_one_file_made_twice_is_refused(self):
        # Two file names may share a face and its licence; a second row for one output may not.
        self.edit("fonts/fonts.tsv", "fonts/trado.ttf\t", "fonts/po.ttf\tfonts-comfortaa\t"
                  "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf\tComfortaa-LICENSE.txt\tagain\n"
                  "fonts/trado.ttf\t")
        r = build(self.src, self.out, "fonts/*")
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("made by more than one job: fonts/po.ttf", r.stderr)
        self.assertNotIn("Comfortaa-LICENSE.txt", r.stderr)

    def test_a_change_of_the_voice_tool_remakes_the_voices(self):
        tool = os.path.join(self.src, "tools", "build_assets.py")

        def voices():
            r = subprocess.run([sys.executable, tool, "--src", self.src, "--out", self.out, "--jobs", "2",
                                "--only", "sound/judul.mp3"], capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stderr)
            return stage_line(r, "voices")

        self.assertIn("1 built", voices())
        self.assertIn("0 built", voices())
        with open(os.path.join(self.src, "tools", "lmsound.py"), "a", encoding="utf-8") as f:
            f.write("\n# changed\n")
        self.assertIn("1 built", voices())

    def test_a_recording_replaces_the_synthetic_voice(self):
        made = build(self.src, self.out, "sound/judul.mp3")
        self.assertEqual(made.returncode, 0, made.stderr)
        rec = os.path.join(self.src, "recorded", "sound", "judul.mp3")
        os.makedirs(os.path.dirname(rec))
        shutil.copyfile(os.path.join(ROOT, "sound", "star.mp3"), rec)
        r = build(self.src, self.out, "sound/judul.mp3")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(rec, "rb") as a, open(os.path.join(self.out, "sound/judul.mp3"), "rb") as b:
            self.assertEqual(a.read(), b.read())


def take(work, name, gain_db=0.0, pad_s=0.0):
    """A take as the app keeps it: a syllable said by espeak-ng, trimmed and faded,
    at the voices' loudness (`gain_db` over it), `pad_s` of silence after, as Ogg Vorbis."""
    raw, faded = os.path.join(work, name + "-raw.wav"), os.path.join(work, name + "-faded.wav")
    subprocess.run(["espeak-ng", "-v", "id", "-s", "120", "-w", raw, "ba"], check=True)
    trimmed = os.path.join(work, name + "-trim.wav")
    subprocess.run(["sox", "-R", raw, "-r", "44100", "-c", "1", trimmed, "silence", "1", "0.01", "-48d", "reverse",
                    "silence", "1", "0.01", "-48d", "reverse"], check=True)
    subprocess.run(["sox", "-R", trimmed, faded, "fade", "t", "0.01", "-0", "0.05"], check=True)
    gain = lmsound.TARGET_LUFS - lmlisten.loudness(lmlisten.read(faded)) + gain_db
    out = os.path.join(work, name + ".ogg")
    subprocess.run(["sox", "-R", faded, "-C", "4", out, "gain", "%.2f" % gain, "pad", "0", str(pad_s)],
                   check=True, capture_output=True)
    return out


def pack(path, items, files, kind=lmsound.PACK_KIND, version=1):
    """A voice pack as the app exports it: `items` (key, format, file) in the manifest, `files` {name: bytes}."""
    manifest = {"kind": kind, "version": version, "app": "test", "recordedBy": "", "created": "",
                "loudnessTarget": lmsound.TARGET_LUFS,
                "items": [{"key": k, "format": f, "file": n, "loudness": -18.0, "seconds": 0.4, "recorded": 0}
                          for k, f, n in items]}
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        z.writestr("manifest.plist", plistlib.dumps(manifest))
        for name, data in files.items():
            z.writestr(name, data)


class ShippedTakes(unittest.TestCase):
    """Takes of the app put in recorded/: encoded as the tree's voices, held to
    their loudness, peak and length by the tree check; bad packs refused."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="lm-takes-test")
        cls.src = os.path.join(cls.tmp, "src")
        shutil.copytree(ASSETS, cls.src, ignore=shutil.ignore_patterns("__pycache__"))
        cls.good = take(cls.tmp, "good")
        with open(cls.good, "rb") as f:
            cls.good_bytes = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        self.rec = os.path.join(self.src, "recorded")
        shutil.rmtree(self.rec, ignore_errors=True)
        os.makedirs(self.rec)
        self.out = tempfile.mkdtemp(dir=self.tmp)

    def put(self, rel, path):
        os.makedirs(os.path.dirname(os.path.join(self.rec, rel)), exist_ok=True)
        shutil.copyfile(path, os.path.join(self.rec, rel))

    def test_takes_out_of_the_voices_windows_fail_the_check_naming_the_take(self):
        self.put("sound/Fathah/2.ogg", self.good)
        self.put("sound/Kasrah/2.ogg", take(self.tmp, "loud", gain_db=6))
        self.put("sound/Dummah/2.ogg", take(self.tmp, "soft", gain_db=-4))
        self.put("sound/hijaiyah/2.ogg", take(self.tmp, "long", pad_s=1.4))
        self.put("sound/fathah/6.ogg", self.good)  # misspelt: the folder is Fathah
        self.put("manifest.plist", self.good)     # left from unpacking a pack
        outs = ["sound/%s/2.mp3" % f for f in ("Fathah", "Kasrah", "Dummah", "hijaiyah")] + ["sound/Fathah/3.mp3"]
        r = build(self.src, self.out, *outs)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("5 built", stage_line(r, "voices"))
        kinds = {j["out"]: j["kind"] for j in lmsound.jobs("voices", self.src) if j["out"] in outs}
        self.assertEqual(kinds, dict({o: "take" for o in outs[:4]}, **{"sound/Fathah/3.mp3": "voice"}))
        # The take is in the tree as MP3, as loud as it was recorded.
        x = lmlisten.read(os.path.join(self.out, "sound/Fathah/2.mp3"))
        self.assertAlmostEqual(lmlisten.loudness(x), lmlisten.loudness(lmlisten.read(self.good)), delta=0.5)
        self.assertEqual(lmcheck.mp3_rate(os.path.join(self.out, "sound/Fathah/2.mp3")), 44100)

        problems = [p for p in lmcheck.check_tree(self.out, self.src) if not p.endswith(": missing")
                    and not p.startswith("group ")]
        expected = {"sound/Kasrah/2.mp3 (recorded: recorded/sound/Kasrah/2.ogg): ": "LUFS, louder than",
                    "sound/Dummah/2.mp3 (recorded: recorded/sound/Dummah/2.ogg): ": "LUFS, quieter than",
                    "sound/hijaiyah/2.mp3 (recorded: recorded/sound/hijaiyah/2.ogg): ": "longer than its 1.50 s",
                    "recorded/sound/fathah/6.ogg: ": "replaces no sound"}
        self.assertEqual(len(problems), len(expected), problems)
        for start, reason in expected.items():
            self.assertTrue(any(p.startswith(start) and reason in p for p in problems), (start, problems))

    def test_a_take_in_a_pack_is_built_and_bad_packs_stop_the_build(self):
        entry = [("Kasrah/7", "ogg-vorbis", "sound/Kasrah/7.ogg")]
        files = {"sound/Kasrah/7.ogg": self.good_bytes}
        pack(os.path.join(self.rec, "paket.zip"), entry, files)
        r = build(self.src, self.out, "sound/Kasrah/7.mp3")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(lmsound.recorded_voices(self.src),
                         {"sound/Kasrah/7.mp3": "recorded/paket.zip sound/Kasrah/7.ogg"})

        def damaged(path):
            pack(path, entry, files)
            with open(path, "r+b") as f:
                f.truncate(os.path.getsize(path) - 30)

        cases = [
            ("unknown item", lambda p: pack(p, [("Kasrah/29", "ogg-vorbis", "sound/Kasrah/29.ogg")],
                                            {"sound/Kasrah/29.ogg": self.good_bytes}), "unknown item 'Kasrah/29'"),
            ("other format", lambda p: pack(p, [("Kasrah/7", "mp3", "sound/Kasrah/7.mp3")],
                                            {"sound/Kasrah/7.mp3": b"ID3"}), "the format 'mp3'"),
            ("take missing", lambda p: pack(p, entry, {}), "its file sound/Kasrah/7.ogg is missing"),
            ("not Ogg", lambda p: pack(p, entry, {"sound/Kasrah/7.ogg": b"RIFF....WAVE"}), "is not ogg-vorbis"),
            ("foreign zip", lambda p: pack(p, entry, files, kind="photos"), "no voice pack of this app"),
            ("later version", lambda p: pack(p, entry, files, version=2), "version 2 is not known"),
            ("damaged", damaged, "no whole zip file"),
            ("given twice", lambda p: (pack(p, entry, files), self.put("sound/Kasrah/7.ogg", self.good)),
             "sound/Kasrah/7.mp3 is recorded twice"),
        ]
        for name, make, reason in cases:
            with self.subTest(case=name):
                self.setUp()
                make(os.path.join(self.rec, "paket.zip"))
                r = build(self.src, self.out, "sound/Kasrah/7.mp3")
                self.assertNotEqual(r.returncode, 0)
                self.assertIn("voices: cannot read the sources", r.stderr)
                self.assertIn(reason, r.stderr)
                if name != "given twice":
                    self.assertIn("recorded/paket.zip", r.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.out, "sound/Kasrah/7.mp3")))


class Doubling(unittest.TestCase):
    def test_the_moved_copy_is_drawn_over_the_mark(self):
        # (copy pixel, pixel under it): pale and faint ones too, where a
        # white pair of alpha 1 once came out above 255 and stopped the build.
        cases = [((255, 255, 255, 1), (255, 255, 255, 1)), ((255, 255, 255, 40), (20, 40, 60, 200)),
                 ((10, 200, 30, 255), (255, 0, 0, 128)), ((0, 0, 0, 0), (200, 100, 50, 90)),
                 ((90, 60, 30, 128), (0, 0, 0, 0))]
        for src, dst in cases:
            with self.subTest(copy=src, under=dst):
                img = Image.new("RGBA", (2, 1))
                img.putpixel((0, 0), src)
                img.putpixel((1, 0), dst)
                out = lmart._doubled(img, 1, 0)
                a, b = src[3] / 255, dst[3] / 255
                ao = a + b * (1 - a)
                want = [(src[c] * a + dst[c] * b * (1 - a)) / ao for c in range(3)] + [ao * 255]
                got = out.getpixel((1, 0))
                self.assertTrue(all(abs(g - w) <= 1 for g, w in zip(got, want)), (got, want))
                self.assertEqual(out.getpixel((0, 0)), src)


class TreeCheck(unittest.TestCase):
    """Each fault planted in a copy of the built tree is reported, naming the file."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="lm-tree-test")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def planted(self, name, fault):
        tree = os.path.join(self.tmp, name)
        shutil.copytree(ROOT, tree)
        fault(tree)
        return lmcheck.check_tree(tree, ASSETS)

    def test_the_built_tree_passes(self):
        self.assertEqual(lmcheck.check_tree(ROOT, ASSETS), [])

    def test_planted_faults_are_found(self):
        def remove(rel):
            return lambda t: os.remove(os.path.join(t, rel))

        def cut(rel, keep):
            def f(t):
                p = os.path.join(t, rel)
                with open(p, "rb") as fh:
                    data = fh.read()
                with open(p, "wb") as fh:
                    fh.write(data[:keep])
            return f

        def flip(rel):
            # One byte of the pixel data changed: the file still opens, its CRC gives it away.
            def f(t):
                p = os.path.join(t, rel)
                with open(p, "rb") as fh:
                    data = bytearray(fh.read())
                at = data.index(b"IDAT") + 40
                data[at] ^= 0x10
                with open(p, "wb") as fh:
                    fh.write(data)
            return f

        def unmapped(rel, code):
            # The character's cmap entries point at the missing-glyph box: the font does not have it.
            def f(t):
                p = os.path.join(t, rel)
                font = TTFont(p)
                for table in font["cmap"].tables:
                    if code in table.cmap:
                        table.cmap[code] = ".notdef"
                font.save(p)
            return f

        def long_tone(rel, seconds):
            def f(t):
                wav = os.path.join(t, "tone.wav")
                subprocess.run(["sox", "-n", "-r", "44100", "-c", "1", wav, "synth", str(seconds), "sine", "440"],
                               check=True)
                subprocess.run(["lame", "--quiet", wav, os.path.join(t, rel)], check=True)
                os.remove(wav)
            return f

        def write(rel, text):
            def f(t):
                with open(os.path.join(t, rel), "w") as fh:
                    fh.write(text)
            return f

        cases = [
            ("missing", remove("gameplay/hijaiyah/17.png"), "gameplay/hijaiyah/17.png: missing"),
            ("png", cut("menu/bg.png", 5000), "menu/bg.png:"),
            ("png flipped byte", flip("stage/b_back.png"), "stage/b_back.png:"),
            ("mp3", write("sound/tungg.mp3", "not a sound"), "sound/tungg.mp3:"),
            ("font", cut("fonts/trado.ttf", 2000), "fonts/trado.ttf:"),
            ("letter without a glyph", unmapped("fonts/trado.ttf", 0x0628), "fonts/trado.ttf: font lacks U+0628"),
            ("plist", write("gameplay/bintang_particle.plist", "<plist><dict>"), "gameplay/bintang_particle.plist:"),
            ("questions", write("data.plist", '<?xml version="1.0"?><plist version="1.0"><array><dict>'
                                '<key>titleTeks</key><string>ba</string></dict></array></plist>'), "data.plist:"),
            ("long syllable", long_tone("sound/Kasrah/5.mp3", 1.2), "sound/Kasrah/5.mp3: lasts"),
            ("long touch", long_tone("sound/touch.mp3", 0.5), "sound/touch.mp3: lasts"),
            ("voices of questions", remove("sound/pasangharakat/3.mp3"), "sound/pasangharakat/3.mp3: missing"),
            ("timeline picture", remove("lentera/eyes_closed.png"), "lentera.csb: track uses missing picture"),
        ]
        for name, fault, expected in cases:
            with self.subTest(fault=name):
                problems = self.planted(name.replace(" ", "_"), fault)
                self.assertTrue(any(p.startswith(expected) for p in problems),
                                "%r not among %r" % (expected, problems))

    def test_budget_is_enforced(self):
        problems = lmcheck.check_tree(ROOT, ASSETS, budgets={"core": 1024})
        self.assertTrue(any(p.startswith("group core:") for p in problems), problems)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    ROOT = sys.argv.pop(1)
    unittest.main(argv=[sys.argv[0], "-v"])
