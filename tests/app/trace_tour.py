#!/usr/bin/env python3
"""Traces a letter on the writing screen from outside, as a finger would:
the app runs headless with its script on standard input; this program finds
the letter on screen (dump -), draws each of its strokes from the shipped
stroke data as one drag, and listens for the letter's voice and the praise.
Run on three screens.

usage: trace_tour.py APP RESOURCES [--shots DIR] [--letter N]
"""
import argparse
import json
import os
import plistlib
import subprocess
import sys
import tempfile

SIZES = ["1280x768", "2340x1080", "2048x1536"]


def fail(message):
    sys.exit("trace_tour: " + message)


def nodes(tree):
    yield tree
    for child in tree["children"]:
        yield from nodes(child)


def play(exe, resources, size, letter, shots):
    with open(os.path.join(resources, "trace", "strokes.plist"), "rb") as f:
        sheet = plistlib.load(f)
    strokes = [[tuple(float(v) for v in p.split(",")) for p in s] for s in sheet["letters"][letter - 1]]
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "trace.jsonl")
        p = subprocess.Popen([exe, "--headless", "--resources", resources, "--data-dir", os.path.join(work, "data"),
                              "--script", "-", "--trace", trace, "--window-size", size],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

        def send(*lines):
            p.stdin.write("".join(line + "\n" for line in lines))
            p.stdin.flush()

        def look():
            send("dump -")
            line = p.stdout.readline()
            if not line:
                fail("%s: the app ended before answering a dump" % size)
            return json.loads(line)

        def shot(name):
            if shots:
                send("shot %s" % os.path.join(shots, "trace_%s_%s.png" % (size, name)))

        send("wait 9", "tap-name b_study", "wait 2.8", "tap-name menulis", "wait 1.6", "expect-scene Menulis",
             "tap-name pilih_%d" % letter, "wait 0.5")
        box = next(n["box"] for n in nodes(look()) if n["picture"] == "trace/%d.png" % letter)
        scale = box[2] / sheet["size"]
        shot("start")
        for i, stroke in enumerate(strokes):
            points = [(box[0] + x * scale, box[1] + y * scale) for x, y in stroke]
            if len(points) == 1:
                send("tap %g %g" % points[0], "wait 0.3")
            else:
                send("drag " + " ".join("%g %g" % q for q in points) + " 1.0", "wait 0.3")
            if i == 0:
                shot("first_stroke")
        send("wait 1.6")
        shot("written")
        send("wait 1.5", "key back", "wait 1.5", "expect-scene Belajar", "quit")
        code = p.wait(timeout=120)
        if code != 0:
            fail("%s: the app ended with exit %d" % (size, code))
        with open(trace, encoding="utf-8") as f:
            sounds = [e["path"] for e in map(json.loads, f) if e["ev"] == "audio-play"]
    voice = "sound/hijaiyah/%d.mp3" % letter
    # The letter says itself when the screen opens it and again once it is written, then praise.
    if sounds.count(voice) < 2:
        fail("%s: the letter's voice did not sound after its strokes: %s" % (size, sounds))
    after = sounds[len(sounds) - 1 - sounds[::-1].index(voice):]
    if not any(s.startswith("sound/benar") for s in after) or "sound/star.mp3" not in after:
        fail("%s: no praise and star after the letter was written: %s" % (size, after))
    print("trace_tour: %s: letter %d written in %d strokes, %s" % (size, letter, len(strokes), " ".join(after)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("app")
    ap.add_argument("resources")
    ap.add_argument("--shots")
    ap.add_argument("--letter", type=int, default=5)
    args = ap.parse_args()
    for size in SIZES:
        play(args.app, args.resources, size, args.letter, args.shots and os.path.abspath(args.shots))
    return 0


if __name__ == "__main__":
    sys.exit(main())
