#!/usr/bin/env python3
"""Every voice as espeak-ng will read it (its text after the lexicon), through
`espeak-ng --ipa`: none may carry a known misreading.

  test_voices.py
"""
import os
import re
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))
sys.path.insert(0, os.path.join(ASSETS, "tools"))
import common  # noqa: E402
import lmsound  # noqa: E402

# Indonesian words whose schwa espeak-ng turns into an open [e] when the
# stress falls on it (IPA without stress marks).
SCHWA_MISREAD = ["tɛbak", "bɛrmaɪn", "dɛŋar", "tɛmpat", "ɡəlɛmbuŋ", "disɛbut", "hɛbat"]
# A syllable (letter with a short vowel, or with tanwin) has no long vowel.
SYLLABLE = re.compile(r"^sound/(Fathah|Kasrah|Dummah|Fathatain|Kasratain|Dummatain)/")


def ipa(lang, text):
    r = subprocess.run(["espeak-ng", "-q", "--ipa", "-v", lang, "--stdin"], input=text.encode("utf-8"),
                       capture_output=True, check=True)
    return re.sub(r"[ˈˌ]", "", r.stdout.decode("utf-8")).strip()


def misreadings(path, lang, spoken):
    said = ipa(lang, spoken)
    found = [w for w in SCHWA_MISREAD if w in said] if lang == "id" else []
    if SYLLABLE.match(path) and "ː" in said:
        found.append("a long vowel")
    return said, found


class Voices(unittest.TestCase):
    def test_no_voice_carries_a_known_misreading(self):
        lexicon = lmsound.read_lexicon(ASSETS)
        failures = []
        for row in common.read_table(os.path.join(ASSETS, "voices", "voices.tsv")):
            spoken = lmsound.spoken_text(row["lang"], row["text"], lexicon)
            said, found = misreadings(row["file"], row["lang"], spoken)
            if found:
                failures.append("%s: %r is read [%s]: %s" % (row["file"], row["text"], said, ", ".join(found)))
        self.assertFalse(failures, "\n" + "\n".join(failures))

    def test_the_check_hears_the_misreadings(self):
        # The plain spellings, without the lexicon, are what espeak-ng gets wrong.
        for path, lang, text in (("sound/bermain1.mp3", "id", "Tebak bacaan"),
                                 ("sound/tutorial4.mp3", "id", "ke tempat yang benar"),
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


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
