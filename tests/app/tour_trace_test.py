#!/usr/bin/env python3
"""A fixed-seed tour of the app must give the same trace every time, and the
trace we pinned: any change of behaviour (a sound, a timing, a stored value,
a scene change) shows up here instead of passing silently.

When a change is meant, run this test and put the hash it prints into PINNED.

usage: tour_trace_test.py APP SCRIPT RESOURCES
"""
import hashlib
import os
import subprocess
import sys
import tempfile

# The games tour (three quizzes to the result screen and a replay), seed 7.
PINNED = "18c94a39bc7c0ae77791d974777d42c407be0fd1f1e3ade71576d708974bfe04"
SEED = "7"


def run_tour(app, script, resources, work):
    data = os.path.join(work, "data")
    trace = os.path.join(work, "trace.jsonl")
    result = subprocess.run(
        [app, "--headless", "--seed", SEED, "--data-dir", data, "--resources", resources,
         "--script", script, "--trace", trace],
        cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=300)
    if result.returncode != 0:
        sys.exit("tour failed with exit %d:\n%s" % (result.returncode, result.stderr[-2000:]))
    with open(trace, "rb") as f:
        return f.read()


def main():
    app, script, resources = sys.argv[1:4]
    traces = []
    for _ in range(2):
        with tempfile.TemporaryDirectory() as work:
            traces.append(run_tour(app, os.path.abspath(script), os.path.abspath(resources), work))
    if traces[0] != traces[1]:
        a, b = traces[0].splitlines(), traces[1].splitlines()
        first = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
        sys.exit("two runs with the same seed differ from line %d:\n  %s\n  %s" % (
            first + 1, a[first].decode() if first < len(a) else "<end>", b[first].decode() if first < len(b) else "<end>"))
    digest = hashlib.sha256(traces[0]).hexdigest()
    if digest != PINNED:
        sys.exit("the tour's trace changed: %s (pinned %s, %d lines). If the change is meant, pin the new hash."
                 % (digest, PINNED, len(traces[0].splitlines())))
    print("tour trace %s, %d lines, same in both runs" % (digest[:12], len(traces[0].splitlines())))


if __name__ == "__main__":
    main()
