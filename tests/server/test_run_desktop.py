#!/usr/bin/env python3
"""scripts/run-desktop's site stand-in: one address from start to start, shared by two apps at
once, and a clear refusal when its port belongs to another program. The app runs offscreen
(--screenshot) on a data folder of the test's own; the stand-in gets a free port of the test's.

usage: test_run_desktop.py BUILD_DIR
"""

import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "run-desktop")
BUILD = None

# The offscreen window is wide enough (design 4551 x 1280) for the whole package strip of a fresh
# data folder: "More Puzzles" (the catalogue) is its ninth button, "Player Puzzles" its sixth. The
# catalogue's back button is in the bar's top left corner.
WIDE = ["--size", "2560x720"]
OPEN_CATALOGUE = ["--click", "1764,301@30"]
BACK = ["--click", "50,1227@300"]
OPEN_USER_PUZZLES = ["--click", "1146,301@330"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class RunDesktopTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.port = free_port()
        self.base = "http://127.0.0.1:%d" % self.port
        self.env = dict(os.environ)
        for name in ("PULO_SERVER_URL", "PULO_APP_URL"):
            self.env.pop(name, None)
        self.env.update({
            "PULO_SITE_PORT": str(self.port),
            "XDG_DATA_HOME": os.path.join(self.tmp.name, "data"),
            "PULO_CLOUD_DIR": os.path.join(self.tmp.name, "cloud"),
            "SDL_AUDIODRIVER": "dummy",
        })
        self.data = os.path.join(self.tmp.name, "data", "pulo")
        self.running = []

    def tearDown(self):
        for proc in self.running:
            self.stop(proc)
        self.tmp.cleanup()

    # Frames run as fast as they can: enough of them for the downloads of a slow (sanitizer) build.
    def start(self, *args, frames=600):
        n = len(self.running)
        shot = os.path.join(self.tmp.name, "frame%d.png" % n)
        cmd = [SCRIPT, BUILD, "--screenshot", shot, "--frames", str(frames)] + list(args)
        # A file, not a pipe: a stand-in the run started outlives it with the same stderr.
        log = os.path.join(self.tmp.name, "out%d" % n)
        with open(log, "w") as out:
            proc = subprocess.Popen(cmd, env=self.env, stdout=out, stderr=subprocess.STDOUT,
                                    start_new_session=True)
        proc.log = log
        self.running.append(proc)
        return proc

    @staticmethod
    def output(proc):
        with open(proc.log, encoding="utf-8", errors="replace") as f:
            return f.read()

    def run_app(self, *args):
        proc = self.start(*args)
        proc.wait(timeout=300)
        out = self.output(proc)
        self.assertEqual(proc.returncode, 0, out)
        return out

    def stop(self, proc):
        """Ends a run started by start() (the script and its app) and gives what it wrote."""
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(timeout=30)
        return self.output(proc)

    def stand_in_answers(self):
        try:
            with urllib.request.urlopen(self.base + "/pulo/ads.json", timeout=5) as r:
                return r.status == 200
        except OSError:
            return False

    def wait_for(self, done, seconds=20):
        deadline = time.monotonic() + seconds
        while not done():
            if time.monotonic() > deadline:
                return False
            time.sleep(0.1)
        return True

    def done_downloads(self, out):
        """Stored file name -> the HTTP status of its download in that run."""
        return {os.path.basename(path): int(status)
                for status, path in re.findall(r"download done\((\d+)\): (\S+)", out)}

    def test_the_second_start_finds_the_site_at_the_address_the_first_stored(self):
        first = self.run_app()
        self.assertIn("site stand-in: " + self.base, first)
        with open(os.path.join(self.data, "ads.json"), encoding="utf-8") as f:
            self.assertEqual(json.load(f)["app_url"], self.base)
        with open(os.path.join(self.data, "items.json"), encoding="utf-8") as f:
            items = json.load(f)
        # The first start stopped before one catalogue package arrived: the second fetches it from
        # the stored catalogue's address.
        for name in os.listdir(self.data):
            if name.startswith("pkg_extra_winter."):
                os.unlink(os.path.join(self.data, name))

        second = self.run_app(*(WIDE + OPEN_CATALOGUE + BACK + OPEN_USER_PUZZLES))
        self.assertIn("site stand-in: " + self.base, second)
        self.assertNotIn("cURL error", second)
        done = self.done_downloads(second)
        self.assertEqual(done.get("pkg_extra_winter.pkg"), 200, second)
        # The catalogue screen shows every picture the catalogue names: fetched, or found unchanged.
        pictures = {os.path.basename(url) for item in items["items"] for url in (item.get("icon"),) if url}
        pictures |= {os.path.basename(url) for url in items.get("banner", {}).values()}
        self.assertTrue(pictures)
        for name in pictures:
            self.assertIn(done.get(name), (200, 304), name + "\n" + second)
        # The stored settings were not re-read on their 304: their address was right all along.
        self.assertEqual(done.get("ads.json"), 304)
        # The user-puzzles page opens at the stand-in's address.
        self.assertIn("app url from ads.json: " + self.base + "\n", second)

    def test_a_second_app_uses_the_running_stand_in_which_stays_while_either_runs(self):
        first = self.start(frames=1000000)
        self.assertTrue(self.wait_for(self.stand_in_answers), "no stand-in")
        second = self.start(frames=1000000)
        self.assertTrue(self.wait_for(lambda: os.path.exists(os.path.join(self.data, "items.json"))))
        self.assertIn("site stand-in: " + self.base + "\n", self.stop(first))
        time.sleep(1.5)  # the stand-in looks after its users twice a second
        self.assertIsNone(second.poll())
        self.assertTrue(self.stand_in_answers(), "the stand-in left with the app that started it")
        self.assertIn("site stand-in: " + self.base + " (already running)", self.stop(second))
        self.assertTrue(self.wait_for(lambda: not self.stand_in_answers(), 10), "the stand-in stayed")

    def test_a_port_held_by_another_program_is_said_and_the_app_not_started(self):
        with socket.socket() as other:
            other.bind(("127.0.0.1", self.port))
            other.listen()
            proc = self.start()
            proc.wait(timeout=60)
            out = self.output(proc)
        self.assertEqual(proc.returncode, 1, out)
        self.assertIn("port %d of 127.0.0.1 is held by another program" % self.port, out)
        self.assertIn("PULO_SITE_PORT", out)
        self.assertNotIn("appInit", out)


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
