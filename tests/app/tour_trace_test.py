#!/usr/bin/env python3
"""A fixed-seed tour of the app must give the same trace every time, and the
trace kept beside its script: any change of behaviour (a sound, a timing, a
stored value, a scene change) shows up here, as the events that differ,
instead of passing silently.

When a change is meant, run with --update to rewrite the expected trace, and
say in the commit what changed.

usage: tour_trace_test.py APP SCRIPT RESOURCES EXPECTED [--update]
"""
import difflib
import os
import subprocess
import sys
import tempfile

# The games tour (three quizzes to the result screen and a replay), seed 7.
SEED = "7"
# Lines of context around the first differences shown.
CONTEXT = 3
SHOWN = 40


def run_tour(app, script, resources, work):
    data = os.path.join(work, "data")
    trace = os.path.join(work, "trace.jsonl")
    result = subprocess.run(
        [app, "--headless", "--seed", SEED, "--data-dir", data, "--resources", resources,
         "--script", script, "--trace", trace],
        cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=300)
    if result.returncode != 0:
        sys.exit("tour failed with exit %d:\n%s" % (result.returncode, result.stderr[-2000:]))
    with open(trace, encoding="utf-8") as f:
        return f.read().splitlines()


def first_differences(expected, actual):
    """The unified diff of the two traces, cut after the first SHOWN lines."""
    diff = list(difflib.unified_diff(expected, actual, "expected", "this run", n=CONTEXT, lineterm=""))
    if len(diff) > SHOWN:
        diff = diff[:SHOWN] + ["... (%d more diff lines)" % (len(diff) - SHOWN)]
    return "\n".join(diff)


def main():
    args = [a for a in sys.argv[1:] if a != "--update"]
    update = "--update" in sys.argv[1:]
    app, script, resources, expected_path = args[:4]
    traces = []
    for _ in range(2):
        with tempfile.TemporaryDirectory() as work:
            traces.append(run_tour(os.path.abspath(app), os.path.abspath(script), os.path.abspath(resources), work))
    if traces[0] != traces[1]:
        sys.exit("two runs with the same seed differ:\n" + first_differences(traces[0], traces[1]))
    actual = traces[0]
    if update:
        with open(expected_path, "w", encoding="utf-8") as f:
            f.write("\n".join(actual) + "\n")
        print("wrote %d events to %s" % (len(actual), expected_path))
        return
    with open(expected_path, encoding="utf-8") as f:
        expected = f.read().splitlines()
    if actual != expected:
        sys.exit("the tour's trace changed (%d events expected, %d now); if the change is meant, run with "
                 "--update and say what changed in the commit:\n%s"
                 % (len(expected), len(actual), first_differences(expected, actual)))
    print("tour trace of %d events as expected, same in both runs" % len(actual))


if __name__ == "__main__":
    main()
