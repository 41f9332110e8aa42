"""The desktop browser in a real window under a virtual X server: behind the
parental gate, the shipped store page is drawn by the browser inside the area
below the header, follows a window resize, reloads, refuses a link marked as
a download, and is gone after BackSpace pressed on the page.

The X screen is compared with the app's own frame (the script's shot): where
the browser's window lies, the screen shows the page instead of the frame.

usage: webview_xvfb_test.py APP RESOURCES [SHOT.png]   (run under xvfb-run; SHOT keeps the screen with the page)
"""
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
import gate_reader  # noqa: E402
import scripted_app  # noqa: E402

from PIL import Image


def read_picture(source, mode):
    """(width, height, bytes row by row) of a picture file or stream, in mode "RGB" or "RGBA"."""
    with Image.open(source) as img:
        img = img.convert(mode)
    return img.width, img.height, img.tobytes()


def root_screen():
    ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    return read_picture(io.BytesIO(ppm), "RGB")


def window_geometry():
    wid = subprocess.run(["xdotool", "search", "--class", "^lenteramengaji$"], capture_output=True,
                         text=True).stdout.split()[0]
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True, text=True).stdout
    g = dict(line.split("=") for line in out.split())
    return wid, int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])


def differing(shot, screen, wx, wy, box):
    """Share of sampled points of `box` (frame pixels) where the screen differs from the frame."""
    fw, fh, frame = shot
    sw, sh, pixels = screen
    x0, y0, x1, y1 = box
    total = diff = 0
    for y in range(y0, y1, 7):
        for x in range(x0, x1, 7):
            f = frame[(y * fw + x) * 4:(y * fw + x) * 4 + 3]
            sx, sy = wx + x, wy + y
            s = pixels[(sy * sw + sx) * 3:(sy * sw + sx) * 3 + 3]
            total += 1
            diff += sum(abs(a - b) for a, b in zip(f, s)) > 30
    return diff / max(1, total)


# Where the store page's download link is drawn, in window pixels at 1280x768 (it heads the page).
DOWNLOAD_LINK = (300, 200)


def resources_with_download_link(resources, tmp):
    """The resource tree with a store page that starts with a same-folder link marked as a download."""
    resources = os.path.abspath(resources)
    tree = os.path.join(tmp, "resources")
    os.makedirs(os.path.join(tree, "web"))
    for name in os.listdir(resources):
        if name != "web":
            os.symlink(os.path.join(resources, name), os.path.join(tree, name))
    for name in os.listdir(os.path.join(resources, "web")):
        shutil.copy(os.path.join(resources, "web", name), os.path.join(tree, "web", name))
    with open(os.path.join(tree, "web", "unduh.txt"), "w", encoding="utf-8") as f:
        f.write("a file to save, never to show\n")
    page = os.path.join(tree, "web", "toko.html")
    with open(page, encoding="utf-8") as f:
        html = f.read()
    link = ('<a id="unduh" href="unduh.txt" download style="display:block;height:260px;background:#E5455A;'
            'color:#fff;font-size:60px">Unduh</a>')
    with open(page, "w", encoding="utf-8") as f:
        f.write(html.replace("<body>", "<body style=\"padding:0;margin:0\">" + link, 1))
    return tree


class App(scripted_app.ScriptedApp):
    def __init__(self, app, resources, tmp):
        self.trace = os.path.join(tmp, "trace.jsonl")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        self.p = subprocess.Popen([app, "--resources", resources, "--data-dir", os.path.join(tmp, "data"),
                                   "--script", "-", "--trace", self.trace], stdin=subprocess.PIPE, env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)


    def pass_gate(self):
        self.send("wait 2.2")
        self.send(*gate_reader.answer(self.dump()))

    def count(self, text, timeout):
        end = time.time() + timeout
        n = 0
        while time.time() < end:
            if os.path.exists(self.trace):
                with open(self.trace, encoding="utf-8") as f:
                    n = sum(text in line for line in f)
            yield n
            time.sleep(0.2)


def wait_for(app, text, n, timeout):
    for got in app.count(text, timeout):
        if got >= n:
            return True
    return False


def main():
    app_path, resources = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        app = App(app_path, resources_with_download_link(resources, tmp), tmp)
        try:
            app.send("wait 9.5", "tap-name b_gift", "wait 1", "tap-name b_wrenharbor_store")
            app.pass_gate()
            assert wait_for(app, "web view: loaded", 1, 40), "the page never loaded"
            time.sleep(1.0)
            shot = os.path.join(tmp, "frame.png")
            app.send("shot " + shot)
            time.sleep(1.5)
            frame = read_picture(shot, "RGBA")
            _, wx, wy, ww, wh = window_geometry()
            screen = root_screen()
            page = differing(frame, screen, wx, wy, (20, 140, 1260, 750))
            header = differing(frame, screen, wx, wy, (140, 5, 1140, 100))
            print("page area differs: %.2f, header differs: %.2f" % (page, header))
            if len(sys.argv) > 3:
                sw, sh, pixels = screen
                Image.frombytes("RGB", (sw, sh), pixels).save(sys.argv[3])
            assert page > 0.5, "the browser's page is not drawn below the header"
            assert header < 0.1, "something covers the header"

            wid = window_geometry()[0]
            subprocess.run(["xdotool", "windowsize", wid, "1024", "614"], check=True)
            time.sleep(2.0)
            _, wx, wy, ww, wh = window_geometry()
            screen = root_screen()
            sw, sh, pixels = screen
            # The frame is drawn scaled by 0.8: the page now starts 96 pixels down and ends at the window's edge.
            small = (frame[0], frame[1], frame[2])
            inside = outside = 0
            for y in range(110, 600, 9):
                for x in range(10, 1014, 9):
                    s = pixels[((wy + y) * sw + wx + x) * 3:((wy + y) * sw + wx + x) * 3 + 3]
                    fx, fy = int(x / 0.8), int(y / 0.8)
                    f = small[2][(fy * small[0] + fx) * 4:(fy * small[0] + fx) * 4 + 3]
                    inside += sum(abs(a - b) for a, b in zip(f, s)) > 30
                    outside += 1
            print("after the resize, page area differs: %.2f" % (inside / outside))
            assert inside / outside > 0.5, "the page did not follow the resize"

            app.send("tap-name b_reload")
            assert wait_for(app, "web view: loaded", 2, 20), "the reload did not load the page again"

            # The link marked as a download saves nothing and shows nothing.
            wid = window_geometry()[0]
            x, y = (int(v * 0.8) for v in DOWNLOAD_LINK)  # the window is 1024x614 now
            subprocess.run(["xdotool", "mousemove", "--window", wid, str(x), str(y), "click", "1"], check=True)
            assert wait_for(app, "refused download", 1, 15), "the download was not refused"
            time.sleep(1.0)
            with open(app.trace, encoding="utf-8") as f:
                shown = [line for line in f if "web view: loaded" in line and "unduh.txt" in line]
            assert not shown, "the download was shown as a page: %s" % shown

            # BackSpace on the page, which has the keyboard since the click, is the app's back.
            subprocess.run(["xdotool", "key", "--window", wid, "BackSpace"], check=True)
            assert wait_for(app, '"name":"MainMenu"', 2, 10), "BackSpace on the page did not leave"
            app.send("wait 1.5", "shot " + shot)
            time.sleep(2.5)
            frame = read_picture(shot, "RGBA")
            _, wx, wy, ww, wh = window_geometry()
            screen = root_screen()
            fw, fh, fpx = frame
            sw, sh, pixels = screen
            diff = total = 0
            for y in range(110, 600, 9):
                for x in range(10, 1014, 9):
                    s = pixels[((wy + y) * sw + wx + x) * 3:((wy + y) * sw + wx + x) * 3 + 3]
                    fx, fy = int(x * fw / ww), int(y * fh / wh)
                    f = fpx[(fy * fw + fx) * 4:(fy * fw + fx) * 4 + 3]
                    diff += sum(abs(a - b) for a, b in zip(f, s)) > 60
                    total += 1
            print("after back, screen differs from the menu's frame: %.2f" % (diff / total))
            # The menu's own animations move a little between its frame and the grab.
            assert diff / total < 0.35, "the page outlived its scene"
            helpers = subprocess.run(["pgrep", "-P", str(app.p.pid)], capture_output=True, text=True).stdout.split()
            assert not helpers, "the browser helper still runs: %s" % helpers
            app.send("quit")
            assert app.p.wait(timeout=20) == 0
        finally:
            if app.p.poll() is None:
                app.p.kill()
    print("ok")


if __name__ == "__main__":
    main()
