"""The letter table (data/letters.tsv, and data/signs.tsv for the two signs the
song names beside the 28 letters): every written and spoken letter name of the
app is made from it. The letter voices say `say`; the syllable voices read
`onset` with each vowel, backed where the letter is heavy; the song shows
`name` and sings `say`, both split into the two notes a name gets.
"""
import os
import re

import common

# The voice folders of the six marks: (folder, vowel, tanwin).
MARKS = [("Fathah", "a", False), ("Kasrah", "i", False), ("Dummah", "u", False),
         ("Fathatain", "a", True), ("Kasratain", "i", True), ("Dummatain", "u", True)]
VOWELS = "aiu"
HEAVY = {"all": "aiu", "fathah": "a", "-": ""}


def letters(src):
    rows = common.read_table(os.path.join(src, "data", "letters.tsv"))
    if [int(r["n"]) for r in rows] != list(range(1, 29)):
        raise ValueError("data/letters.tsv: the letters must be numbered 1 to 28 in order")
    for r in rows:
        if r["heavy"] not in HEAVY:
            raise ValueError("data/letters.tsv: letter %s: heavy is %r, not one of %s"
                             % (r["n"], r["heavy"], ", ".join(HEAVY)))
    return rows


def signs(src):
    return common.read_table(os.path.join(src, "data", "signs.tsv"))


def by_key(src):
    """Every named letter and sign by its key: the letter number as text, or the sign's key."""
    out = {r["n"]: r for r in letters(src)}
    out.update({r["key"]: r for r in signs(src)})
    return out


def syllable_phonemes(letter, vowel, tanwin):
    """The letter read with one short vowel (and the tanwin's n), as espeak-ng phonemes."""
    backed = "." if vowel in HEAVY[letter["heavy"]] else ""
    return "%s'%s%s%s" % (letter["onset"], vowel, backed, "n" if tanwin else "")


# ---- two notes a name

def _split_at(word, is_vowel):
    """Where a two-syllable word splits: between two vowels, before a lone consonant,
    inside a consonant cluster. None for a word of one vowel."""
    vowels = [i for i, item in enumerate(word) if is_vowel(item)]
    if len(vowels) < 2:
        return None
    a, b = vowels[0], vowels[1]
    between = b - a - 1
    return b if between == 0 else b - 1 if between == 1 else a + 2


def name_syllables(name):
    """The written name as the two syllables the song shows on its two notes: a name of
    two words or two syllables is split ("Lam-" "alif", "A" "lif"); one syllable is
    stretched over both ("Ba" "a", "Ji" "im")."""
    words = name.split()
    if len(words) == 2:
        first, second = words[0] + "-", words[1]
    elif len(words) == 1:
        w = words[0]
        at = _split_at(w, lambda ch: ch in VOWELS)
        if at is not None:
            first, second = w[:at], w[at:]
        else:
            v = next(i for i, ch in enumerate(w) if ch in VOWELS)
            first, second = w[:v + 1], w[v:]
    else:
        raise ValueError("name %r is not one or two words" % name)
    return [first[0].upper() + first[1:], second]


# A vowel (with its backing dot and length mark), the stress mark, one consonant
# (espeak-ng's mnemonics of two characters among them), a space.
PHONEME = re.compile(r"([aiu])(\.?)(:?)|(')|(dZ|dH|tS|s\[|t\[|d\[|z\[|[^aiu' ])|( )")


def _tokens(say):
    out = []
    for m in PHONEME.finditer(say):
        if m.group(1):
            out.append(("V", m.group(1) + m.group(2)))
        elif m.group(5):
            out.append(("C", m.group(5)))
        elif m.group(6):
            out.append(("_", " "))
    return out


def sung_syllables(say):
    """The spoken name (espeak-ng phonemes) as the two syllables sung on its two notes,
    each stressed, without long vowels: "b'a:" is "b'a" and "'a", "?'alif" is "?'a" and
    "l'if", "l'a:m ?'alif" is "l'am" and "?'alif"."""
    words = say.split()
    if len(words) == 2:
        return [_stress(_tokens(w)) for w in words]
    toks = _tokens(say)
    at = _split_at(toks, lambda t: t[0] == "V")
    if at is not None:
        return [_stress(toks[:at]), _stress(toks[at:])]
    v = next((i for i, t in enumerate(toks) if t[0] == "V"), None)
    if v is None:
        raise ValueError("spoken name %r has no vowel" % say)
    return [_stress(toks[:v + 1]), _stress(toks[v:])]


def _stress(toks):
    """Phonemes of one syllable or word, the stress mark before its first vowel."""
    out, stressed = "", False
    for k, v in toks:
        if k == "V" and not stressed:
            out, stressed = out + "'", True
        out += v
    return out
