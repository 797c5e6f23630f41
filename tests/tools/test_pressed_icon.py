#!/usr/bin/env python3
"""The pressed button picture: every element of the art under one darkening, shrinking group, the
plain picture's attributes kept, and a broken source refused."""

import os
import subprocess
import sys
import tempfile
import unittest
from xml.dom import minidom

TOOLS = os.path.join(os.path.dirname(__file__), "..", "..", "tools")
sys.path.insert(0, TOOLS)
import pressed_icon  # noqa: E402

ART = ('<?xml version="1.0"?>\n<!-- the art -->\n'
       '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
       'width="256" height="256" viewBox="0 0 256 256">\n'
       '  <defs><linearGradient id="g"/></defs>\n  <rect x="1" y="2" width="3" height="4"/>\n'
       '  <use xlink:href="#g"/>\n</svg>\n')


class PressedIcon(unittest.TestCase):
    def test_the_art_moves_under_the_pressed_group(self):
        root = minidom.parseString(pressed_icon.pressed(ART)).documentElement
        self.assertEqual(root.getAttribute("viewBox"), "0 0 256 256")
        self.assertEqual(root.getAttribute("xmlns:xlink"), "http://www.w3.org/1999/xlink")
        top = [n for n in root.childNodes if n.nodeType == n.ELEMENT_NODE]
        self.assertEqual([n.tagName for n in top], ["defs", "g"])
        self.assertEqual(top[0].getElementsByTagName("filter")[0].getAttribute("id"), "pulo-pressed")
        group = top[1]
        self.assertEqual(group.getAttribute("filter"), "url(#pulo-pressed)")
        self.assertIn("scale(0.94)", group.getAttribute("transform"))
        inner = [n.tagName for n in group.childNodes if n.nodeType == n.ELEMENT_NODE]
        self.assertEqual(inner, ["defs", "rect", "use"])

    def test_broken_sources_stop_the_build(self):
        with tempfile.TemporaryDirectory() as d:
            for name, text in (("broken.svg", "<svg><rect></svg>"), ("html.svg", "<html/>")):
                src, out = os.path.join(d, name), os.path.join(d, "out.svg")
                with open(src, "w") as f:
                    f.write(text)
                r = subprocess.run([sys.executable, os.path.join(TOOLS, "pressed_icon.py"), src, out],
                                   capture_output=True, text=True)
                self.assertEqual(r.returncode, 1, name)
                self.assertIn(name, r.stderr)
                self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
