#!/usr/bin/env python3
"""The desktop release from outside.

  packaging_test.py install BUILD_DIR   install to a prefix, move the prefix, run the moved copy;
                                        a missing or partial resource tree is one message and status 2
  packaging_test.py validate BUILD_DIR  the installed desktop entry and metainfo pass their validators
  packaging_test.py deb BUILD_DIR       the Debian package: lintian without errors, installed into a
                                        throw-away root, run there, removed without leftovers
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

APP = "lenteramengaji"
APP_ID = "id.wrenharbor.lenteramengaji"
# Reaches the main menu after the splash and opens the learning menu.
SCRIPT = "wait 9\nexpect-scene MainMenu\ntap-name b_study\nwait 1.5\nexpect-scene Belajar\nquit\n"
ENV = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")

FAILURES = []


def check(cond, what):
    if not cond:
        FAILURES.append(what)
        print("FAIL:", what, file=sys.stderr)


def install(build, prefix):
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)


def run_installed(exe, work):
    """Runs the tour headless with a fresh data folder; (status, stderr, scene names)."""
    script = os.path.join(work, "tour.txt")
    trace = os.path.join(work, "trace.jsonl")
    if os.path.exists(trace):
        os.remove(trace)
    with open(script, "w") as f:
        f.write(SCRIPT)
    r = subprocess.run([exe, "--headless", "--data-dir", os.path.join(work, "data"), "--script", script,
                        "--trace", trace], env=ENV, capture_output=True, text=True, timeout=120)
    scenes = []
    if os.path.exists(trace):
        with open(trace) as f:
            scenes = [e["name"] for e in map(json.loads, f) if e["ev"] == "scene"]
    return r.returncode, r.stderr, scenes


def case_install(build):
    with tempfile.TemporaryDirectory() as work:
        first = os.path.join(work, "first")
        install(build, first)
        moved = os.path.join(work, "elsewhere", "prefix")
        os.makedirs(os.path.dirname(moved))
        shutil.move(first, moved)
        for rel in ["bin/" + APP, "share/%s/config.plist" % APP, "share/doc/%s/copyright" % APP,
                    "share/doc/%s/changelog.gz" % APP, "share/doc/%s/Amiri-LICENSE.txt" % APP,
                    "share/man/man6/%s.6.gz" % APP, "share/applications/%s.desktop" % APP_ID,
                    "share/metainfo/%s.metainfo.xml" % APP_ID,
                    "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID] + \
                ["share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, APP_ID) for s in (16, 24, 32, 48, 64, 128, 256, 512)]:
            check(os.path.isfile(os.path.join(moved, rel)), "installed " + rel)
        check(not os.path.exists(os.path.join(moved, "share", APP, ".manifest.json")),
              "the asset build's manifest stays out of the install")
        exe = os.path.join(moved, "bin", APP)
        helper = os.path.join(moved, "libexec", APP, "lm-webview-helper")
        if os.path.exists(os.path.join(build, "app", "lm-webview-helper")):
            check(os.access(helper, os.X_OK), "the browser helper is installed in libexec/" + APP)
            if shutil.which("xvfb-run"):
                # A window makes the runner look for the helper; the moved copy must find its own.
                quit_script = os.path.join(work, "quit.txt")
                with open(quit_script, "w") as f:
                    f.write("wait 0.2\nquit\n")
                # A real X display brings in drivers that leak on their own: no leak check there.
                env = dict(ENV, SDL_VIDEODRIVER="x11", ASAN_OPTIONS="detect_leaks=0:abort_on_error=1")
                r = subprocess.run(["xvfb-run", "-a", exe, "--data-dir", os.path.join(work, "data"),
                                    "--script", quit_script], env=env, capture_output=True, text=True, timeout=120)
                check(r.returncode == 0 and "no browser helper" not in r.stdout + r.stderr,
                      "a window of the moved copy finds its browser helper (%d: %s)" % (r.returncode, r.stderr[-300:]))
        status, err, scenes = run_installed(exe, work)
        check(status == 0, "the moved copy runs the tour (status %d: %s)" % (status, err[-400:]))
        check(scenes[-2:] == ["MainMenu", "Belajar"], "main menu, then the learning menu: %r" % scenes)

        tree = os.path.join(moved, "share", APP)
        os.remove(os.path.join(tree, "fonts", "po.ttf"))
        status, err, scenes = run_installed(exe, work)
        check(status == 2 and tree in err and "fonts/po.ttf" in err and err.count("\n") == 1,
              "a partial tree: one line naming the folder, status 2 (%d: %r)" % (status, err))
        check(scenes == [], "nothing starts on a partial tree")
        shutil.rmtree(tree)
        status, err, _ = run_installed(exe, work)
        check(status == 2 and tree in err and err.count("\n") == 1,
              "no tree: one line naming the folder looked in, status 2 (%d: %r)" % (status, err))


def case_validate(build):
    with tempfile.TemporaryDirectory() as work:
        install(build, work)
        with open(os.path.join(work, "share/applications/%s.desktop" % APP_ID), encoding="utf-8") as f:
            entry = f.read().splitlines()
        # The class the runner gives its window (runner_xvfb_click checks the window's side).
        check("StartupWMClass=" + APP in entry, "the desktop entry names the window's class")
        for cmd in (["desktop-file-validate", os.path.join(work, "share/applications/%s.desktop" % APP_ID)],
                    ["appstreamcli", "validate", "--no-net", "--pedantic",
                     os.path.join(work, "share/metainfo/%s.metainfo.xml" % APP_ID)]):
            r = subprocess.run(cmd, capture_output=True, text=True)
            # appstreamcli's pedantic hints are advice; its errors and warnings fail, and so does
            # anything desktop-file-validate says (a hint there is a menu listing the app twice).
            bad = [l for l in (r.stdout + r.stderr).splitlines()
                   if "error" in l.lower() or " W:" in l or "E:" in l or cmd[0] == "desktop-file-validate"]
            check(r.returncode == 0 and not bad, "%s: %s" % (cmd[0], (r.stdout + r.stderr).strip()[-800:]))


def case_deb(build):
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "out")
        cpack = ["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out]
        # A dpkg-shlibdeps that ends by a signal, before anything is made: the failure says so.
        stand_in = os.path.join(work, "killed-tool")
        os.makedirs(stand_in)
        with open(os.path.join(stand_in, "dpkg-shlibdeps"), "w") as f:
            f.write("#!/bin/sh\nkill -KILL $$\n")
        os.chmod(os.path.join(stand_in, "dpkg-shlibdeps"), 0o755)
        env = dict(os.environ, PATH=stand_in + os.pathsep + os.environ["PATH"])
        r = subprocess.run(cpack, capture_output=True, text=True, env=env)
        said = " ".join((r.stdout + r.stderr).split())
        check(r.returncode != 0 and "dpkg-shlibdeps -e" in said and "ended with 'Subprocess killed'" in said,
              "a killed dpkg-shlibdeps is named with how it ended (%d): %s" % (r.returncode, said[-600:]))
        shutil.rmtree(out, ignore_errors=True)

        r = subprocess.run(cpack, capture_output=True, text=True)
        if r.returncode != 0:
            raise SystemExit("cpack failed (%d): %s" % (r.returncode, (r.stdout + r.stderr)[-3000:]))
        # The app's package first.
        debs = sorted((os.path.join(out, f) for f in os.listdir(out) if f.endswith(".deb")),
                      key=lambda d: os.path.basename(d).split("_")[0])
        names = [os.path.basename(d).split("_")[0] for d in debs]
        with_helper = os.path.exists(os.path.join(build, "app", "lm-webview-helper"))
        check(names == ([APP, APP + "-webview"] if with_helper else [APP]), "the packages made: %r" % names)
        deb = debs[0]
        r = subprocess.run(["lintian", "--tag-display-limit", "0"] + debs, capture_output=True, text=True)
        errors = [l for l in r.stdout.splitlines() if l.startswith("E:")]
        check(r.returncode == 0 and not errors, "lintian finds no error: %s" % (errors or r.stderr[-400:]))
        fields = subprocess.run(["dpkg-deb", "--field", deb, "Depends"], capture_output=True, text=True).stdout
        for lib in ("libsdl2-2.0-0", "libsdl2-image-2.0-0", "libsdl2-ttf-2.0-0", "libsdl2-mixer-2.0-0"):
            check(lib in fields, "depends on " + lib)
        check("webkit" not in fields, "WebKitGTK is no dependency of the app itself: " + fields)
        if with_helper:
            recommends = subprocess.run(["dpkg-deb", "--field", deb, "Recommends"], capture_output=True,
                                        text=True).stdout
            check(APP + "-webview" in recommends, "the app recommends its browser helper: " + recommends)
            # The helper's own libraries, and the app it belongs to.
            helper_deps = subprocess.run(["dpkg-deb", "--field", debs[1], "Depends"], capture_output=True,
                                         text=True).stdout
            for dep in ("libwebkit2gtk-", "libc6", APP + " (="):
                check(dep in helper_deps, "the browser helper's package depends on %s: %s" % (dep, helper_deps))

        root = os.path.join(work, "root")
        db = os.path.join(root, "var", "lib", "dpkg")
        for sub in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(db, sub))
        for name in ("status", "available"):
            open(os.path.join(db, name), "w").close()
        dpkg = ["dpkg", "--root=" + root, "--force-not-root", "--log=/dev/null"]
        # The libraries are the host's; the throw-away root has only this package.
        subprocess.run(dpkg + ["--force-depends", "-i"] + debs, check=True, capture_output=True)
        status, err, scenes = run_installed(os.path.join(root, "usr", "bin", APP), work)
        check(status == 0 and scenes[-2:] == ["MainMenu", "Belajar"],
              "the packaged copy runs the tour (%d, %r, %s)" % (status, scenes, err[-300:]))
        subprocess.run(dpkg + ["--purge"] + names[::-1], check=True, capture_output=True)
        left = [os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs
                if not os.path.join(d, f).startswith(db)]
        left += [os.path.relpath(d, root) for d, ds, fs in os.walk(root)
                 if not d.startswith(os.path.join(root, "var")) and d != root and not ds and not fs]
        check(left == [], "removal leaves nothing behind: %r" % left[:10])


def main():
    case, build = sys.argv[1], os.path.abspath(sys.argv[2])
    {"install": case_install, "validate": case_validate, "deb": case_deb}[case](build)
    if FAILURES:
        print("%d check(s) failed" % len(FAILURES), file=sys.stderr)
        return 1
    print("packaging %s: all checks passed" % case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
