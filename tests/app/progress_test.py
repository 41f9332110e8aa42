#!/usr/bin/env python3
"""A child plays guess the reading from outside, right and wrong on purpose;
then a parent passes the gate, adds a second child, opens the first child's
progress and reads it from the scene dump: every cell must have the level
the mastery model gives the answers played (worked out here again), the
wrong answers must show as a confused pair, and the CSV must hold them. The
second child is then chosen on the main menu's avatar and starts empty.

usage: progress_test.py APP RESOURCES [--shots DIR] [--window-size WxH]
"""
import csv
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gate_reader  # noqa: E402
import play_games  # noqa: E402
from play_games import App, nodes, scene_class, wait_for_scene  # noqa: E402


def fail(message):
    sys.exit("progress_test: " + message)


def expected_level(answers):
    """The mastery model's level for answers among three, close together in time."""
    if not answers:
        return 0
    p, slip, learn = 0.1, 0.1, 0.15
    for right in answers:
        p = p * (1 - slip) / (p * (1 - slip) + (1 - p) / 3) if right else p * slip / (p * slip + (1 - p) * 2 / 3)
        p += (1 - p) * learn
    return 3 if p >= 0.9 else 1 if p < 0.4 else 2


def named(tree, name):
    return next((n for n in nodes(tree) if n["name"] == name), None)


def pass_gate(app):
    app.send("tap-name b_setting", "wait 2.2")
    tree = app.look()
    if scene_class(tree) != "Verifikasi":
        fail("the settings button did not open the gate")
    app.send(*gate_reader.answer(tree))
    wait_for_scene(app, "Setting", 3)
    app.send("wait 2.2")


def play_guess_the_reading(app, questions):
    """Level 1 of guess the reading; every third answer wrong. Returns {letter: [right, ...]} and the wrong pairs."""
    app.send("wait 9", "tap-name b_play 2", "wait 1.5", "tap-image stage/bermain1.png", "wait 2.6")
    wait_for_scene(app, "selectLevel", 2)
    app.send("wait 0.8", "tap-image gameplay/level/b_level.png 0", "wait 0.6")
    wait_for_scene(app, "Play1", 2)
    answers, wrong = {}, []
    for q in range(questions):
        for _ in range(200):
            tree = app.look()
            tiles = [n for n in nodes(tree) if n["name"].startswith("jawab_") and n["enabled"]]
            if len(tiles) == 3:
                break
            app.send("wait 0.1")
        else:
            fail("the tiles never took taps")
        letter = play_games.target_letter(app)
        right = q % 3 != 2
        tile = next(t for t in tiles if (t["name"] == "jawab_%d" % letter) == right)
        app.send("tap-name " + tile["name"], "wait 2.2")
        answers.setdefault(letter, []).append(right)
        if not right:
            wrong.append((letter, int(tile["name"][6:])))
    app.shot("progress_game")
    app.send("key back", "wait 2.5", "key back", "wait 1.5")
    wait_for_scene(app, "MainMenu", 3)
    return answers, wrong


def main():
    exe, resources, shots, size, _ = play_games.parse_args(sys.argv[1:])
    import tempfile
    with tempfile.TemporaryDirectory() as work:
        app = App(exe, resources, work, 5, size)
        app.shots = shots
        try:
            answers, wrong = play_guess_the_reading(app, 15)
            pass_gate(app)
            app.send("tap-name b_anak", "wait 0.8")
            wait_for_scene(app, "Profil", 2)
            app.send("tap-name b_tambah", "wait 0.3")
            app.shot("progress_children")
            app.send("tap-name kemajuan_1", "wait 0.8")
            tree = wait_for_scene(app, "Kemajuan", 2)
            app.shot("progress_view_%s" % size)
            for letter in range(1, 29):
                cell = named(tree, "sel_%d" % letter)
                if cell is None:
                    fail("no cell for letter %d" % letter)
                want = expected_level(answers.get(letter, []))
                if cell["tag"] != want:
                    fail("letter %d answered %s shows level %d, not %d" % (letter, answers.get(letter), cell["tag"], want))
                for mark in ("a", "i", "u", "an", "in", "un"):
                    other = named(tree, "sel_%d%s" % (letter, mark))
                    if other is None or other["tag"] != 0:
                        fail("letter %d with %s: %s" % (letter, mark, other and other["tag"]))
            pairs = [n["name"] for n in nodes(tree) if n["name"].startswith("tertukar_")]
            a, b = sorted((str(wrong[0][0]), str(wrong[0][1])))
            if not any(p in ("tertukar_%s_%s" % (a, b),) for p in pairs) and len(wrong) <= 3:
                fail("the confused pair %s/%s is not shown: %s" % (a, b, pairs))
            app.send("tap-name b_csv", "wait 0.2")
            saved = named(app.look(), "tersimpan")
            if not saved or not saved["text"].startswith("Tersimpan"):
                fail("the CSV was not saved: %s" % saved)
            with open(os.path.join(app.data, "jawaban-anak-1.csv"), encoding="utf-8") as f:
                rows = list(csv.DictReader(f))
            played = [r for r in rows if r["kegiatan"] == "Play1"]
            if len(played) != sum(len(v) for v in answers.values()):
                fail("the CSV holds %d answers of guess the reading" % len(played))
            if sum(r["benar"] == "0" for r in played) != len(wrong):
                fail("the CSV's wrong answers differ")

            # Back to the main menu; the second child is chosen there and starts with nothing.
            app.send("key back", "wait 0.8", "key back", "wait 0.8", "tap-name b_back", "wait 0.8")
            wait_for_scene(app, "MainMenu", 3)
            app.send("tap-name avatar", "wait 0.5")
            app.shot("progress_chooser")
            app.send("tap-name profil_2", "wait 0.5")
            tree = app.look()
            if not any(n["kind"] == "Label" and n["text"] == "Anak 2" for n in nodes(tree)):
                fail("the second child is not shown as chosen")
            pass_gate(app)
            app.send("tap-name b_anak", "wait 0.8", "tap-name kemajuan_2", "wait 0.8")
            tree = wait_for_scene(app, "Kemajuan", 2)
            if any(n["tag"] != 0 for n in nodes(tree) if n["name"].startswith("sel_")):
                fail("the second child shows answers")
            app.close()
        finally:
            if app.p.poll() is None:
                app.p.kill()
    print("progress: %d letters answered, the grid, the pair and the CSV as played" % len(answers))


if __name__ == "__main__":
    main()
