"""Plays the settings area headless over --script -, as a parent would: the
main menu, the parental gate (its instruction read from the scene dump, the
way a reader would), the settings, the report, the credits,
back to the main menu, then each web page and back. Checks the scenes on the
way and that nothing is opened; leaves screenshots (each with its scene dump)
when given a folder.

The installation it starts from has large counters stored by the version
before (the report must show them converted and inside their slots).

usage: settings_tour.py APP RESOURCES [SHOT_DIR [WIDTHxHEIGHT]]
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gate_reader  # noqa: E402
import scripted_app  # noqa: E402


# Counters as the version before stored them: bermain1 counted each game twice,
# bermain5 and bermain6 the starts of other games too.
OLD_COUNTERS = {"awal": True, "bgmusic_play": True, "belajar1": 12345, "belajar2": 678, "belajar3": 99999,
                "bermain1": 24690, "bermain2": 15, "bermain3": 100, "bermain4": 4, "bermain5": 112, "bermain6": 150}
# The report's numbers from them: modules as stored, games in menu order.
REPORTED = {"belajar1": "12345", "belajar2": "678", "belajar3": "99999", "main_Play1": "12345",
            "main_Play2": "15", "main_Play6": "100", "main_Play4": "4", "main_Play3": "62", "main_Play5": "50"}


def write_settings(folder, values):
    os.makedirs(folder, exist_ok=True)
    entries = "".join("\t<key>%s</key>\n\t%s\n" % (k, ("<true/>" if v else "<false/>") if isinstance(v, bool)
                                                     else "<integer>%d</integer>" % v) for k, v in values.items())
    with open(os.path.join(folder, "settings.plist"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n%s</dict>\n</plist>\n'
                % entries)


def labels(node, out):
    if node.get("kind") == "Label":
        out[node.get("name")] = node
    for c in node.get("children", []):
        labels(c, out)
    return out


class Run(scripted_app.ScriptedApp):
    def __init__(self, app, resources, tmp, size):
        self.trace = os.path.join(tmp, "trace.jsonl")
        data = os.path.join(tmp, "data")
        write_settings(data, OLD_COUNTERS)
        self.p = subprocess.Popen([app, "--headless", "--resources", resources, "--data-dir", data,
                                   "--window-size", size, "--script", "-", "--trace", self.trace],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)



def main():
    app, resources = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    size = sys.argv[4] if len(sys.argv) > 4 else "1280x768"
    with tempfile.TemporaryDirectory() as tmp:
        run = Run(app, resources, tmp, size)

        def shot(name):
            if shots:
                run.send("shot " + os.path.join(shots, name + ".png"))
                run.send("dump " + os.path.join(shots, name + ".json"))

        run.send("wait 9")
        run.send("expect-scene MainMenu")
        run.send("tap-name b_setting")
        run.send("wait 2.2")
        run.send("expect-scene Verifikasi")
        shot("1-gate")
        for line in gate_reader.answer(run.dump()):
            run.send(line)
        run.send("expect-scene Setting")
        run.send("wait 2.2")
        shot("2-settings")
        run.send("tap-name b_laporan")
        run.send("wait 0.3")
        run.send("expect-scene Laporan")
        shot("3-report")
        shown = labels(run.dump(), {})
        for name, number in REPORTED.items():
            assert name in shown and shown[name]["text"] == number, (name, shown.get(name, {}).get("text"))
            slot = 112 if name.startswith("belajar") else 104
            assert shown[name]["box"][2] <= slot - 8, (name, shown[name]["box"])
        run.send("key back")
        run.send("wait 2.5")
        run.send("expect-scene Setting")
        run.send("tap-name b_credit")
        run.send("wait 2.6")
        run.send("expect-scene Info")
        shot("4-credits")
        run.send("tap-name b_exit")
        run.send("wait 1.2")
        run.send("expect-scene Setting")
        run.send("wait 2.2")
        run.send("tap-name b_back")
        run.send("wait 0.5")
        run.send("expect-scene MainMenu")
        run.send("tap-name b_gift")
        run.send("wait 1")
        run.send("tap-name b_wrenharbor_store")
        run.send("wait 2.2")
        run.send("expect-scene Verifikasi")  # a page of the web is behind the gate too
        for line in gate_reader.answer(run.dump()):
            run.send(line)
        run.send("expect-scene Marketplace")
        shot("5-store")
        run.send("tap-name b_reload")
        run.send("tap-name b_back")
        run.send("wait 1")
        run.send("tap-name b_more_games")
        run.send("wait 2.2")
        for line in gate_reader.answer(run.dump()):
            run.send(line)
        run.send("expect-scene MoreGames")
        shot("6-more-games")
        run.send("key backspace")
        run.send("wait 0.5")
        run.send("expect-scene MainMenu")
        run.send("quit")
        run.p.stdin.close()
        assert run.p.wait(timeout=120) == 0, "the script failed"

        with open(run.trace, encoding="utf-8") as f:
            events = [json.loads(line) for line in f]
        scenes = [e["name"] for e in events if e["ev"] == "scene"]
        assert scenes == ["HelloWorld", "MainMenu", "Verifikasi", "Setting", "Laporan", "Setting", "Info", "Setting",
                          "MainMenu", "Verifikasi", "Marketplace", "MainMenu", "Verifikasi", "MoreGames",
                          "MainMenu"], scenes
        web = [(e["op"], e["url"].rsplit("/", 1)[-1]) for e in events if e["ev"] == "web"]
        assert web == [("load", "toko.html"), ("reload", "toko.html"), ("load", "aplikasi.html")], web
        assert not [e for e in events if e["ev"] == "link"], "a link was opened"
        hosts = [e["method"] for e in events if e["ev"] == "host" and "Banner" in e["method"]]
        assert hosts == ["hideBannerAd", "showBannerAd", "hideBannerAd", "showBannerAd"], hosts
    print("ok")


if __name__ == "__main__":
    main()
