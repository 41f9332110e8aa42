"""The app run over `--script -`: lines sent to it, and its scene dumps read
back from its standard output. Runs set `self.p` to the app's process."""
import json


class ScriptedApp:
    p = None

    def send(self, *lines):
        self.p.stdin.write("".join(line + "\n" for line in lines))
        self.p.stdin.flush()

    def dump(self):
        self.send("dump -")
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise SystemExit("the app ended before its dump")
            if line.startswith("{"):
                return json.loads(line)
