"""A tour script played headless on one screen, with a scene dump wherever the
tour takes a screenshot; shared by the checks that look at the tours' screens."""
import json
import os
import subprocess
import sys
import tempfile


def dump_script(path):
    """The tour's text with each `shot NAME.png` turned into `dump NAME.json`."""
    with open(path, encoding="utf-8") as f:
        return "".join("dump %s.json\n" % line.split()[1][:-4] if line.startswith("shot ") else line for line in f)


def tour_dumps(app, resources, tour, screen, seed="7"):
    """(name, tree) of each dump of the tour on that screen, in name order; exits when the tour fails."""
    with tempfile.TemporaryDirectory() as work:
        r = subprocess.run([app, "--headless", "--window-size", screen, "--seed", seed, "--resources", resources,
                            "--data-dir", os.path.join(work, "data"), "--script", "-"],
                           input=dump_script(tour), cwd=work, text=True, capture_output=True, timeout=600)
        if r.returncode != 0:
            sys.exit("%s at %s failed (%d):\n%s" % (tour, screen, r.returncode, r.stderr[-1500:]))
        out = []
        for name in sorted(n for n in os.listdir(work) if n.endswith(".json")):
            with open(os.path.join(work, name), encoding="utf-8") as f:
                out.append((name[:-5], json.load(f)))
        return out
