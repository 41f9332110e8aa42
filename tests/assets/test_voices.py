#!/usr/bin/env python3
"""Every voice as espeak-ng will read it (its text after the lexicon), through
`espeak-ng --ipa`: none may carry a known misreading. Given a resource tree, the
built voices as a listener hears them: one loudness, true peaks under -1 dBTP,
letters and syllables that end level or falling, heavy letters with the backed
vowel (a second formant clearly under the plain letters').

  test_voices.py [RESOURCES]
"""
import os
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
import lmsound  # noqa: E402

# Indonesian words espeak-ng misreads (IPA without stress marks): a schwa turned
# into an open [e] where the stress falls on it, and the close [e] of "hebat"
# opened, or made a schwa.
MISREAD = ["tɛbak", "bɛrmaɪn", "dɛŋar", "dɛŋan", "tɛmpat", "ɡəlɛmbuŋ", "disɛbut", "hɛbat", "həbat"]
# A syllable (letter with a short vowel, or with tanwin) has no long vowel.
SYLLABLE = re.compile(r"^sound/(Fathah|Kasrah|Dummah|Fathatain|Kasratain|Dummatain)/")


def ipa(lang, text):
    r = subprocess.run(["espeak-ng", "-q", "--ipa", "-v", lang, "--stdin"], input=text.encode("utf-8"),
                       capture_output=True, check=True)
    return re.sub(r"[ˈˌ]", "", r.stdout.decode("utf-8")).strip()


def misreadings(path, lang, spoken):
    said = ipa(lang, spoken)
    found = [w for w in MISREAD if w in said] if lang == "id" else []
    if SYLLABLE.match(path) and "ː" in said:
        found.append("a long vowel")
    return said, found


class Voices(unittest.TestCase):
    def test_no_voice_carries_a_known_misreading(self):
        lexicon = lmsound.read_lexicon(ASSETS)
        failures = []
        for row in lmsound.voice_rows(ASSETS):
            spoken = lmsound.spoken_text(row["lang"], row["text"], lexicon)
            said, found = misreadings(row["file"], row["lang"], spoken)
            if found:
                failures.append("%s: %r is read [%s]: %s" % (row["file"], row["text"], said, ", ".join(found)))
        self.assertFalse(failures, "\n" + "\n".join(failures))

    def test_the_check_hears_the_misreadings(self):
        # The plain spellings, without the lexicon, are what espeak-ng gets wrong.
        for path, lang, text in (("sound/bermain1.mp3", "id", "Tebak bacaan"),
                                 ("sound/tutorial4.mp3", "id", "ke tempat yang benar"),
                                 ("sound/pertanyaan5.mp3", "id", "dengan huruf ini"),
                                 ("sound/benar1.mp3", "id", "Hebat!"),
                                 ("sound/benar1.mp3", "id", "[[h@b'at]]!"),
                                 ("sound/Kasrah/28.mp3", "ar", "يِ")):
            self.assertTrue(misreadings(path, lang, text)[1], text)
        self.assertEqual(misreadings("sound/Kasrah/2.mp3", "ar", "بِ")[1], [])

    def test_the_lexicon_leaves_other_words_and_phonemes_alone(self):
        lexicon = {"id": [("tebak", "t@b'ak")]}
        for text, want in (("Tebak harakat", "[[t@b'ak]] harakat"),
                           ("tebakan", "tebakan"),            # a longer word is not the listed one
                           ("[[tebak]] tebak!", "[[tebak]] [[t@b'ak]]!")):
            self.assertEqual(lmsound.spoken_text("id", text, lexicon), want)
        self.assertEqual(lmsound.spoken_text("ar", "Tebak", lexicon), "Tebak")


END_RISE_SEMITONES = 0.5  # more than this at the end and a syllable sounds like a question
HEAVY_F2_BELOW_HZ = 250    # a heavy letter's [a] at least this far under the plain letters' median


def tone(work, name, *synth):
    path = os.path.join(work, name)
    common.run(["sox", "-n", "-r", "44100", "-b", "16", "-c", "1", path, "synth"] + [str(a) for a in synth], name)
    return lmlisten.read(path)


class Measures(unittest.TestCase):
    """The measures against sounds whose answer is known."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="lmlisten")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def test_loudness_and_true_peak_of_known_tones(self):
        # BS.1770: a 1 kHz sine of amplitude 0.1 reads -23.0 LUFS; a quarter-rate sine
        # sampled at 45 degrees peaks at 0.707 in its samples but at 1.0 between them.
        self.assertAlmostEqual(lmlisten.loudness(tone(self.work, "k.wav", 2.0, "sine", 1000, "vol", 0.1)), -23.0,
                               delta=0.15)
        x = 0.9 * np.sin(2 * np.pi * 11025 * np.arange(4410) / 44100 + np.pi / 4)
        self.assertLess(20 * np.log10(np.max(np.abs(x))), -3.5)
        self.assertAlmostEqual(lmlisten.true_peak_db(x), 20 * np.log10(0.9), delta=0.2)

    def test_end_contour_hears_a_rise_and_a_fall(self):
        rising = tone(self.work, "up.wav", 0.4, "sine", "220-260")
        falling = tone(self.work, "down.wav", 0.4, "sine", "260-220")
        level = tone(self.work, "level.wav", 0.4, "sine", 240)
        self.assertGreater(lmlisten.end_rise_semitones(rising), 1.5)
        self.assertLess(lmlisten.end_rise_semitones(falling), -1.5)
        self.assertAlmostEqual(lmlisten.end_rise_semitones(level), 0.0, delta=0.1)


class Tree(unittest.TestCase):
    """The built voices, when a resource tree is given."""

    @classmethod
    def setUpClass(cls):
        if len(sys.argv) < 2:
            raise unittest.SkipTest("no resource tree")
        cls.root = sys.argv[1]
        cls.rows = lmsound.voice_rows(ASSETS)
        # A teacher's recorded take keeps its own melody and vowels; only its level is held.
        cls.recorded = set(lmsound.recorded_voices(ASSETS))
        cls.sounds = {}

    def sound(self, rel):
        if rel not in self.sounds:
            self.sounds[rel] = lmlisten.read(os.path.join(self.root, rel))
        return self.sounds[rel]

    def test_every_voice_is_as_loud_as_the_others_and_peaks_under_the_limit(self):
        failures, levels = [], {}
        for row in self.rows:
            x = self.sound(row["file"])
            lufs, peak = lmlisten.loudness(x), lmlisten.true_peak_db(x)
            levels[row["file"]] = lufs
            if abs(lufs - lmsound.TARGET_LUFS) > lmsound.LOUDNESS_BAND_LU:
                failures.append("%s: %.1f LUFS, outside %.1f +- %.1f" % (row["file"], lufs, lmsound.TARGET_LUFS,
                                                                         lmsound.LOUDNESS_BAND_LU))
            if peak > lmsound.PEAK_DB:
                failures.append("%s: true peak %.2f dBTP, over %.1f" % (row["file"], peak, lmsound.PEAK_DB))
        self.assertFalse(failures, "\n" + "\n".join(failures))

    def test_letters_and_syllables_end_level_or_falling(self):
        failures = []
        for row in self.rows:
            if row["lang"] != "ar" or row["file"] in self.recorded:
                continue
            rise = lmlisten.end_rise_semitones(self.sound(row["file"]))
            if rise > END_RISE_SEMITONES:
                failures.append("%s: the pitch rises %.1f semitones at its end" % (row["file"], rise))
        self.assertFalse(failures, "\n" + "\n".join(failures))

    def test_heavy_letters_have_the_backed_vowel(self):
        # Every voice whose vowel is a fathah: the syllables, the tanwin and the letter
        # names said with one [a] ("kha", "qaf"; not "jim", nor "ghain", whose [a] glides).
        letters = lmletters.letters(ASSETS)
        groups = {"Fathah": [(l, "sound/Fathah/%s.mp3" % l["n"]) for l in letters],
                  "Fathatain": [(l, "sound/Fathatain/%s.mp3" % l["n"]) for l in letters],
                  "names": [(l, "sound/hijaiyah/%s.mp3" % l["n"]) for l in letters
                            if re.findall("[aiu]", l["say"]) == ["a"]]}
        failures = []
        for group, voices in groups.items():
            voices = [(l, rel) for l, rel in voices if rel not in self.recorded]
            if not voices:
                continue
            heavy = [l["n"] for l, _ in voices if "a" in lmletters.HEAVY[l["heavy"]]]
            f2 = {}
            for l, rel in voices:
                try:
                    f2[l["n"]] = lmlisten.second_formant(self.sound(rel))
                except ValueError as e:
                    if l["n"] in heavy:  # a plain voice not measured leaves the median to the others
                        failures.append("%s: %s" % (rel, e))
            plain = float(np.median([f for n, f in f2.items() if n not in heavy]))
            self.assertTrue(heavy, group)
            for n in heavy:
                if n in f2 and f2[n] > plain - HEAVY_F2_BELOW_HZ:
                    failures.append("%s of letter %s: F2 %.0f Hz, not clearly under the plain letters' %.0f Hz"
                                    % (group, n, f2[n], plain))
        self.assertFalse(failures, "\n" + "\n".join(failures))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
