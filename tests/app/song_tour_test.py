#!/usr/bin/env python3
"""Plays the song tour through the headless runner: the song runs to its end, the
popup opens at that moment and its menu button leads back to the main menu.

usage: song_tour_test.py APP SCRIPT RESOURCES
"""
import json
import os
import subprocess
import sys
import tempfile


def main():
    app, script, resources = (os.path.abspath(a) for a in sys.argv[1:4])
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "trace.jsonl")
        r = subprocess.run([app, "--headless", "--seed", "5", "--data-dir", os.path.join(work, "data"),
                            "--resources", resources, "--script", script, "--trace", trace],
                           cwd=work, capture_output=True, text=True, timeout=300)
        if r.returncode != 0:
            sys.exit("song tour failed with exit %d:\n%s" % (r.returncode, r.stderr[-2000:]))
        for shot in ("song_verse.png", "song_car.png", "song_popup.png"):
            if os.path.getsize(os.path.join(work, shot)) < 1000:
                sys.exit("%s is empty" % shot)
        with open(trace) as f:
            events = [json.loads(line) for line in f]
    scenes = [(e["t"], e["name"]) for e in events if e["ev"] == "scene"]
    names = [n for _, n in scenes]
    plays = [e for e in events if e["ev"] == "audio-play" and e["path"] == "sound/zarirur.mp3"]
    ends = [e for e in events if e["ev"] == "audio-end" and e["path"] == "sound/zarirur.mp3"]
    warnings = [e["text"] for e in events if e["ev"] == "log" and e["text"].startswith("warning")]
    problems = []
    if names[-3:] != ["Zarirur", "Ulangi", "MainMenu"]:
        problems.append("scenes: %s" % names)
    if len(plays) != 1 or len(ends) != 1:
        problems.append("the song played %d times and ended %d times" % (len(plays), len(ends)))
    else:
        popup = [t for t, n in scenes if n == "Ulangi"]
        if not popup or abs(popup[0] - ends[0]["t"]) > 0.02:
            problems.append("the popup did not open as the song ended")
        if not 160 < ends[0]["t"] - plays[0]["t"] < 175:
            problems.append("the song lasted %.2f s" % (ends[0]["t"] - plays[0]["t"]))
    if warnings:
        problems.append("warnings: %s" % warnings[:5])
    if problems:
        sys.exit("\n".join(problems))
    print("song tour: %s" % " -> ".join(names))


if __name__ == "__main__":
    main()
