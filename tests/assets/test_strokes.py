#!/usr/bin/python3
"""The tracing strokes stay on their glyph and cover it, and the check that
holds them to it refuses strokes that leave it.

  test_strokes.py RESOURCE_DIR
"""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, "..", "..", "assets")
sys.path.insert(0, os.path.join(SRC, "tools"))

import lmtrace  # noqa: E402
import common  # noqa: E402
from PIL import Image  # noqa: E402

ROOT = None


class Strokes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.strokes = lmtrace.load_strokes(SRC)
        cls.letters = dict((int(r["n"]), r["char"]) for r in common.read_table(os.path.join(SRC, "data", "letters.tsv")))
        cls.masks = {n: lmtrace.ink_mask(c) for n, c in cls.letters.items()}

    def test_every_letter_has_strokes_on_its_ink_that_cover_it(self):
        self.assertEqual(sorted(self.strokes), list(range(1, 29)))
        for n, char in self.letters.items():
            with self.subTest(letter=n):
                self.assertEqual(lmtrace.check(char, self.strokes[n], self.masks[n]), [])

    def test_the_body_comes_before_the_dots(self):
        for n, strokes in self.strokes.items():
            with self.subTest(letter=n):
                self.assertGreater(len(strokes[0]), 1, "the first stroke is a dot")
                kinds = [len(s) == 1 for s in strokes]
                self.assertEqual(kinds, sorted(kinds), "a body stroke comes after a dot")

    def test_strokes_off_the_glyph_or_leaving_part_of_it_are_refused(self):
        ba = self.strokes[2]
        cases = {
            "moved off the ink": [[[x + 60, y + 60] for x, y in ba[0]], ba[1]],
            "the dot forgotten and the body cut in half": [ba[0][: len(ba[0]) // 2]],
            "another letter's strokes": self.strokes[1],
            "no strokes": [],
        }
        for what, strokes in cases.items():
            with self.subTest(what):
                self.assertNotEqual(lmtrace.check(self.letters[2], strokes, self.masks[2]), [])

    def test_the_built_plist_and_pictures_are_in_the_tree(self):
        plist = os.path.join(ROOT, "trace", "strokes.plist")
        with open(plist, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("<key>pen</key><real>%d</real>" % lmtrace.PEN, text)
        self.assertEqual(text.count("<array>"), 1 + 28 + sum(len(s) for s in self.strokes.values()))
        for n in self.letters:
            for name, side in (("%d.png" % n, lmtrace.BOX), ("%d@2x.png" % n, 2 * lmtrace.BOX)):
                with Image.open(os.path.join(ROOT, "trace", name)) as img:
                    self.assertEqual(img.size, (side, side), name)


if __name__ == "__main__":
    ROOT = sys.argv.pop(1)
    unittest.main()
