#!/usr/bin/env python3
"""Writes the pressed variant of a package's button picture: the same art, a little smaller, lower
and darker, as an SVG that rsvg-convert renders like the plain one.

    pressed_icon.py ICON.svg OUT.svg
"""

import sys
from xml.dom import minidom

# Darkens every channel to 78 % and keeps alpha.
DARKEN = "0.78 0 0 0 0 0 0.78 0 0 0 0 0 0.78 0 0 0 0 0 1 0"
# About the centre of the 256 x 256 art: 94 % of the size, 6 px lower.
PRESS = "translate(128 134) scale(0.94) translate(-128 -128)"


def pressed(svg_text):
    doc = minidom.parseString(svg_text)
    root = doc.documentElement
    if root.tagName != "svg":
        raise ValueError("not an SVG document")
    defs = doc.createElement("defs")
    flt = doc.createElement("filter")
    flt.setAttribute("id", "pulo-pressed")
    matrix = doc.createElement("feColorMatrix")
    matrix.setAttribute("type", "matrix")
    matrix.setAttribute("values", DARKEN)
    flt.appendChild(matrix)
    defs.appendChild(flt)
    group = doc.createElement("g")
    group.setAttribute("filter", "url(#pulo-pressed)")
    group.setAttribute("transform", PRESS)
    for child in list(root.childNodes):
        group.appendChild(root.removeChild(child))
    root.appendChild(defs)
    root.appendChild(group)
    return root.toxml() + "\n"


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        text = f.read()
    try:
        out = pressed(text)
    except Exception as e:  # a broken source stops the build, with its name
        sys.stderr.write("%s: %s\n" % (argv[1], e))
        return 1
    with open(argv[2], "w", encoding="utf-8") as f:
        f.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
