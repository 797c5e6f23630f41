#!/usr/bin/env python3
"""The maker's site of the loopback server: item pages, the user-puzzles page and the upload."""

import json
import os
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import maker_site  # noqa: E402

GOOD = maker_site.encode_code(["#" * 10] + ["." * 10] * 9)


class Site:
    def __init__(self, store=None):
        args = [sys.executable, os.path.join(HERE, "server.py"), "--root", os.path.join(HERE, "site")]
        if store:
            args += ["--store", store]
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        self.base = "http://127.0.0.1:%d" % int(line.split()[1])

    def get(self, path):
        try:
            with urllib.request.urlopen(self.base + path, timeout=10) as r:
                return r.status, r.read().decode("utf-8")
        except urllib.error.HTTPError as e:
            return e.code, e.read().decode("utf-8")

    def post(self, path, fields):
        data = urllib.parse.urlencode(fields).encode()
        try:
            with urllib.request.urlopen(self.base + path, data=data, timeout=10) as r:
                return r.status, json.loads(r.read())
        except urllib.error.HTTPError as e:
            return e.code, json.loads(e.read())

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class MakerSiteTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.store = os.path.join(self.tmp.name, "uploads.json")
        self.site = Site(self.store)

    def tearDown(self):
        self.site.stop()
        self.tmp.cleanup()

    def test_item_pages_by_language(self):
        for lang, word in (("en", "Download"), ("ko", "다운로드"), ("ja", "ダウンロード"), ("xx", "Download")):
            status, body = self.site.get("/pulo/items/pkg_extra_winter.html?lang=" + lang)
            self.assertEqual(status, 200)
            self.assertIn('href="pulo://download?id=pkg_extra_winter"', body)
            self.assertIn(word, body)
        self.assertEqual(self.site.get("/pulo/items/pkg_nothing.html")[0], 404)

    def test_catalogue_and_ads_point_at_the_server(self):
        items = json.loads(self.site.get("/pulo/items.json")[1])
        for item in items["items"]:
            self.assertTrue(item["url"].startswith(self.site.base + "/pulo/") and item["url"].endswith(item["id"] + ".pkg"))
            self.assertTrue(item["android"]["url"].startswith(self.site.base + "/pulo/items/"))
        self.assertEqual(json.loads(self.site.get("/pulo/ads.json")[1])["app_url"], self.site.base)

    def test_puzzles_page_lists_plays_and_makes(self):
        status, body = self.site.get("/puzzles?lang=ja")
        self.assertEqual(status, 200)
        self.assertIn("みんなのパズル", body)
        for size in maker_site.SIZES:
            self.assertIn('href="pulo://make?size=%d"' % size, body)
        seed = maker_site.encode_code(maker_site.SEEDS[0]["rows"])
        self.assertIn('href="pulo://play?img=%s&amp;caption=Heart"' % seed, body)
        self.assertIn("function addSolvedPuzzle(code)", body)
        self.assertIn("'pulo://loaded?list=' + codes.join(':')", body)

    def test_upload_stores_the_puzzle_and_keeps_it(self):
        status, body = self.site.get("/upload-puzzle?img=%s&name=Ann&lang=ko" % GOOD)
        self.assertIn('id="upload"', body)
        self.assertIn("pulo://success", body)
        self.assertIn("pulo://cancel", body)
        caption = "<b>Sun</b> & \u2600"
        self.assertEqual(self.site.post("/upload-puzzle", {"img": GOOD, "name": "Ann", "caption": caption}),
                         (200, {"ok": True}))
        body = self.site.get("/puzzles")[1]
        self.assertIn('href="pulo://play?img=%s&amp;caption=%s"' % (GOOD, urllib.parse.quote(caption, safe="")), body)
        self.assertIn("&lt;b&gt;Sun&lt;/b&gt;", body)
        self.assertNotIn("<b>Sun</b>", body)
        # A restarted server still lists it.
        self.site.stop()
        self.site = Site(self.store)
        self.assertIn(GOOD, self.site.get("/puzzles")[1])

    def test_the_social_page_by_language(self):
        for lang, word in (("en", "Picture logic"), ("ko", "그림 로직"), ("ja", "ロジック"), ("xx", "Picture logic")):
            status, body = self.site.get("/social?lang=" + lang)
            self.assertEqual(status, 200)
            self.assertIn("<title>Pulo</title>", body)
            self.assertIn(word, body)

    def test_malformed_puzzles_are_refused(self):
        bad = [
            "",
            "CgoA",                                              # too short for 10 x 10
            maker_site.encode_code(["#" * 12] * 12),             # not one of the sizes
            GOOD[:-2] + "+/",                                    # outside the alphabet
            "'\"><script>",
        ]
        for code in bad:
            self.assertEqual(self.site.post("/upload-puzzle", {"img": code, "caption": "x"})[0], 400, code)
            body = self.site.get("/upload-puzzle?" + urllib.parse.urlencode({"img": code}))[1]
            self.assertNotIn('id="upload"', body)
            self.assertNotIn("<script>'", body)
        self.assertEqual(self.site.get("/puzzles")[1].count('class="button play"'), len(maker_site.SEEDS))


if __name__ == "__main__":
    unittest.main()
