"""The data folder from outside, with the real app headless.

  data_folder_test.py APP RESOURCES lock    two instances on one folder: the second refuses and
                                            writes nothing, the first keeps every count; after a
                                            kill -9 of the holder the next start takes the folder
  data_folder_test.py APP RESOURCES files   a FIFO, a link and a folder in place of the settings,
                                            the analytics log, the learning database and a
                                            resource file: each refused
                                            with one line, nothing blocks; the analytics log rotates
  data_folder_test.py APP RESOURCES notice  a data folder that takes no writes: the parent's
                                            banner, once, over the scenes that follow
  data_folder_test.py APP RESOURCES home    HOME unset: the password database's home, and without
                                            one a refusal in one line (as root, run as other users)
  data_folder_test.py APP RESOURCES window  (under xvfb-run) a second windowed instance says in a
                                            window of its own that the app is open, and ends on a key
"""
import os
import plistlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scripted_app  # noqa: E402

ALREADY_OPEN = 4
FAILURES = []


def check(cond, what):
    if not cond:
        FAILURES.append(what)
        print("FAIL:", what, file=sys.stderr)


class Run(scripted_app.ScriptedApp):
    """The app over --script -, its stderr collected."""

    def __init__(self, app, resources, data, *extra):
        self.err = tempfile.TemporaryFile(mode="w+")
        self.p = subprocess.Popen([app, "--headless", "--resources", resources, "--data-dir", data,
                                   "--script", "-"] + list(extra),
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.err, text=True)


    def finish(self, timeout=60):
        self.send("quit")
        self.p.stdin.close()
        status = self.p.wait(timeout=timeout)
        self.p.stdout.close()
        self.err.seek(0)
        return status, self.err.read()


def counters(data):
    path = os.path.join(data, "settings.plist")
    if not os.path.exists(path):
        return {}
    with open(path, "rb") as f:
        return plistlib.load(f)


def case_lock(app, resources, work):
    data = os.path.join(work, "data")
    first = Run(app, resources, data)
    # Past the splash, into the game menu and one game's level choice: "bermain1" counts.
    first.send("wait 9", "expect-scene MainMenu", "tap-name b_play", "wait 1.2", "expect-scene StagePlayScene")
    first.dump()  # it is running and holds the folder
    before = counters(data)
    check(before.get("awal") is True, "the first instance wrote its first-run keys: %r" % before)

    # The second one on the same folder: one line, its own status, nothing written.
    r = subprocess.run([app, "--headless", "--resources", resources, "--data-dir", data],
                       capture_output=True, text=True, timeout=60)
    lines = [l for l in r.stderr.splitlines() if "already open" in l]
    check(r.returncode == ALREADY_OPEN, "the second instance ends with status %d: %d" % (ALREADY_OPEN, r.returncode))
    check(len(lines) == 1 and data in lines[0], "one line naming the folder: %r" % r.stderr)
    check(counters(data) == before, "the second instance wrote nothing")

    # The first goes on and keeps every count.
    first.send("tap-image stage/bermain1.png", "wait 1.2", "key back", "wait 1", "key back", "wait 1.5")
    status, err = first.finish()
    after = counters(data)
    check(status == 0, "the first instance ran its script through (%d): %s" % (status, err[-300:]))
    check(after.get("bermain1", 0) >= 1 and after.get("awal") is True, "every count of the first kept: %r" % after)

    # A holder killed outright lets go: the next start takes the folder.
    holder = Run(app, resources, data)
    holder.send("wait 0.5")
    holder.dump()
    holder.p.send_signal(signal.SIGKILL)
    holder.p.wait(timeout=30)
    r = subprocess.run([app, "--headless", "--resources", resources, "--data-dir", data],
                       capture_output=True, text=True, timeout=60)
    check(r.returncode == 0 and "already open" not in r.stderr,
          "after the kill the next start takes the folder (%d): %s" % (r.returncode, r.stderr[-300:]))
    check(counters(data).get("bermain1") == after.get("bermain1"), "the counts survive the kill")


def plant(path, kind, victim):
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "link":
        os.symlink(victim, path)
    else:
        os.mkdir(path)


def case_files(app, resources, work):
    tree = os.path.join(work, "tree")
    shutil.copytree(resources, tree)
    victim = os.path.join(work, "victim.txt")
    with open(victim, "w") as f:
        f.write("keep me")
    # What the tour touches: the settings at start, the analytics log at the main menu,
    # the learning database at the first letter card, the game menu's voice.
    places = [("settings", "data/settings.plist"), ("analytics", "data/analytics.log"),
              ("learning", "data/belajar.sqlite"), ("resource", "tree/sound/judul.mp3")]
    for what, rel in places:
        for kind in ("fifo", "link", "folder"):
            case = os.path.join(work, "%s-%s" % (what, kind))
            os.makedirs(os.path.join(case, "data"))
            target = os.path.join(case, rel) if what != "resource" else os.path.join(tree, "sound", "judul.mp3")
            saved = None
            if what == "resource":
                saved = target + ".saved"
                os.rename(target, saved)
            plant(target, kind, victim)
            start = time.monotonic()
            r = subprocess.run([app, "--headless", "--resources", tree, "--data-dir", os.path.join(case, "data"),
                                "--script", "-"],
                               input="wait 9\nexpect-scene MainMenu\ntap-name b_study\nwait 1.2\n"
                                     "tap-image stage/belajar1.png\nwait 4\nexpect-scene Belajar1\nkey back\nwait 2\n"
                                     "expect-scene Belajar\nkey back\nwait 2\nexpect-scene MainMenu\n"
                                     "tap-name b_play\nwait 1\nexpect-scene StagePlayScene\nquit\n",
                               capture_output=True, text=True, timeout=90)
            took = time.monotonic() - start
            named = [l for l in r.stderr.splitlines() if target in l]
            label = "%s as a %s" % (what, kind)
            check(r.returncode == 0, "%s: the app plays on (%d): %s" % (label, r.returncode, r.stderr[-300:]))
            check(len(named) == 1, "%s: one line names it: %r" % (label, named))
            check(took < 60, "%s: nothing blocks (%.1f s)" % (label, took))
            with open(victim) as f:
                check(f.read() == "keep me", "%s: what a link points to is untouched" % label)
            if saved:
                if os.path.isdir(target) and not os.path.islink(target):
                    os.rmdir(target)
                else:
                    os.remove(target)
                os.rename(saved, target)

    # The analytics log rotates: a full log becomes one old copy, a fresh one starts.
    data = os.path.join(work, "rotate")
    os.makedirs(data)
    log = os.path.join(data, "analytics.log")
    with open(log, "w") as f:
        f.write("screen\tMain Menu\n" * (256 * 1024 // 17))
    full = open(log).read()
    r = subprocess.run([app, "--headless", "--resources", resources, "--data-dir", data, "--script", "-"],
                       input="wait 9\nexpect-scene MainMenu\nquit\n", capture_output=True, text=True, timeout=90)
    check(r.returncode == 0, "a run over a full analytics log (%d)" % r.returncode)
    check(os.path.exists(log + ".1") and open(log + ".1").read() == full, "the full log is the one old copy")
    check(0 < os.path.getsize(log) < 1024, "a fresh log holds the new lines: %d bytes" % os.path.getsize(log))


def find_text(node, text):
    if node.get("text") == text:
        return node
    for c in node.get("children", []):
        hit = find_text(c, text)
        if hit:
            return hit
    return None


def case_notice(app, resources, work):
    # As root a folder's permissions stop nothing: a file where the folder's parent should be does.
    if os.geteuid() == 0:
        blocker = os.path.join(work, "blocker")
        open(blocker, "w").close()
        data = os.path.join(blocker, "data")
    else:
        data = os.path.join(work, "data")
        os.makedirs(data)
        os.chmod(data, 0o555)
    run = Run(app, resources, data)
    run.send("wait 9", "expect-scene MainMenu")
    scene = run.dump()
    notice = scene.get("notice")
    check(notice is not None and find_text(notice, "Kemajuan belajar tidak dapat disimpan di komputer ini."),
          "the main menu's first write fails: the banner is up: %r" % (notice and notice.get("name")))
    # It stays over the next screen, then goes.
    run.send("tap-name b_play", "wait 1.2", "expect-scene StagePlayScene")
    check(run.dump().get("notice") is not None, "the banner stays over the game menu")
    run.send("wait 12")
    check(run.dump().get("notice") is None, "the banner goes after a while")
    # More failed writes do not bring it back.
    run.send("tap-image stage/bermain1.png", "wait 1.2", "key back", "wait 1")
    check(run.dump().get("notice") is None, "told once, not at every write")
    status, err = run.finish()
    check(status == 0, "the run ends well (%d)" % status)
    check(err.count("notice: ") == 1, "one notice line: %r" % [l for l in err.splitlines() if "notice" in l])


def case_window(app, resources, work):
    data = os.path.join(work, "data")
    holder = Run(app, resources, data)
    holder.send("wait 0.5")
    holder.dump()
    env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    second = subprocess.Popen([app, "--resources", resources, "--data-dir", data], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    window = ""
    deadline = time.monotonic() + 20
    while not window and time.monotonic() < deadline and second.poll() is None:
        time.sleep(0.2)
        window = subprocess.run(["xdotool", "search", "--name", "^Lentera Mengaji$"],
                                capture_output=True, text=True).stdout.split("\n")[0].strip()
    check(window != "", "the second instance opens a window that says so")
    if window:
        subprocess.run(["xdotool", "key", "--window", window, "Return"])
    try:
        out, err = second.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        second.kill()
        out, err = second.communicate()
    check(second.returncode == ALREADY_OPEN, "it ends on a key with status %d: %r" % (ALREADY_OPEN, second.returncode))
    check(sum("already open" in l for l in err.splitlines()) == 1, "and one line: %r" % err)
    check(not os.path.exists(os.path.join(data, "settings.plist")) or counters(data).get("awal") is None,
          "it wrote nothing")
    holder.finish()


def case_home(app, resources, work):
    import pwd
    if os.geteuid() != 0 or not shutil.which("setpriv"):
        print("skipped: needs root and setpriv to run as users of the password database's choosing")
        return
    env = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_DATA_HOME")}
    os.chmod(work, 0o777)  # the current folder is one they could write: the app must not

    def run_as(uid):
        return subprocess.run(["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid, "--clear-groups", app,
                               "--headless", "--resources", resources], env=env, cwd=work,
                              capture_output=True, text=True, timeout=60)

    # A user the database knows: its home, even unwritable, is where the data folder is looked for.
    nobody = pwd.getpwnam("nobody")
    r = run_as(nobody.pw_uid)
    expected = os.path.join(nobody.pw_dir, ".local/share/lenteramengaji")
    check(expected in r.stderr, "HOME unset: the data folder under the database's home %s: %r" % (expected, r.stderr[-300:]))
    check(not os.path.exists(os.path.join(work, ".local")), "never under the current folder")
    # A user it does not know: one line, status 2, nothing made.
    unknown = 54321
    while True:
        try:
            pwd.getpwuid(unknown)
            unknown += 1
        except KeyError:
            break
    r = run_as(unknown)
    check(r.returncode == 2, "no home at all: status 2 (%d)" % r.returncode)
    check(r.stderr.count("\n") == 1 and "HOME is not set" in r.stderr, "one line says why: %r" % r.stderr)
    check(os.listdir(work) == [], "nothing made in the current folder: %r" % os.listdir(work))


def main():
    app, resources, case = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory() as work:
        {"lock": case_lock, "files": case_files, "notice": case_notice, "window": case_window,
         "home": case_home}[case](app, resources, work)
    if FAILURES:
        print("%d check(s) failed" % len(FAILURES), file=sys.stderr)
        return 1
    print("data folder %s: all checks passed" % case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
