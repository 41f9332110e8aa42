#!/usr/bin/env python3
"""A monkey with a liveness probe. It drives the headless app over
--script - with random input drawn from a seed: taps on visible buttons
from the scene dump and at random points, drags, back keys, background and
foreground. Every so often it checks that the app is alive:

  * a bounded series of back keys reaches the main menu, and
  * from the main menu each main button leads to a scene of its own within a
    few seconds.

Any stuck state, crash or sanitizer report ends the run of that seed with the
seed, the virtual time and the last 50 script lines. Exit status 1 when
something was found, 0 when every seed ran through.

usage: monkey.py APP RESOURCES [--seeds 1 2 3] [--minutes M] [--probe-every S]
                 [--work DIR] [--quiet]

A long run:  monkey.py build/asan/app/lenteramengaji build/resources \\
               --seeds $(seq 1 20) --minutes 30
"""
import argparse
import collections
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

MAIN_MENU = "MainMenu"
MAIN_BUTTONS = ["b_study", "b_lagu", "b_play"]
# What a button opens is seen within this many virtual seconds; the song's
# tiles transition takes 1.3 s, the others 1.0 s or less.
OPEN_WITHIN = {"b_study": 3.0, "b_lagu": 4.0, "b_play": 3.0}
# Pictures of the two exit-box buttons that end the app on purpose: the
# monkey leaves them alone (a tap at a random point may still hit them; the
# app is then started again).
ENDS_THE_APP = {"menu/b_nanti.png", "menu/b_review.png"}
BACK_PRESSES = 8
BACK_WAIT = 2.5
SPLASH_WAIT = 12.0
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "Sanitizer")


class Finding(Exception):
    pass


def nodes(tree, visible=True):
    """Every node with whether it and all its ancestors are visible."""
    here = visible and tree.get("visible", True)
    yield tree, here
    for child in tree.get("children", []):
        yield from nodes(child, here)


def scene_class(tree):
    node = tree
    while node.get("transition") and node.get("children"):
        node = node["children"][-1]
    for child in node.get("children", []):
        if child.get("kind") in ("Layer", "LayerColor") or child.get("class"):
            return child.get("class", "").split("::")[-1]
    return ""


def in_transition(tree):
    return bool(tree.get("transition"))


class App:
    def __init__(self, exe, resources, work, seed, size):
        self.exe, self.resources, self.work, self.seed, self.size = exe, resources, work, seed, size
        self.script = collections.deque(maxlen=50)
        self.clock = 0.0  # virtual seconds sent as waits, drags and frames
        self.trace_pos = 0
        self.launches = 0
        self.p = None
        self.start()

    def start(self):
        self.launches += 1
        self.trace_path = os.path.join(self.work, "trace-%d.jsonl" % self.launches)
        self.stderr = open(os.path.join(self.work, "stderr-%d.txt" % self.launches), "w")
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1")
        env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
        self.p = subprocess.Popen(
            [self.exe, "--headless", "--seed", str(self.seed + 1000 * self.launches), "--resources",
             self.resources, "--data-dir", os.path.join(self.work, "data"), "--script", "-",
             "--trace", self.trace_path, "--window-size", self.size],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr, text=True, cwd=self.work, env=env)
        self.trace_pos = 0
        self.wait(SPLASH_WAIT)

    def send(self, line):
        self.script.append(line)
        try:
            self.p.stdin.write(line + "\n")
            self.p.stdin.flush()
        except (BrokenPipeError, OSError):
            self.ended()

    def wait(self, seconds):
        self.send("wait %.3f" % seconds)
        self.clock += round(seconds * 60) / 60

    def dump(self):
        self.send("dump -")
        line = self.p.stdout.readline()
        if not line:
            self.ended()
            return None
        return json.loads(line)

    def ended(self):
        """The process is gone: a crash, unless the app was asked to end."""
        try:
            code = self.p.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.p.kill()
            raise Finding("the app stopped answering")
        self.stderr.close()
        err = open(self.stderr.name, encoding="utf-8", errors="replace").read()
        if any(m in err for m in SANITIZER_MARKS) or code != 0:
            raise Finding("the app ended with status %d\n%s" % (code, err[-4000:]))
        if not any(e["ev"] == "exit" for e in self.new_events()):
            raise Finding("the app ended without being asked to")
        self.start()  # the exit box's buttons end the app on purpose
        raise Restarted()

    def new_events(self):
        out = []
        try:
            with open(self.trace_path, encoding="utf-8") as f:
                f.seek(self.trace_pos)
                for line in f:
                    if not line.endswith("\n"):
                        break
                    self.trace_pos += len(line.encode("utf-8"))
                    out.append(json.loads(line))
        except FileNotFoundError:
            pass
        return out

    def scenes_seen(self):
        seen = set()
        for n in range(1, self.launches + 1):
            try:
                with open(os.path.join(self.work, "trace-%d.jsonl" % n), encoding="utf-8") as f:
                    seen.update(json.loads(l)["name"] for l in f if '"ev":"scene"' in l)
            except (OSError, ValueError):
                pass
        return seen

    def close(self):
        self.send("quit")
        try:
            code = self.p.wait(timeout=120)
        except subprocess.TimeoutExpired:
            self.p.kill()
            raise Finding("the app did not end on quit")
        self.stderr.close()
        err = open(self.stderr.name, encoding="utf-8", errors="replace").read()
        if code != 0 or any(m in err for m in SANITIZER_MARKS):
            raise Finding("the app ended with status %d\n%s" % (code, err[-4000:]))


class Restarted(Exception):
    pass


class Monkey:
    def __init__(self, app, rng, width, height):
        self.app, self.rng, self.w, self.h = app, rng, width, height

    def buttons(self, tree):
        out = []
        for n, visible in nodes(tree):
            kind = n.get("kind", "")
            if not visible or not (kind == "Button" or "MenuItem" in kind) or n.get("enabled") is False:
                continue
            if n.get("picture") in ENDS_THE_APP:
                continue
            x, y, w, h = n["box"]
            cx, cy = x + w / 2, y + h / 2
            if 0 <= cx <= self.w and 0 <= cy <= self.h:
                out.append((cx, cy))
        return out

    def point(self):
        return self.rng.uniform(0, self.w), self.rng.uniform(0, self.h)

    def step(self):
        a, r = self.app, self.rng.random()
        if r < 0.40:
            tree = a.dump()
            choices = self.buttons(tree) if tree else []
            x, y = self.rng.choice(choices) if choices else self.point()
            a.send("tap %.1f %.1f" % (x, y))
            if self.rng.random() < 0.15:
                a.send("tap %.1f %.1f" % (x, y))  # a double tap
        elif r < 0.55:
            a.send("tap %.1f %.1f" % self.point())
        elif r < 0.67:
            (x1, y1), (x2, y2) = self.point(), self.point()
            s = self.rng.uniform(0.1, 1.2)
            a.send("drag %.1f %.1f %.1f %.1f %.2f" % (x1, y1, x2, y2, s))
            a.clock += round(s * 60) / 60
        elif r < 0.77:
            a.send("key back")
        elif r < 0.82:
            a.send("background")
            a.wait(self.rng.uniform(0, 2))
            a.send("foreground")
        a.wait(self.rng.choice([0.05, 0.2, 0.5, 1.0, 2.0]))

    # --- the probe

    def exit_box_open(self, tree):
        for n, visible in nodes(tree):
            if visible and n.get("picture") == "menu/box-exit.png":
                x, y, w, h = n["box"]
                return y < self.h and y + h > 0
        return False

    def to_main_menu(self):
        a = self.app
        a.send("foreground")
        for _ in range(BACK_PRESSES + 1):
            a.wait(0.1)
            tree = a.dump()
            if not in_transition(tree) and scene_class(tree) == MAIN_MENU:
                if not self.exit_box_open(tree):
                    return
                a.send("key back")  # closes the exit box
                a.wait(1.0)
                continue
            a.send("key back")
            a.wait(BACK_WAIT)
        raise Finding("%d back keys did not reach the main menu (stuck in %s)"
                      % (BACK_PRESSES, scene_class(a.dump())))

    def probe(self):
        a = self.app
        self.to_main_menu()
        a.wait(1.0)  # the menu's one-tap gate opens with the scene
        opened = {}
        for name in MAIN_BUTTONS:
            a.new_events()
            a.send("tap-name %s" % name)
            seen, waited = None, 0.0
            while seen is None and waited < OPEN_WITHIN[name]:
                a.wait(0.25)
                waited += 0.25
                a.dump()  # the frames so far have run
                for e in a.new_events():
                    if e["ev"] == "scene" and e["name"] != MAIN_MENU:
                        seen = e["name"]
            if seen is None:
                raise Finding("main menu button %s opened nothing within %.1f s" % (name, OPEN_WITHIN[name]))
            opened[name] = seen
            a.wait(1.5)
            self.to_main_menu()
            a.wait(1.0)
        scenes = list(opened.values())
        if len(set(scenes)) != len(scenes):
            raise Finding("two main buttons open the same scene: %s" % opened)
        return opened


def run_seed(args, seed):
    work = tempfile.mkdtemp(prefix="monkey-%d-" % seed, dir=args.work)
    rng = random.Random(seed)
    w, h = (float(v) for v in args.window_size.split("x"))
    app = App(args.app, args.resources, work, seed, args.window_size)
    monkey = Monkey(app, rng, w, h)
    probes, next_probe, end = 0, 0.0, args.minutes * 60
    try:
        while app.clock < end:
            try:
                if app.clock >= next_probe:
                    opened = monkey.probe()
                    probes += 1
                    next_probe = app.clock + args.probe_every
                    if probes == 1 and not args.quiet:
                        print("seed %d: main buttons open %s" % (seed, opened))
                else:
                    monkey.step()
            except Restarted:
                continue
        app.close()
    except Finding as f:
        print("FOUND (seed %d, virtual time %.1f s, launch %d): %s" % (seed, app.clock, app.launches, f))
        print("last %d script lines:" % len(app.script))
        for line in app.script:
            print("    " + line)
        if app.p.poll() is None:
            app.p.kill()
        print("(work folder kept: %s)" % work)
        return False, app.clock, probes, app.launches
    if not args.quiet:
        print("seed %d: scenes visited: %s" % (seed, " ".join(sorted(app.scenes_seen()))))
    shutil.rmtree(work, ignore_errors=True)
    return True, app.clock, probes, app.launches


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("app")
    ap.add_argument("resources")
    ap.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    ap.add_argument("--minutes", type=float, default=3.0, help="virtual minutes per seed")
    ap.add_argument("--probe-every", type=float, default=45.0, help="virtual seconds between probes")
    ap.add_argument("--window-size", default="1280x768")
    ap.add_argument("--work", default=None, help="folder for the runs' data (default: the system's temporary one)")
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args()
    args.app, args.resources = os.path.abspath(args.app), os.path.abspath(args.resources)
    findings = 0
    total = 0.0
    for seed in args.seeds:
        ok, clock, probes, launches = run_seed(args, seed)
        total += clock
        findings += 0 if ok else 1
        print("seed %d: %s after %.1f virtual s, %d probes, %d launches"
              % (seed, "ok" if ok else "FOUND", clock, probes, launches))
    print("monkey: %d seeds, %.1f virtual minutes, %d findings" % (len(args.seeds), total / 60, findings))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
