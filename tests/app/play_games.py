#!/usr/bin/env python3
"""Plays games of the app from outside, as a child who is mostly right would:
the app runs headless with its script read from standard input; this program
looks at the screen (dump -) and listens (the trace), then drags or taps the
answer, until the result screen comes. Each answer it gives must then be in
the learning store of the app's data folder, with the item asked and the
choice made.

usage: play_games.py APP RESOURCES [GAME ...]   (GAME: drag, fish, wheel; default all)
       --shots DIR   also writes a screenshot of each state it meets
       --window-size WxH   the device frame (default 1280x768)
"""
import json
import os
import sqlite3
import subprocess
import sys
import tempfile

# Game button on the menu and level button (None: no level choice) of each game.
GAMES = {"drag": (4, None, "Play4"), "fish": (6, 0, "Play5"), "wheel": (3, 1, "Play6")}


def fail(message):
    sys.exit("play_games: " + message)


class App:
    # More looks than any game needs: a game that never ends fails instead of hanging.
    MAX_LOOKS = 4000

    def __init__(self, exe, resources, work, seed, size):
        self.trace = os.path.join(work, "trace.jsonl")
        self.log = open(os.path.join(work, "stderr.txt"), "w")
        self.p = subprocess.Popen(
            [exe, "--headless", "--seed", str(seed), "--resources", resources, "--data-dir",
             os.path.join(work, "data"), "--script", "-", "--trace", self.trace, "--window-size", size],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log, text=True, cwd=work)
        self.data = os.path.join(work, "data")
        self.moves = []  # (activity, item, choice, right) of each answer given; None where unknown
        self.shots = None
        self.on_state = None
        self.shot_names = set()
        self.looks = 0

    def send(self, *lines):
        self.p.stdin.write("".join(line + "\n" for line in lines))
        self.p.stdin.flush()

    def look(self):
        self.looks += 1
        if self.looks > self.MAX_LOOKS:
            fail("no result screen after %d looks" % self.MAX_LOOKS)
        self.send("dump -")
        line = self.p.stdout.readline()
        if not line:
            fail("the app ended before answering a dump")
        return json.loads(line)

    def events(self, ev):
        with open(self.trace, encoding="utf-8") as f:
            return [e for e in map(json.loads, f) if e["ev"] == ev]

    def shot(self, name):
        """A state worth seeing: screenshot it (--shots) and hand its tree to on_state, once a name."""
        if name in self.shot_names or not (self.shots or self.on_state):
            return
        self.shot_names.add(name)
        if self.shots:
            self.send("shot %s" % os.path.join(self.shots, name + ".png"))
        if self.on_state:
            self.on_state(name, self.look())

    def close(self):
        self.send("quit")
        code = self.p.wait(timeout=60)
        self.log.close()
        if code != 0:
            fail("the app ended with exit %d" % code)


def nodes(tree):
    yield tree
    for child in tree["children"]:
        yield from nodes(child)


def scene_class(tree):
    """Class of the root layer of the scene shown (the incoming one during a transition)."""
    node = tree
    while node.get("transition") and node["children"]:
        node = node["children"][0]
    return node["children"][0]["class"] if node["children"] else ""


def named(tree, name):
    return next((n for n in nodes(tree) if n["name"] == name), None)


def centre(node):
    x, y, w, h = node["box"]
    return x + w / 2, y + h / 2


def wait_for_scene(app, cls, seconds):
    for _ in range(int(seconds * 10)):
        tree = app.look()
        if scene_class(tree) == cls:
            return tree
        app.send("wait 0.1")
    fail("%s did not come within %g s" % (cls, seconds))


def open_game(app, game):
    button, level, cls = GAMES[game]
    app.send("wait 9", "tap-name b_play 2", "wait 1.5", "tap-image stage/bermain%d.png" % button, "wait 2.6")
    if level is not None:
        wait_for_scene(app, "selectLevel", 2)
        app.send("wait 0.8", "tap-image gameplay/level/b_level.png %d" % level, "wait 0.6")
    wait_for_scene(app, cls, 2)


def placed(app):
    """Marks placed right in the current question, as the game logs them."""
    app.look()  # the answer comes once every command before it has run
    counts = [e["text"] for e in app.events("log") if e["text"].startswith("jumlahBenar: ")]
    return int(counts[-1].split()[-1]) if counts else 0


def play_drag(app):
    """Reads the slots' tags from the screen and drags the tile of the same tag onto each; every
    fifth drop goes to a slot that takes no mark."""
    drops = 0
    app.send("wait 1")
    app.shot("drag_question")
    while True:
        tree = app.look()
        if scene_class(tree) != "Play4":
            return tree
        slots = [n for n in nodes(tree) if n["name"].startswith("slot_") and n["tag"] >= 1]
        tiles = {n["tag"]: n for n in nodes(tree) if n["name"].startswith("opsi_")}
        if not slots or not tiles:
            app.send("wait 0.2")
            continue
        for slot in slots:
            drops += 1
            target = slot
            if drops % 5 == 0:
                others = [n for n in nodes(tree) if n["name"].startswith("slot_") and n["tag"] < 1]
                target = others[0] if others else slot
            (x1, y1), (x2, y2) = centre(tiles[slot["tag"]]), centre(target)
            if drops == 1 and (app.shots or app.on_state):
                # The mark under the finger, half-way.
                app.send("down %g %g" % (x1, y1), "move %g %g" % ((x1 + x2) / 2, (y1 + y2) / 2))
                app.shot("drag_in_flight")
                app.send("move %g %g" % (x2, y2), "up %g %g" % (x2, y2))
            else:
                app.send("drag %g %g %g %g 0.6" % (x1, y1, x2, y2))
            app.moves.append(("Play4", None, None, target is slot))
            if target is slot:
                app.send("wait 0.45")
                app.shot("drag_right_drop")
            else:
                app.send("wait 0.1")
                app.shot("drag_wrong_drop")  # the mark on its way home
                app.send("wait 0.35")
            if placed(app) == 3:
                break
        # The next question comes 0.7 s after the third right drop.
        app.send("wait 0.5")


def target_letter(app):
    heard = [e["path"] for e in app.events("audio-play") if e["path"].startswith("sound/hijaiyah/")]
    return int(heard[-1][len("sound/hijaiyah/"):-4]) if heard else 0


def play_fish(app):
    """Listens for the named letter and drags a bubble that carries it into the aquarium; every
    sixth bubble it drags carries another letter."""
    dragged = 0
    while True:
        tree = app.look()
        if scene_class(tree) != "Play5":
            return tree
        letter = target_letter(app)
        aquarium = named(tree, "aquarium")
        bubbles = [n for n in nodes(tree) if n["name"].startswith("hijaiyah_") and 200 < centre(n)[1] < 620]
        if letter == 0 or aquarium is None or not bubbles:
            app.send("wait 0.2")
            continue
        app.shot("fish_bubble_rain")
        wrong = dragged % 6 == 5
        pick = [b for b in bubbles if (b["name"] == "hijaiyah_%d" % letter) != wrong]
        if not pick:
            app.send("wait 0.2")
            continue
        dragged += 1
        # The letter heard last is not always the one asked: a new one is named 3.5 s after it changes.
        app.moves.append(("Play5", None, pick[0]["name"][len("hijaiyah_"):], None))
        (x1, y1), (x2, y2) = centre(pick[0]), centre(aquarium)
        app.send("drag %g %g %g %g 0.5" % (x1, y1, x2, y2))
        if wrong:
            app.send("wait 0.3")
            app.shot("fish_pulls_a_face")


def play_wheel(app):
    """Remembers the letters of the preview and opens the pairs; the first pick of each deal
    is a mismatch."""
    deals = 0
    while True:
        tree = app.look()
        if scene_class(tree) != "Play6":
            return tree
        wheel = named(tree, "bianglala")
        cards = [] if wheel is None else wheel["children"]
        backs = [(c["name"], c) for c in cards if c["name"].startswith("kartu_")]
        if not backs:
            app.send("wait 0.5")
            continue
        # Each back is followed by its face, whose child is the letter.
        letters = {}
        for i, c in enumerate(cards):
            if c["name"].startswith("kartu_"):
                letters[c["name"]] = cards[i + 1]["children"][0]["picture"]
        faces = [c["scaleX"] for c in cards if not c["name"].startswith("kartu_")]
        if any(f > 0 for f in faces):
            if all(f > 0.99 for f in faces):
                app.shot("wheel_card_preview_%d" % len(backs))
            app.send("wait 0.5")
            continue
        if not all(c["enabled"] for _, c in backs):
            app.send("wait 0.3")
            continue
        deals += 1
        names = sorted(letters, key=lambda n: int(n[6:]))
        first, other = names[0], next(n for n in names if letters[n] != letters[names[0]])
        app.send("tap-name %s" % first, "wait 0.6", "tap-name %s" % other, "wait 1.6")
        app.moves.append(("Play6", shape(letters[first]), shape(letters[other]), False))
        pairs = {}
        for n in names:
            pairs.setdefault(letters[n], []).append(n)
        for letter, (a, b) in sorted(pairs.items()):
            app.send("tap-name %s" % a, "wait 0.6", "tap-name %s" % b, "wait 0.8")
            app.moves.append(("Play6", shape(letter), shape(letter), True))
            app.shot("wheel_pair_found")
            app.send("wait 0.8")
        app.send("wait 2.0")
        app.shot("wheel_turning")
        app.send("wait 3.5")


def shape(picture):
    """The stored item of a letter seen on a card: "gameplay/hijaiyah/5.png" is "5s"."""
    return os.path.basename(picture)[:-4] + "s"


def check_recorded(app):
    """Every answer given is in the learning store, in order, as the game asked it."""
    path = os.path.join(app.data, "belajar.sqlite")
    if not os.path.exists(path):
        fail("no learning store in the data folder")
    with sqlite3.connect(path) as db:
        rows = db.execute("SELECT activity, item, choice, right, options FROM answer ORDER BY id").fetchall()
    # The last drops may come after the clock ran out, when the game takes no more answers.
    if not len(app.moves) - 3 <= len(rows) <= len(app.moves):
        fail("%d answers given, %d recorded: %s" % (len(app.moves), len(rows), rows[:8]))
    for (activity, item, choice, right), (r_activity, r_item, r_choice, r_right, r_options) in zip(app.moves, rows):
        if right is None:
            right = r_item == r_choice
        want = (activity, item or r_item, choice or r_choice, 1 if right else 0)
        if (r_activity, r_item, r_choice, r_right) != want or r_options < 2:
            fail("recorded %s, the answer given was %s" % ((r_activity, r_item, r_choice, r_right, r_options), want))
        # A drag game's mark may be the right one put on the wrong side of its letter.
        if (r_item == r_choice) != right and not (activity == "Play4" and not right):
            fail("a %s answer recorded as item %s, choice %s" % ("right" if right else "wrong", r_item, r_choice))


PLAYERS = {"drag": play_drag, "fish": play_fish, "wheel": play_wheel}


def play(exe, resources, game, shots=None, seed=3, size="1280x768", on_state=None):
    with tempfile.TemporaryDirectory() as work:
        app = App(exe, resources, work, seed, size)
        app.shots = shots
        app.on_state = on_state
        try:
            open_game(app, game)
            PLAYERS[game](app)
            tree = wait_for_scene(app, "Result", 3)
            app.send("wait 4.5")
            app.shot(game + "_result")
            score = next(n for n in nodes(app.look()) if n["kind"] == "Label" and n["text"].isdigit())
            app.close()
            check_recorded(app)
        finally:
            if app.p.poll() is None:
                app.p.kill()
        return int(score["text"])


def parse_args(argv):
    """APP RESOURCES [--shots DIR] [--window-size WxH] [REST ...] -> (exe, resources, shots, size, rest)."""
    args = list(argv)
    shots = None
    if "--shots" in args:
        i = args.index("--shots")
        shots = os.path.abspath(args[i + 1])
        os.makedirs(shots, exist_ok=True)
        del args[i:i + 2]
    size = "1280x768"
    if "--window-size" in args:
        i = args.index("--window-size")
        size = args[i + 1]
        del args[i:i + 2]
    return os.path.abspath(args[0]), os.path.abspath(args[1]), shots, size, args[2:]


def main():
    exe, resources, shots, size, args = parse_args(sys.argv[1:])
    games = args or list(GAMES)
    for game in games:
        score = play(exe, resources, game, shots, size=size)
        # A mostly right child earns points in every game; the wheel always gives 100.
        if score <= 0 or (game == "wheel" and score != 100):
            fail("%s ended with %d points" % (game, score))
        print("%s: result screen with %d points" % (game, score))


if __name__ == "__main__":
    main()
