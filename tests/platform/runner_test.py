#!/usr/bin/python3
"""The built desktop runner, from outside: a headless script run on the
engine's test scene (screenshot pixels, trace and dump), exit statuses,
playing it through standard input, and under a virtual X server a real
mouse click reaching a button, and the app on a computer without a sound
device (silent, with a notice; an --audio sdl named on the command line
still refuses to start).

Usage: runner_test.py headless|exits|stdin|xvfb|nosound PATH_TO_lenteramengaji
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

from PIL import Image

FAILURES = []


def check(cond, what):
    if not cond:
        FAILURES.append(what)
        print("FAIL:", what, file=sys.stderr)


def read_png(path):
    """PNG -> (width, height, pixel access by [x, y] giving (r, g, b))."""
    with Image.open(path) as img:
        assert img.format == "PNG", "not a PNG: %s" % img.format
        img = img.convert("RGB")
    return img.width, img.height, img.load()


def near(a, b, tol=8):
    return all(abs(x - y) <= tol for x, y in zip(a, b))


def find(node, name):
    if node.get("name") == name:
        return node
    for child in node.get("children", []):
        hit = find(child, name)
        if hit:
            return hit
    return None


def read_trace(path):
    events = []
    for line in open(path, encoding="utf-8"):
        check(re.match(r'^\{"t":\d+\.\d{3},"ev":"[a-z-]+"', line) is not None, "trace line starts with t and ev: " + line)
        events.append(json.loads(line))
    return events


def run(exe, args, **kw):
    return subprocess.run([exe] + args, capture_output=True, text=True, timeout=60, **kw)


def test_headless(exe):
    tmp = tempfile.mkdtemp()
    script = os.path.join(tmp, "tour.txt")
    with open(script, "w") as f:
        f.write("# the engine's test scene, photographed, tapped and dumped\n"
                "expect-scene EngineTestScene\n"
                "dump {0}/before.json\n"
                "shot {0}/before.png\n"
                "tap-image engine_test/button.png\n"
                "wait 0.25\n"
                "key back\n"
                "dump {0}/after.json\n".format(tmp))
    trace = os.path.join(tmp, "trace.jsonl")
    # 1600 x 800 is wider than 5:3: fixed height, 1536 x 768 points, 800/768 pixels a point.
    r = run(exe, ["--engine-test-scene", "--headless", "--window-size", "1600x800", "--script", script,
                  "--trace", trace, "--data-dir", os.path.join(tmp, "data")])
    check(r.returncode == 0, "headless run ends with 0, got %d: %s" % (r.returncode, r.stderr))
    if r.returncode != 0:
        return

    events = read_trace(trace)
    check(events and events[0] == {"t": 0.0, "ev": "backends", "renderer": "software", "text": "sdl_ttf",
                                   "audio": "virtual"}, "the trace opens with the backends: %s" % events[:1])
    check("engine: renderer software, text sdl_ttf, audio virtual\n" in r.stderr,
          "the log names the backends: %r" % r.stderr)
    scenes = [e for e in events if e["ev"] == "scene"]
    check(len(scenes) == 1 and scenes[0]["name"] == "engine::EngineTestScene"
          and scenes[0]["transition"] == "none", "one scene event for the test scene: %s" % scenes)
    logs = [(e["t"], e["text"]) for e in events if e["ev"] == "log"]
    check((0.0, "engine test scene: button clicked (1)") in logs, "the tap clicked the button at t=0: %s" % logs)
    check((0.25, "engine test scene: key 6 released") in logs, "back key (code 6) after 0.25 s: %s" % logs)

    before = json.load(open(os.path.join(tmp, "before.json")))
    after = json.load(open(os.path.join(tmp, "after.json")))
    check(before["children"][0]["class"] == "engine::EngineTestScene", "dump starts at the scene")
    check(find(before, "status")["text"] == "clicked 0", "status before the tap")
    check(find(after, "status")["text"] == "clicked 1", "status after the tap")

    w, h, px = read_png(os.path.join(tmp, "before.png"))
    check((w, h) == (1600, 800), "screenshot is the frame: %dx%d" % (w, h))
    scale = 800 / 768
    visible_h = 768

    def pixel(node, fx, fy):
        """Colour at a fraction of the node's world box (fy from the top)."""
        x, y, bw, bh = node["box"]
        px_x = (x + fx * bw) * scale
        px_y = (visible_h - (y + bh - fy * bh)) * scale
        return px[int(px_x), int(px_y)]

    red, green, blue, yellow = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)
    plain = find(before, "quadrants")
    for fx, fy, want in ((0.25, 0.25, red), (0.75, 0.25, green), (0.25, 0.75, blue), (0.75, 0.75, yellow)):
        got = pixel(plain, fx, fy)
        check(near(got, want), "plain sprite at %.2f,%.2f is %s, got %s" % (fx, fy, want, got))
    # Turned a quarter clockwise after the mirror: the corners move round.
    turned = find(before, "turned")
    for fx, fy, want in ((0.25, 0.25, yellow), (0.75, 0.25, green), (0.25, 0.75, blue), (0.75, 0.75, red)):
        got = pixel(turned, fx, fy)
        check(near(got, want), "turned sprite at %.2f,%.2f is %s, got %s" % (fx, fy, want, got))
    check(near(pixel(find(before, "button"), 0.5, 0.5), (0, 150, 80)), "button drawn")
    check(near(px[3, h - 3], (30, 30, 60)), "background colour at the corner: %s" % (px[3, h - 3],))
    # The Arabic label: a white fill inside a yellow stroke.
    arabic = find(before, "arabic")
    x, y, bw, bh = arabic["box"]
    colours = set()
    for yy in range(int((visible_h - y - bh) * scale), int((visible_h - y) * scale)):
        for xx in range(int(x * scale), int((x + bw) * scale)):
            c = px[xx, yy]
            if near(c, (255, 255, 255), 30):
                colours.add("fill")
            elif near(c, (255, 200, 0), 40):
                colours.add("stroke")
    check(colours == {"fill", "stroke"}, "Arabic label has fill and stroke: %s" % colours)


def test_exits(exe):
    tmp = tempfile.mkdtemp()
    data = ["--data-dir", os.path.join(tmp, "data")]

    def script(name, text):
        path = os.path.join(tmp, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    r = run(exe, ["--bogus"])
    check(r.returncode == 2 and r.stderr.count("\n") == 1 and "--bogus" in r.stderr,
          "unknown flag: 2 and one line naming it: %d %r" % (r.returncode, r.stderr))
    for flags, named in ((["--renderer", "vulkan"], "--renderer"), (["--audio=alsa"], "--audio"),
                         (["--headless", "--audio", "sdl"], "--audio sdl")):
        r = run(exe, flags)
        check(r.returncode == 2 and r.stderr.count("\n") == 1 and named in r.stderr,
              "%s: 2 and one line naming it: %d %r" % (flags, r.returncode, r.stderr))
    r = run(exe, ["--window-size", "big"])
    check(r.returncode == 2 and "--window-size" in r.stderr, "bad window size: %r" % r.stderr)
    r = run(exe, ["--help"])
    check(r.returncode == 0 and "--headless" in r.stdout and "--script" in r.stdout, "help")
    r = run(exe, ["--version"])
    check(r.returncode == 0 and re.match(r"^lenteramengaji \d+\.\d+\.\d+\n$", r.stdout), "version: %r" % r.stdout)
    r = run(exe, ["--engine-test-scene", "--headless"] + data)
    check(r.returncode == 0, "headless without a script launches and ends: %d %s" % (r.returncode, r.stderr))

    cases = [
        ("bad.txt", "wait 1\ntap 10\n", 2, r"bad\.txt:2: tap: needs 2 numbers"),
        ("scene.txt", "expect-scene MainMenu\n", 3, r"scene\.txt:1: expect-scene: .*EngineTestScene"),
        ("miss.txt", "tap-text nothing-like-this\n", 3, r"miss\.txt:1: tap-text: no visible node"),
    ]
    for name, text, code, pattern in cases:
        r = run(exe, ["--engine-test-scene", "--headless", "--script", script(name, text)] + data)
        check(r.returncode == code and re.search(pattern, r.stderr),
              "%s: status %d and %r, got %d %r" % (name, code, pattern, r.returncode, r.stderr))
    r = run(exe, ["--engine-test-scene", "--headless", "--script", os.path.join(tmp, "none.txt")] + data)
    check(r.returncode == 2 and "none.txt" in r.stderr, "missing script: %d %r" % (r.returncode, r.stderr))


def test_stdin(exe):
    """Plays the app as another program would: look (dump -), answer (tap), look again."""
    tmp = tempfile.mkdtemp()
    p = subprocess.Popen([exe, "--engine-test-scene", "--headless", "--script", "-",
                          "--data-dir", os.path.join(tmp, "data")],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        p.stdin.write("dump -\n")
        p.stdin.flush()
        first = json.loads(p.stdout.readline())
        x, y, w, h = find(first, "button")["box"]
        p.stdin.write("tap %g %g\nwait 0.1\ndump -\n" % (x + w / 2, y + h / 2))
        p.stdin.flush()
        second = json.loads(p.stdout.readline())
        check(find(second, "status")["text"] == "clicked 1", "the answer tapped the button")
        p.stdin.write("quit\n")
        p.stdin.flush()
        check(p.wait(timeout=30) == 0, "quit ends the run with 0")
    finally:
        if p.poll() is None:
            p.kill()


def wait_for(predicate, seconds):
    until = time.time() + seconds
    while time.time() < until:
        if predicate():
            return True
        time.sleep(0.05)
    return False


def test_xvfb(exe):
    """A window on the virtual X server; xdotool's real click becomes a touch on the button."""
    check("DISPLAY" in os.environ, "runs under xvfb-run")
    tmp = tempfile.mkdtemp()
    trace = os.path.join(tmp, "trace.jsonl")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    # 640 x 384 is 5:3: 1280 x 768 points, half a pixel a point.
    p = subprocess.Popen([exe, "--engine-test-scene", "--window-size", "640x384", "--script", "-",
                          "--trace", trace, "--data-dir", os.path.join(tmp, "data")],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)

    def trace_has(pred):
        try:
            return any(pred(json.loads(line)) for line in open(trace, encoding="utf-8"))
        except (OSError, ValueError):
            return False

    try:
        check(wait_for(lambda: trace_has(lambda e: e["ev"] == "scene"), 30), "the test scene starts")
        check(trace_has(lambda e: e["ev"] == "backends" and e["renderer"] == "accelerated" and e["audio"] == "sdl"),
              "a window draws accelerated and plays on the sound device by default")
        p.stdin.write("dump -\n")
        p.stdin.flush()
        x, y, w, h = find(json.loads(p.stdout.readline()), "button")["box"]
        px, py = int((x + w / 2) * 0.5), int((768 - (y + h / 2)) * 0.5)
        found = subprocess.run(["xdotool", "search", "--sync", "--name", "^Lentera Mengaji$"],
                               capture_output=True, text=True, timeout=30)
        windows = found.stdout.split()
        check(len(windows) >= 1, "a window titled Lentera Mengaji is open: %r" % found.stdout)
        # The desktop entry's StartupWMClass names this class.
        by_class = subprocess.run(["xdotool", "search", "--class", "^lenteramengaji$"],
                                  capture_output=True, text=True, timeout=30).stdout.split()
        check(windows and windows[0] in by_class, "the window's class is lenteramengaji: %r" % by_class)
        if windows:
            subprocess.run(["xdotool", "mousemove", "--window", windows[0], str(px), str(py)], check=True, timeout=10)
            time.sleep(0.2)
            subprocess.run(["xdotool", "click", "1"], check=True, timeout=10)
            check(wait_for(lambda: trace_has(lambda e: e["ev"] == "log"
                                             and e["text"] == "engine test scene: button clicked (1)"), 10),
                  "the click reached the button as a touch")
            # Twice the size: the same frame scaled to fit, the same scene points under the mouse.
            subprocess.run(["xdotool", "windowsize", windows[0], "1280", "768"], check=True, timeout=10)
            time.sleep(0.5)
            subprocess.run(["xdotool", "mousemove", "--window", windows[0], str(px * 2), str(py * 2)], check=True,
                           timeout=10)
            time.sleep(0.2)
            subprocess.run(["xdotool", "click", "1"], check=True, timeout=10)
            check(wait_for(lambda: trace_has(lambda e: e["ev"] == "log"
                                             and e["text"] == "engine test scene: button clicked (2)"), 10),
                  "after a resize the click still lands on the button")
        p.stdin.write("quit\n")
        p.stdin.flush()
        check(p.wait(timeout=30) == 0, "quit ends the windowed run with 0")
    finally:
        if p.poll() is None:
            p.kill()
        err = p.stderr.read() if p.stderr else ""
        if FAILURES and err:
            print(err, file=sys.stderr)

    # The other backends by name, in a window too.
    named = os.path.join(tmp, "named.jsonl")
    r = subprocess.run([exe, "--engine-test-scene", "--window-size", "320x192", "--renderer", "software",
                        "--audio", "virtual", "--script", "-", "--trace", named,
                        "--data-dir", os.path.join(tmp, "data")],
                       input="wait 0.1\nquit\n", capture_output=True, text=True, timeout=60, env=env)
    check(r.returncode == 0, "a named windowed run ends with 0: %d %r" % (r.returncode, r.stderr))
    reports = [e for e in read_trace(named) if e["ev"] == "backends"] if os.path.exists(named) else []
    check(len(reports) == 1 and reports[0]["renderer"] == "software" and reports[0]["audio"] == "virtual",
          "the named backends are the ones used: %s" % reports)


def test_nosound(exe):
    """No sound device: a window run of the app goes on silent with a notice; a named --audio sdl exits 1."""
    check("DISPLAY" in os.environ, "runs under xvfb-run")
    tmp = tempfile.mkdtemp()
    # A driver that is not there: SDL opens no device, as on a computer without a sound card.
    env = dict(os.environ, SDL_AUDIODRIVER="no-such-driver")
    trace = os.path.join(tmp, "trace.jsonl")
    shot = os.path.join(tmp, "menu.png")
    script = ("wait 9.5\nexpect-scene MainMenu\ndump -\nshot %s\nwait %.1f\ndump -\n"
              "tap-name b_study\nwait 1.5\nexpect-scene Belajar\nquit\n" % (shot, 5.0))
    r = subprocess.run([exe, "--window-size", "640x384", "--script", "-", "--trace", trace,
                        "--data-dir", os.path.join(tmp, "data")],
                       input=script, capture_output=True, text=True, timeout=120, env=env)
    check(r.returncode == 0, "the silent run ends with 0: %d %r" % (r.returncode, r.stderr[-600:]))
    check(r.stderr.count("no sound device") == 1 and "running silent" in r.stderr,
          "one log line says why it is silent: %r" % r.stderr[-600:])
    events = read_trace(trace) if os.path.exists(trace) else []
    reports = [e for e in events if e["ev"] == "backends"]
    check(len(reports) == 1 and reports[0]["audio"] == "virtual", "the trace names the audio that runs: %s" % reports)
    dumps = [json.loads(line) for line in r.stdout.splitlines() if line.startswith("{")]
    check(len(dumps) == 2, "two dumps of the main menu: %d" % len(dumps))
    if len(dumps) == 2:
        notice = find(dumps[0], "sound_notice")
        texts = []

        def collect(node):
            texts.append(node.get("text", ""))
            for c in node.get("children", []):
                collect(c)
        if notice:
            collect(notice)
        check(notice is not None and notice.get("visible") and "Suara tidak tersedia" in texts,
              "the main menu shows the notice: %r" % texts)
        check(find(dumps[1], "sound_notice") is None, "the notice is gone after a few seconds")
    check(os.path.exists(shot), "a screenshot of the menu with its notice")
    check([e["name"] for e in events if e["ev"] == "scene"][-2:] == ["MainMenu", "Belajar"],
          "the menu under the notice works")

    # Named on the command line, the sound device is required.
    named = subprocess.run([exe, "--audio", "sdl", "--window-size", "320x192", "--script", "-",
                            "--data-dir", os.path.join(tmp, "data")],
                           input="wait 0.1\nquit\n", capture_output=True, text=True, timeout=60, env=env)
    check(named.returncode == 1 and "--audio sdl: no sound device" in named.stderr,
          "--audio sdl without a device exits 1 saying so: %d %r" % (named.returncode, named.stderr[-300:]))


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    cases = {"headless": test_headless, "exits": test_exits, "stdin": test_stdin, "xvfb": test_xvfb,
             "nosound": test_nosound}
    cases[sys.argv[1]](sys.argv[2])
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
