"""A parent on a phone, headless over --script -, types names by tapping the
on-screen keyboard's keys (by node name), on three screens: a child renamed
with a backspace on the way, "Batal" and the back key keeping the old name,
an empty name refused, a name at the limit of 16, double taps, the app sent
to the background while the keyboard comes in; then who recorded the voices
on the recording screen, a take said by the virtual microphone, the pack
exported with that name in its manifest, the name still there after a
restart, and shown when the pack is taken in on a fresh device. Every dump
met is held to the layout rule of layout_test.py (labels inside their
pictures); the trace shows no sound of a screen starting after it was left.
Leaves screenshots when given a folder.

usage: name_keyboard_tour.py APP RESOURCES [SHOT_DIR]
"""
import json
import os
import plistlib
import shutil
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gate_reader  # noqa: E402
import scripted_app  # noqa: E402
import layout_test  # noqa: E402
import record_voices_tour  # noqa: E402

SCREENS = ["1280x768", "2340x1080", "2048x1536"]
LIMIT = 16
# Pictures whose labels must have been measured, lest the layout check pass by seeing nothing.
MUST_SEE = ["menu/keyboard/key.png", "menu/keyboard/spasi.png", "menu/keyboard/field.png", "menu/setting/white.png",
            "rekam/b_nama.png", "menu/avatar/name.png"]


class Run(scripted_app.ScriptedApp):
    def __init__(self, app, resources, data, size, trace):
        self.trace = trace
        self.p = record_voices_tour.subprocess.Popen(
            [app, "--headless", "--resources", resources, "--data-dir", data, "--window-size", size,
             "--script", "-", "--trace", trace], stdin=record_voices_tour.subprocess.PIPE,
            stdout=record_voices_tour.subprocess.PIPE, text=True)


    def end(self):
        self.send("quit")
        self.p.stdin.close()
        return self.p.wait(timeout=120)


def text_of(dump, name):
    node = gate_reader.find(dump, name)
    return (node or {}).get("text")


def texts(node, out=None):
    out = [] if out is None else out
    if node.get("kind") == "Label" and node.get("visible", True):
        out.append(node.get("text"))
    for c in node.get("children", []):
        texts(c, out)
    return out


def type_keys(run, keys):
    """Taps each key by its node name: letters as they are, "spasi", "hapus", "kutip", "strip"."""
    run.send(*["tap-name kb_" + k for k in keys])


def centre(dump, name):
    x, y, w, h = gate_reader.find(dump, name)["box"]
    return "%.1f %.1f" % (x + w / 2, y + h / 2)


def to_settings(run):
    run.send("wait 9", "expect-scene MainMenu", "tap-name b_setting", "wait 2.2")
    run.send(*gate_reader.answer(run.dump()))
    run.send("expect-scene Setting", "wait 2.2")


def scenes_left_quiet(trace):
    """Faults where the recording screen went on after it was left: a take listened to or heard
    back, or a line of its own (its first line comes as a new one is made, before it is shown)."""
    faults, current = [], None
    for e in (json.loads(line) for line in open(trace, encoding="utf-8")):
        if e["ev"] == "scene":
            current = e["name"]
        elif current in ("RekamSuara", None):
            continue
        elif e["ev"] == "log" and e["text"].startswith("rekam:") and not e["text"].startswith("rekam: microphone"):
            faults.append("%s logged on %s" % (e["text"], current))
        elif e["ev"] == "audio-play" and "review-" in e["path"]:
            faults.append("%s played on %s" % (e["path"], current))
    return faults


def only(tree, names):
    """The dump with only the named subtrees under its root: the parts this tour is about."""
    parts = [n for n in (gate_reader.find(tree, name) for name in names) if n]
    return dict(tree, children=parts)


def tour(app, resources, size, work, take, shots, pictures, failures):
    def check(ok, what):
        if not ok:
            failures.append("%s: %s" % (size, what))

    looked = []

    def look(run, name):
        d = run.dump()
        looked.append((name, d))
        if shots:
            run.send("shot " + os.path.join(shots, "%s-%s.png" % (size, name)))
        return d

    data = os.path.join(work, "data-" + size)
    trace = os.path.join(work, "trace-%s.jsonl" % size)
    run = Run(app, resources, data, size, trace)
    to_settings(run)
    run.send("tap-name b_anak", "wait 1", "expect-scene Profil", "tap-name b_tambah", "wait 0.3")
    look(run, "1-children")

    # A double tap on the name: one keyboard, nothing typed by the second tap.
    run.send("tap-name nama_1", "tap-name nama_1", "wait 0.4")
    d = look(run, "2-keyboard-chosen")
    check(text_of(d, "kb_teks") == "Anak 1", "the old name is shown to replace: %r" % text_of(d, "kb_teks"))
    check(text_of(d, "kb_judul") == "Nama anak", "the keyboard's title: %r" % text_of(d, "kb_judul"))
    type_keys(run, ["S", "I", "T", "I", "spasi", "spasi", "A", "hapus", "N", "U", "R", "kutip", "A", "I", "N", "I"])
    d = look(run, "3-keyboard-typed")
    check(text_of(d, "kb_teks") == "Siti Nur'aini", "typed by taps: %r" % text_of(d, "kb_teks"))
    check(text_of(d, "kb_jumlah") == "13/16", "the counter: %r" % text_of(d, "kb_jumlah"))
    # A double tap on Selesai: the second lands on the list below, on nothing.
    at = centre(d, "kb_selesai")
    run.send("tap " + at, "tap " + at, "wait 0.3")
    d = run.dump()
    check(text_of(d, "kb_teks") is None, "the keyboard is gone after Selesai")
    check("Siti Nur'aini" in texts(d), "the new name on the list: %s" % texts(d))

    # Batal and the back key keep the old name; back closes only the keyboard.
    run.send("tap-name nama_1", "wait 0.4")
    type_keys(run, ["X", "Y"])
    run.send("tap-name kb_batal", "wait 0.3", "tap-name nama_1", "wait 0.4")
    type_keys(run, ["Z"])
    run.send("key back", "wait 0.3", "expect-scene Profil")
    # An empty name is refused: the keyboard asks and stays.
    run.send("tap-name nama_2", "wait 0.4")
    type_keys(run, ["hapus", "selesai"])
    d = look(run, "4-keyboard-empty")
    check(text_of(d, "kb_jumlah") == "Tulis nama dulu", "an empty name is asked for: %r" % text_of(d, "kb_jumlah"))
    run.send("key back", "wait 0.3")
    # At the limit: the 17th letter is not taken. The app goes to the background as the keyboard comes in.
    run.send("tap-name ubah_2", "wait 0.05", "background", "wait 1", "foreground", "wait 0.4")
    type_keys(run, ["M"] * (LIMIT + 1))
    d = look(run, "5-keyboard-full")
    full = "M" + "m" * (LIMIT - 1)
    check(text_of(d, "kb_teks") == full, "at the limit: %r" % text_of(d, "kb_teks"))
    run.send("tap-name kb_selesai", "wait 0.3")
    d = run.dump()
    names = texts(d)
    check("Siti Nur'aini" in names and full in names and "Anak 2" not in names, "the names kept: %s" % names)
    run.send("key back", "wait 1", "expect-scene Setting", "wait 1.5")

    # Who recorded the voices, typed on the same keyboard; a take kept, the pack made.
    run.send("tap-name b_rekam", "wait 0.5", "expect-scene RekamSuara")
    look(run, "6-rekam")
    run.send("tap-name b_direkam", "tap-name b_direkam", "wait 0.4")
    type_keys(run, ["U", "S", "T", "A", "D", "Z", "A", "H", "spasi", "A", "I", "S", "Y", "A", "H"])
    look(run, "7-rekam-keyboard")
    run.send("tap-name kb_selesai", "wait 0.3")
    d = look(run, "8-rekam-named")
    check(text_of(d, "direkam_oleh") == "Direkam oleh: Ustadzah Aisyah", "shown: %r" % text_of(d, "direkam_oleh"))
    run.send("speak " + take, "tap-name b_rekam", "wait 3.5", "tap-name b_simpan", "wait 0.3", "tap-name b_ekspor",
             "wait 0.3")
    d = run.dump()
    check("disimpan" in (text_of(d, "status") or ""), "the pack is written: %r" % text_of(d, "status"))
    # Back while the keyboard is coming in: the keyboard closes, the screen stays.
    run.send("tap-name b_direkam", "key back", "wait 0.3", "expect-scene RekamSuara", "key back", "wait 1",
             "expect-scene Setting")
    check(run.end() == 0, "the first run failed")
    failures.extend("%s: %s" % (size, f) for f in scenes_left_quiet(trace))

    pack = os.path.join(data, "paket-suara.zip")
    with zipfile.ZipFile(pack) as z:
        manifest = plistlib.loads(z.read("manifest.plist"))
    check(manifest.get("recordedBy") == "Ustadzah Aisyah", "the manifest's recordedBy: %r" % manifest.get("recordedBy"))
    check(len(manifest.get("items", [])) == 1, "one take in the pack: %s" % manifest.get("items"))

    # After a restart the name is still there.
    run = Run(app, resources, data, size, trace)
    to_settings(run)
    run.send("tap-name b_rekam", "wait 0.5")
    check(text_of(run.dump(), "direkam_oleh") == "Direkam oleh: Ustadzah Aisyah", "kept over a restart")
    check(run.end() == 0, "the restart failed")

    # A fresh device takes the pack in and says who recorded it.
    fresh = os.path.join(work, "fresh-" + size)
    os.makedirs(fresh)
    shutil.copy(pack, fresh)
    run = Run(app, resources, fresh, size, trace)
    to_settings(run)
    run.send("tap-name b_rekam", "wait 0.5", "tap-name b_impor", "wait 0.3")
    d = look(run, "9-imported")
    check("direkam oleh Ustadzah Aisyah" in (text_of(d, "status") or ""), "import says: %r" % text_of(d, "status"))
    check(text_of(d, "direkam_oleh") == "Direkam oleh: Ustadzah Aisyah", "and shows: %r" % text_of(d, "direkam_oleh"))
    check(run.end() == 0, "the fresh device's run failed")

    measured = set()
    for name, tree in looked:
        if "rekam" in name or "imported" in name:
            tree = only(tree, ["keyboard", "b_direkam"])
        failures.extend("%s %s: %s" % (size, name, f) for f in layout_test.check_tree(tree, pictures, measured))
    failures.extend("%s: no label on %s was measured" % (size, p) for p in MUST_SEE if p not in measured)


def main():
    app, resources = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shots = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    pictures = layout_test.Pictures(resources)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        take, _ = record_voices_tour.spoken(work, "ba", "ba", 0.15)
        for size in SCREENS:
            tour(app, resources, size, work, take, shots, pictures, failures)
    if failures:
        sys.exit("\n".join(failures))
    print("ok")


if __name__ == "__main__":
    main()
