#!/usr/bin/env python3
"""Writes the SVG sources of the sprite sheets and the nine-slice insets (../9patch.json).

The SVGs are committed; run this again after changing a drawing:
    python3 assets/sprites/make_svgs.py
One file per frame: <sheet>/<frame name without ".png">.svg (so "fendal.jpg" -> fendal.jpg.svg).
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Palette: warm cream panels, teal accents, coral/orange and gold highlights on a dark slate screen.
TEAL, TEAL_D, TEAL_L = "#01af98", "#00877a", "#7fdccf"
SLATE, SLATE_D, SLATE_L = "#435d74", "#2e4152", "#7891a8"
INK = "#415b72"
CREAM, CREAM_D, IVORY = "#ede9e0", "#cbc3b2", "#faf8f3"
ORANGE, ORANGE_D, ORANGE_L = "#fe764b", "#d0522c", "#ffc7b2"
GOLD, GOLD_D = "#ffc43d", "#dc9412"
GREEN, GREEN_D, GREEN_L, GREEN_LD = "#4fc26c", "#33964f", "#c4eecf", "#8fcf9f"
NIGHT = "#2c3440"
WHITE = "#ffffff"
FONT = "font-family=\"NanumSquareRound\" font-weight=\"bold\""

frames = {"pulo": {}, "pulo2": {}, "fendal": {}}
insets = {}


def add(sheet, name, w, h, body, inset=None):
    assert name not in frames["pulo"] and name not in frames["pulo2"] and name not in frames["fendal"]
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
           '%s\n</svg>\n' % (w, h, w, h, body))
    frames[sheet][name] = svg
    if inset is not None:
        x, y, iw, ih = inset
        assert x >= 0 and y >= 0 and iw > 0 and ih > 0 and x + iw <= w and y + ih <= h, name
        insets[name] = [int(x), int(y), int(iw), int(ih)]


def rr(x, y, w, h, r, fill, extra=""):
    return '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" %s/>' % (x, y, w, h, r, fill, extra)


def top_rounded(x, y, w, h, r, fill, extra=""):
    """A rectangle with rounded top corners only."""
    return ('<path d="M%g %g V%g A%g %g 0 0 1 %g %g H%g A%g %g 0 0 1 %g %g V%g Z" fill="%s" %s/>'
            % (x, y + h, y + r, r, r, x + r, y, x + w - r, r, r, x + w, y + r, y + h, fill, extra))


def top_band(w, h, r, fill, extra=""):
    """The top h of a top-rounded rectangle of width w and corner radius r, for h below r: the band
    follows the corner arcs instead of sticking out past them."""
    dx = r - math.sqrt(r * r - (r - h) * (r - h))
    return ('<path d="M%g %g A%g %g 0 0 1 %g 0 H%g A%g %g 0 0 1 %g %g Z" fill="%s" %s/>'
            % (dx, h, r, r, r, w - r, r, r, w - dx, h, fill, extra))


def bottom_rounded(x, y, w, h, r, fill, extra=""):
    return ('<path d="M%g %g H%g V%g A%g %g 0 0 1 %g %g H%g A%g %g 0 0 1 %g %g Z" fill="%s" %s/>'
            % (x, y, x + w, y + h - r, r, r, x + w - r, y + h, x + r, r, r, x, y + h - r, fill, extra))


def left_rounded(x, y, w, h, r, fill):
    return ('<path d="M%g %g H%g V%g H%g A%g %g 0 0 1 %g %g V%g A%g %g 0 0 1 %g %g Z" fill="%s"/>'
            % (x + w, y, x + w, y + h, x + r, r, r, x, y + h - r, y + r, r, r, x + r, y, fill))


def circle(cx, cy, r, fill, extra=""):
    return '<circle cx="%g" cy="%g" r="%g" fill="%s" %s/>' % (cx, cy, r, fill, extra)


def stroke(d, colour, width, extra=""):
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round" '
            'stroke-linejoin="round" %s/>' % (d, colour, width, extra))


def group(body, tx=0, ty=0, s=1.0, extra=""):
    return '<g transform="translate(%g %g) scale(%g)" %s>%s</g>' % (tx, ty, s, extra, body)


def text(x, y, size, colour, s, anchor="middle", extra=""):
    return ('<text x="%g" y="%g" font-size="%g" fill="%s" text-anchor="%s" %s %s>%s</text>'
            % (x, y, size, colour, anchor, FONT, extra, s))


def button_face(w, h, r, face, lip, lip_h, pressed=False):
    """Flat button with a darker lip; the pressed face sits lower on a thinner lip."""
    drop = lip_h - 2 if pressed else 0
    return rr(0, drop, w, h - drop, r, lip) + rr(0, drop, w, h - lip_h, r, face)


# ---- icons, drawn in a 100 x 100 box -----------------------------------------------------------

def icon_check(c, wdt=14):
    return stroke("M22 52 L42 72 L80 30", c, wdt)


def icon_x(c, wdt=14):
    return stroke("M28 28 L72 72 M72 28 L28 72", c, wdt)


def icon_question(c, wdt=13):
    return (stroke("M32 36 C32 14 68 14 68 36 C68 52 50 52 50 64", c, wdt)
            + circle(50, 84, wdt * 0.62, c))


def icon_undo(c, wdt=11):
    return (stroke("M30 40 H62 C86 40 86 78 62 78 H40", c, wdt)
            + stroke("M44 24 L28 40 L44 56", c, wdt))


def icon_redo(c, wdt=11):
    return '<g transform="translate(100 0) scale(-1 1)">%s</g>' % icon_undo(c, wdt)


def icon_chevron_left(c, wdt=13):
    return stroke("M60 22 L32 50 L60 78", c, wdt)


def icon_play(c):
    return '<path d="M34 20 Q30 18 30 24 V76 Q30 82 34 80 L80 54 Q85 50 80 46 Z" fill="%s"/>' % c


def gear_path(cx, cy, r_out, r_in, teeth):
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4) - math.pi / 2
        r = r_out if (i % 4) in (1, 2) else r_in
        pts.append("%.2f %.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return "M" + " L".join(pts) + " Z"


def icon_gear(c, hole):
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round"/>'
            % (gear_path(50, 50, 40, 30, 8), c, c) + circle(50, 50, 13, hole))


def icon_upload(c, wdt=11):
    return (stroke("M50 66 V24 M32 42 L50 24 L68 42", c, wdt)
            + stroke("M24 62 V78 H76 V62", c, wdt))


def icon_share(c, wdt=8):
    return (stroke("M34 50 L66 30 M34 50 L66 70", c, wdt)
            + circle(32, 50, 12, c) + circle(68, 28, 12, c) + circle(68, 72, 12, c))


def star_path(cx, cy, r_out, r_in, points=5):
    pts = []
    for i in range(points * 2):
        a = math.pi * i / points - math.pi / 2
        r = r_out if i % 2 == 0 else r_in
        pts.append("%.2f %.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return "M" + " L".join(pts) + " Z"


def star(cx, cy, r, fill, edge, edge_w):
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round"/>'
            % (star_path(cx, cy, r, r * 0.48), fill, edge, edge_w))


def icon_medal(c, bg):
    return (stroke("M36 14 L46 44 M64 14 L54 44", c, 10)
            + circle(50, 62, 26, c) + star(50, 62, 14, bg, bg, 2))


def icon_pad(c, bg):
    return (rr(12, 30, 76, 44, 22, c)
            + stroke("M32 44 V60 M24 52 H40", bg, 6) + circle(64, 46, 5, bg) + circle(72, 56, 5, bg))


def icon_thumb(c):
    return ('<path d="M18 46 H32 V84 H18 Z" fill="%s"/>' % c
            + '<path d="M38 46 L52 20 Q60 16 62 26 L58 42 H78 Q88 42 86 54 L80 78 Q78 84 70 84 '
              'H38 Z" fill="%s"/>' % c)


def icon_battery(c, level_fill, leaf):
    body = (rr(18, 30, 58, 40, 8, "none", 'stroke="%s" stroke-width="8"' % c)
            + rr(80, 42, 8, 16, 3, c) + rr(26, 38, 42 if level_fill else 14, 24, 3, level_fill or c))
    if leaf:
        body += '<path d="M40 66 Q36 44 58 36 Q62 58 40 66 Z" fill="%s"/>' % leaf
    return body


def round_button(name, icon, pressed_icon, size=80):
    """Round translucent button used on the teal bar and on the dark title screen."""
    s = size
    normal = circle(s / 2, s / 2, s / 2 - 2, WHITE, 'fill-opacity="0.2"') + group(icon, s * 0.18, s * 0.18, s * 0.64 / 100)
    pressed = circle(s / 2, s / 2, s / 2 - 2, WHITE) + group(pressed_icon, s * 0.18, s * 0.18, s * 0.64 / 100)
    add("pulo", name + ".png", s, s, normal)
    add("pulo", name + "_pressed.png", s, s, pressed)


# ---- popups and overlay --------------------------------------------------------------------------

add("pulo", "panel_title.png", 535, 105,
    top_rounded(0, 0, 535, 105, 26, SLATE) + top_band(535, 8, 26, WHITE, 'fill-opacity="0.08"'),
    (28, 28, 479, 60))
add("pulo", "panel_content.png", 535, 111,
    bottom_rounded(0, 0, 535, 111, 26, CREAM_D) + bottom_rounded(0, 0, 535, 106, 26, CREAM),
    (28, 12, 479, 64))

for name, face, lip in (("button_normal", IVORY, CREAM_D), ("button_green", GREEN, GREEN_D),
                        ("button_orange", ORANGE, ORANGE_D)):
    add("pulo", name + ".png", 182, 70, button_face(182, 70, 20, face, lip, 6), (24, 20, 134, 26))
add("pulo", "button_green_pressed.png", 182, 70,
    button_face(182, 70, 20, GREEN_L, GREEN_LD, 6, pressed=True), (24, 20, 134, 26))

add("pulo", "check.png", 60, 50, group(icon_check(TEAL, 15), 2, -8, 0.6))
add("pulo", "check_pressed.png", 60, 50, group(icon_check(WHITE, 15), 2, -8, 0.6))
add("pulo", "x.png", 50, 50, group(icon_x(ORANGE, 15), -5, -5, 0.6))
add("pulo", "x_pressed.png", 50, 50, group(icon_x(WHITE, 15), -5, -5, 0.6))


def rabbit(w, h, body, ear_in, eye, cheek, pose=""):
    """The rabbit mascot in a 100 x 120 box."""
    b = (group(
        '<ellipse cx="36" cy="28" rx="9" ry="26" fill="%s" transform="rotate(-10 36 50)"/>' % body
        + '<ellipse cx="64" cy="28" rx="9" ry="26" fill="%s" transform="rotate(10 64 50)"/>' % body
        + '<ellipse cx="36" cy="30" rx="4.5" ry="18" fill="%s" transform="rotate(-10 36 50)"/>' % ear_in
        + '<ellipse cx="64" cy="30" rx="4.5" ry="18" fill="%s" transform="rotate(10 64 50)"/>' % ear_in
        + '<ellipse cx="50" cy="92" rx="32" ry="26" fill="%s"/>' % body
        + circle(50, 64, 28, body)
        + circle(40, 62, 4, eye) + circle(60, 62, 4, eye)
        + circle(41.5, 60.5, 1.4, WHITE) + circle(61.5, 60.5, 1.4, WHITE)
        + circle(32, 72, 5, cheek, 'fill-opacity="0.7"') + circle(68, 72, 5, cheek, 'fill-opacity="0.7"')
        + '<path d="M46 70 Q50 74 54 70" fill="none" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>' % eye
        + '<ellipse cx="34" cy="114" rx="12" ry="6" fill="%s"/>' % body
        + '<ellipse cx="66" cy="114" rx="12" ry="6" fill="%s"/>' % body
        + pose, 0, 0, min(w / 100, h / 120)))
    return b


add("pulo", "ani_rabbit.png", 100, 120, rabbit(100, 120, IVORY, "#f6b3b8", NIGHT, "#f59aa4"))
add("pulo", "ani_shadow.png", 80, 20,
    '<ellipse cx="40" cy="10" rx="36" ry="8" fill="#000000" fill-opacity="0.35"/>')
add("pulo", "black_a80.png", 64, 64, '<rect width="64" height="64" fill="#000000" fill-opacity="0.8"/>')

# ---- board cells, per board side -------------------------------------------------------------------

SIDES = [(10, 60, 78, 35), (15, 38, 54, 33), (20, 30, 43, 23), (25, 23, 28, 16), (30, 17, 22, 16)]
for side, c, f, s in SIDES:
    p = "rect%d" % side
    r = max(1.5, c / 14.0)
    bw = max(1.0, c / 30.0)
    add("pulo", p + ".png", c, c,
        rr(0, 0, c, c, r, "#e4dfd3") + rr(bw, bw, c - 2 * bw, c - 2 * bw, max(1, r - bw), IVORY))
    add("pulo", p + "_filled.png", c, c,
        rr(0, 0, c, c, r, NIGHT) + rr(bw, bw, c - 2 * bw, (c - 2 * bw) * 0.45, max(1, r - bw), WHITE,
                                       'fill-opacity="0.06"'))
    qs = c * 0.78 / 100.0
    add("pulo", p + "_marked.png", c, c,
        group(icon_question("#4f8fc0", 14 if c > 25 else 17), c * 0.11, c * 0.11, qs))
    add("pulo", p + "_x.png", c, c, group(icon_x("#8d9cac", 11 if c > 25 else 14), c * 0.1, c * 0.1, c * 0.8 / 100))
    t = max(2.0, round(f / 14.0))
    cr = max(3.0, round(f / 6.0))
    add("pulo", p + "_cursor.png", f, f,
        rr(t / 2, t / 2, f - t, f - t, cr, "none", 'stroke="%s" stroke-width="%g"' % (ORANGE, t)),
        (cr + t, cr + t, f - 2 * (cr + t), f - 2 * (cr + t)))
    br = max(4, round(s * 0.3))
    hw = s + 20
    add("pulo", p + "_number_h_bg.png", hw, s, left_rounded(0, 0, hw, s, br, CREAM),
        (br + 2, br, hw - br - 4, s - 2 * br))
    add("pulo", p + "_number_v_bg.png", s, hw, top_rounded(0, 0, s, hw, br, CREAM),
        (br, br + 2, s - 2 * br, hw - br - 4))

# ---- play screen ---------------------------------------------------------------------------------------

add("pulo", "navi_bar.png", 64, 103, rr(0, 0, 64, 103, 0, TEAL_D) + rr(0, 0, 64, 97, 0, TEAL),
    (8, 8, 48, 80))
add("pulo", "text_back.png", 120, 80, rr(0, 4, 120, 72, 34, "#000000", 'fill-opacity="0.16"'),
    (38, 34, 44, 12))
round_button("button_back", icon_chevron_left(WHITE, 13), icon_chevron_left(TEAL, 13))
round_button("button_setting", icon_gear(WHITE, TEAL), icon_gear(TEAL, WHITE))
round_button("button_upload", icon_upload(WHITE), icon_upload(TEAL))
round_button("button_help", icon_question(WHITE, 12), icon_question(TEAL, 12))
round_button("gpg_medal", icon_medal(WHITE, TEAL), icon_medal(GOLD_D, WHITE))
round_button("gpg_pad", icon_pad(WHITE, NIGHT), icon_pad(TEAL, WHITE))
round_button("button_thumb", icon_thumb(WHITE), icon_thumb(TEAL))
add("pulo", "button_savebtr_on.png", 80, 80,
    circle(40, 40, 38, GREEN) + group(icon_battery(WHITE, WHITE, GREEN_D), 14.4, 14.4, 0.52))
add("pulo", "button_savebtr_off.png", 80, 80,
    circle(40, 40, 38, WHITE, 'fill-opacity="0.2"') + group(icon_battery(WHITE, None, None), 14.4, 14.4, 0.52))

add("pulo", "check_small.png", 30, 30,
    circle(15, 15, 14, TEAL, 'stroke="%s" stroke-width="2"' % WHITE) + group(icon_check(WHITE, 16), 4, 3.5, 0.22))
add("pulo", "badge_notice.png", 30, 30,
    circle(15, 15, 14, ORANGE, 'stroke="%s" stroke-width="2"' % WHITE)
    + stroke("M15 8 V17", WHITE, 4) + circle(15, 22.5, 2.3, WHITE))


def tool_button(name, icon_normal, icon_on, on_face, on_lip):
    d = 150
    normal = circle(d / 2, d / 2 + 4, d / 2 - 4, CREAM_D) + circle(d / 2, d / 2, d / 2 - 4, IVORY) + group(icon_normal, 30, 28, 0.9)
    pressed = circle(d / 2, d / 2 + 4, d / 2 - 4, on_lip) + circle(d / 2, d / 2 + 2, d / 2 - 4, on_face) + group(icon_on, 30, 30, 0.9)
    add("pulo", name + ".png", d, d, normal)
    add("pulo", name + "_pressed.png", d, d, pressed)


tool_button("button_x", icon_x(ORANGE, 13), icon_x(WHITE, 13), ORANGE, ORANGE_D)
tool_button("button_question", icon_question(SLATE, 12), icon_question(WHITE, 12), "#4f8fc0", "#3a6f98")
tool_button("button_check", rr(26, 26, 48, 48, 8, NIGHT), rr(26, 26, 48, 48, 8, WHITE), TEAL, TEAL_D)


def small_round(name, icon, pressed_icon):
    d = 92
    add("pulo", name + ".png", d, d,
        circle(46, 48, 42, SLATE_D) + circle(46, 46, 42, SLATE) + group(icon, 18, 18, 0.56))
    add("pulo", name + "_pressed.png", d, d,
        circle(46, 48, 42, SLATE_D) + circle(46, 47, 42, SLATE_L) + group(pressed_icon, 18, 19, 0.56))


small_round("button_undo", icon_undo(WHITE), icon_undo(WHITE))
small_round("button_redo", icon_redo(WHITE), icon_redo(WHITE))

# Direction pad: the four arms sit 75 px from the centre (163.5, 165.5), each arm 100 x 100.
AW, AH = 327, 331
CX, CY = 163.5, 165.5


def chevron(direction, colour, wdt):
    base = "M-18 10 L0 -10 L18 10"  # pointing up
    rot = {"up": 0, "right": 90, "down": 180, "left": 270}[direction]
    return stroke(base, colour, wdt, 'transform="rotate(%d)"' % rot)


arms = ""
offsets = {"up": (0, -75), "right": (75, 0), "down": (0, 75), "left": (-75, 0)}
for dname, (dx, dy) in offsets.items():
    arms += rr(CX + dx - 50, CY + dy - 50, 100, 100, 22, SLATE)
    arms += '<g transform="translate(%g %g)">%s</g>' % (CX + dx, CY + dy, chevron(dname, CREAM, 10))
add("pulo", "arrow.png", AW, AH,
    circle(CX, CY, 160, NIGHT) + circle(CX, CY, 160, "none", 'stroke="%s" stroke-width="3"' % SLATE_D)
    + rr(CX - 50, CY - 50, 100, 100, 10, SLATE) + arms + circle(CX, CY, 16, SLATE_D))
for dname in offsets:
    add("pulo", "arrow_%s_pressed.png" % dname, 100, 100,
        rr(0, 0, 100, 100, 22, TEAL) + '<g transform="translate(50 50)">%s</g>' % chevron(dname, WHITE, 10))

add("pulo", "triangle_pad_mode.png", 226, 198,
    '<path d="M20 178 L206 178 L113 20 Z" fill="%s" stroke="%s" stroke-width="40" stroke-linejoin="round"/>'
    % (NIGHT, NIGHT)
    + '<path d="M20 178 L206 178 L113 20 Z" fill="none" stroke="%s" stroke-width="3" stroke-linejoin="round" '
      'transform="translate(113 118) scale(1.22) translate(-113 -118)"/>' % SLATE_D)

# ---- result popup -------------------------------------------------------------------------------------------

add("pulo", "frame_orange.png", 186, 186,
    rr(9, 9, 168, 168, 18, "none", 'stroke="%s" stroke-width="18"' % ORANGE)
    + rr(1, 1, 184, 184, 26, "none", 'stroke="%s" stroke-width="2"' % ORANGE_D),
    (28, 28, 130, 130))
# A ray turns about its tip (anchor 0.525, 0.014) at the frame's centre; at 80 x 100 its far corners
# stay within the body panel above the frame (111 points up), so no ray reaches the title band.
add("pulo", "effect_light_one.png", 80, 100,
    '<defs><linearGradient id="g" x1="0" y1="1" x2="0" y2="0">'
    '<stop offset="0" stop-color="#fff3b0" stop-opacity="0.9"/>'
    '<stop offset="1" stop-color="#fff3b0" stop-opacity="0"/></linearGradient></defs>'
    '<path d="M42 98.6 L0 0 H80 Z" fill="url(#g)"/>')
add("pulo", "big_star1.png", 64, 62, star(32, 34, 29, GOLD, GOLD_D, 4))
add("pulo", "big_star2.png", 84, 80, star(42, 44, 38, GOLD, GOLD_D, 5) + star(42, 44, 18, "#ffe08a", "#ffe08a", 1))
add("pulo", "share_a.png", 50, 50, group(icon_share(SLATE), 0, 0, 0.5))
add("pulo", "share_a_pressed.png", 50, 50, group(icon_share(WHITE), 0, 0, 0.5))

# ---- title screen -------------------------------------------------------------------------------------------

# "PULO" in nonogram cells, 5 x 7 per letter.
LETTERS = {
    "P": ["1111.", "1...1", "1...1", "1111.", "1....", "1....", "1...."],
    "U": ["1...1", "1...1", "1...1", "1...1", "1...1", "1...1", ".111."],
    "L": ["1....", "1....", "1....", "1....", "1....", "1....", "11111"],
    "O": [".111.", "1...1", "1...1", "1...1", "1...1", "1...1", ".111."],
    "T": ["11111", "..1..", "..1..", "..1..", "..1..", "..1..", "..1.."],
    "A": [".111.", "1...1", "1...1", "11111", "1...1", "1...1", "1...1"],
    "R": ["1111.", "1...1", "1...1", "1111.", "1.1..", "1..1.", "1...1"],
    "V": ["1...1", "1...1", "1...1", "1...1", "1...1", ".1.1.", "..1.."],
}


def block_word(word, cell, gap, colours, ghost=None):
    out = ""
    step = cell + gap
    for i, ch in enumerate(word):
        ox = i * 6 * step
        for ry, row in enumerate(LETTERS[ch]):
            for rx, v in enumerate(row):
                x, y = ox + rx * step, ry * step
                if v == "1":
                    out += rr(x, y + cell * 0.12, cell, cell, cell * 0.25, "#000000", 'fill-opacity="0.25"')
                    out += rr(x, y, cell, cell, cell * 0.25, colours[i % len(colours)])
                elif ghost:
                    out += rr(x, y, cell, cell, cell * 0.25, ghost)
    return out


lw = (4 * 6 - 1) * 21 - 3
add("pulo", "logo_pulo.png", lw + 8, 7 * 21 + 8,
    group(block_word("PULO", 18, 3, [TEAL, ORANGE, GOLD, "#4f8fc0"], ghost="#ffffff14"), 4, 2))
tw = (5 * 6 - 1) * 7 - 2
add("pulo", "logo_tarvo.png", tw + 4, 7 * 7 + 4,
    group(block_word("TARVO", 5, 2, ["#9aa7b4"]), 2, 1))

add("pulo", "button_play.png", 260, 260, button_face(260, 260, 48, TEAL, TEAL_D, 10), (52, 52, 156, 148))
add("pulo", "button_play_pressed.png", 260, 260, button_face(260, 260, 48, TEAL_L, TEAL, 10, pressed=True),
    (52, 52, 156, 148))
add("pulo", "button_play_game.png", 110, 110,
    group(icon_play("#000000"), 3, 5, 1.1, 'fill-opacity="0.2"') + group(icon_play(WHITE), 0, 0, 1.1))
add("pulo", "button_play_game_pressed.png", 110, 110, group(icon_play(IVORY), 0, 3, 1.1))

# ---- package browser -------------------------------------------------------------------------------------

add("pulo", "banner_ribbon.png", 335, 65,
    '<path d="M0 12 H40 V58 H0 L14 35 Z" fill="%s"/>' % ORANGE_D
    + '<path d="M335 12 H295 V58 H335 L321 35 Z" fill="%s"/>' % ORANGE_D
    + rr(22, 3, 291, 52, 10, ORANGE) + rr(27, 6, 281, 40, 7, ORANGE_L),
    (48, 16, 239, 30))


def card(w, h, face, lip, edge=None):
    body = rr(0, 0, w, h, 16, lip) + rr(0, 0, w, h - 5, 16, face)
    if edge:
        body += rr(2, 2, w - 4, h - 9, 14, "none", 'stroke="%s" stroke-width="3"' % edge)
    return body


# The panel titles are drawn in the label's default white, so every face is dark enough to carry
# white text, and the cream picture frame stands out on it.
add("pulo", "game_panel.png", 140, 203, card(140, 203, SLATE, SLATE_D), (20, 20, 100, 158))
add("pulo", "game_panel_cleared.png", 140, 206, card(140, 206, SLATE, GOLD_D, GOLD), (20, 20, 100, 161))
add("pulo", "game_panel_selected.png", 140, 203, card(140, 203, "#007a6e", "#005a51", TEAL_L), (20, 20, 100, 158))
add("pulo", "star3.png", 96, 32,
    star(16, 18, 14, GOLD, GOLD_D, 2.5) + star(48, 15, 15, GOLD, GOLD_D, 2.5) + star(80, 18, 14, GOLD, GOLD_D, 2.5))
add("pulo", "play_circle.png", 48, 48,
    circle(24, 24, 22, TEAL, 'stroke="%s" stroke-width="3"' % WHITE) + group(icon_play(WHITE), 11, 10, 0.3))
for side in (10, 15, 20, 25, 30):
    lines = ""
    for i in range(1, side):
        v = 125.0 * i / side
        strong = i % 5 == 0
        col, op, wd = (SLATE, 0.75, 1.6) if strong else (SLATE_L, 0.45, 0.8)
        lines += ('<path d="M%.3f 0 V125 M0 %.3f H125" stroke="%s" stroke-opacity="%g" stroke-width="%g"/>'
                  % (v, v, col, op, wd))
    add("pulo", "img%d.png" % side, 125, 125,
        lines + rr(0.75, 0.75, 123.5, 123.5, 0, "none", 'stroke="%s" stroke-width="1.5"' % SLATE))


def tag(w, h, colour, label, size):
    return (rr(0, 3, w, h - 3, 8, "#000000", 'fill-opacity="0.2"') + rr(0, 0, w, h - 3, 8, colour)
            + text(w / 2, h / 2 + size * 0.33, size, WHITE, label))


def side_tag(w, h, colour, label, size):
    """A ribbon down the panel's left edge, read bottom to top: it leaves the result's stars free."""
    return (rr(0, 3, w, h - 3, 6, "#000000", 'fill-opacity="0.2"') + rr(0, 0, w, h - 3, 6, colour)
            + text(0, 0, size, WHITE, label,
                   extra='transform="translate(%g %g) rotate(-90)"' % (w / 2 + size * 0.35, (h - 3) / 2)))


add("pulo", "tag_sample.png", 16, 64, side_tag(16, 64, "#4f8fc0", "SAMPLE", 11))
add("pulo", "dot_black.png", 15, 15, circle(7.5, 7.5, 6.5, "#5b6676"))
add("pulo", "dot_white.png", 15, 15, circle(7.5, 7.5, 6.5, WHITE))

# ---- settings -----------------------------------------------------------------------------------------------

add("pulo", "button_on.png", 180, 70, button_face(180, 70, 20, TEAL, TEAL_D, 6), (24, 20, 132, 26))
add("pulo", "button_off.png", 180, 70, button_face(180, 70, 20, "#8797a8", "#667686", 6), (24, 20, 132, 26))
add("pulo", "next.png", 64, 96,
    stroke("M20 14 L48 48 L20 82", "#000000", 14, 'stroke-opacity="0.25" transform="translate(0 3)"')
    + stroke("M20 14 L48 48 L20 82", WHITE, 12))
add("pulo", "next_pressed.png", 64, 96, stroke("M20 14 L48 48 L20 82", TEAL_L, 12))

# ---- catalogue ----------------------------------------------------------------------------------------------

add("pulo", "tag_new.png", 108, 40, tag(108, 40, ORANGE, "NEW", 22))
add("pulo", "tag_sale.png", 108, 40, tag(108, 40, "#e5486a", "SALE", 22))
add("pulo", "shop_item_title_orange.png", 160, 58, top_rounded(0, 0, 160, 58, 18, ORANGE), (22, 22, 116, 30))
add("pulo", "shop_item_title_blue.png", 160, 58, top_rounded(0, 0, 160, 58, 18, "#1e7dbc"), (22, 22, 116, 30))
add("pulo", "shop_item_content.png", 160, 136,
    bottom_rounded(0, 0, 160, 136, 18, CREAM_D) + bottom_rounded(0, 0, 160, 132, 18, IVORY), (22, 8, 116, 100))
add("pulo", "box_bg_easy.png", 180, 180,
    rr(0, 0, 180, 180, 24, "#bfe9e2") + rr(8, 8, 164, 164, 18, "none", 'stroke="%s" stroke-width="3" stroke-dasharray="10 8"' % TEAL))
add("pulo", "box_bg_hard.png", 180, 180,
    rr(0, 0, 180, 180, 24, "#ffd3c2") + rr(8, 8, 164, 164, 18, "none", 'stroke="%s" stroke-width="3" stroke-dasharray="10 8"' % ORANGE))

# ---- rules overlay, pad introduction, partner image (second sheet) ------------------------------------------


def mini_board(cols, rows, cells, cell, clue_rows, clue_cols, x0, y0, marks=None, crosses=None):
    """A small board with clues, as the rules pictures show it: the board's light grid between
    the cells, so filled cells stand dark among the empty ones as they do on a board."""
    out = rr(x0 - 4, y0 - 4, cols * (cell + 2) + 6, rows * (cell + 2) + 6, 7, CREAM_D)
    for r in range(rows):
        for c in range(cols):
            x, y = x0 + c * (cell + 2), y0 + r * (cell + 2)
            v = cells[r][c]
            out += rr(x, y, cell, cell, 4, NIGHT if v == "1" else IVORY)
            if v == "x":
                out += group(icon_x("#8d9cac", 12), x + cell * 0.1, y + cell * 0.1, cell * 0.8 / 100)
            if v == "h":
                out += rr(x - 2, y - 2, cell + 4, cell + 4, 6, "none", 'stroke="%s" stroke-width="4"' % ORANGE)
    for r, clue in enumerate(clue_rows):
        out += text(x0 - 12, y0 + r * (cell + 2) + cell * 0.68, cell * 0.55, TEAL, clue, "end")
    for c, clue in enumerate(clue_cols):
        for k, num in enumerate(reversed(clue.split())):
            out += text(x0 + c * (cell + 2) + cell / 2, y0 - 12 - k * cell * 0.6, cell * 0.55, TEAL, num)
    return out


# The heart inside a ring of empty cells, as a picture sits on a board.
heart = [".........", "..11.11..", ".1111111.", ".1111111.", "..11111..", "...111...", "....1....",
         "........."]
pic_bg = rr(0, 0, 480, 400, 28, "#ffffff", 'fill-opacity="0.08"')
add("pulo2", "step1.png", 480, 400, pic_bg + mini_board(
    5, 5, ["11111", "1...1", "1.1.1", "1...1", "11111"], 48,
    ["5", "1 1", "1 1 1", "1 1", "5"], ["5", "1 1", "1 1 1", "1 1", "5"], 190, 110))
add("pulo2", "step2.png", 480, 400, pic_bg + mini_board(
    6, 1, ["111..."], 56, ["3"], [], 80, 150)
    # From the fill tool to the block of three filled cells.
    + stroke("M104 268 Q140 246 160 232", ORANGE, 8) + '<path d="M166 212 L150 232 L176 236 Z" fill="%s"/>' % ORANGE
    + group(circle(0, 0, 40, TEAL) + rr(-17, -17, 34, 34, 6, WHITE), 80, 300))
add("pulo2", "step3.png", 480, 400, pic_bg + mini_board(
    6, 1, ["111xxx"], 56, ["3"], [], 80, 150)
    + group(circle(0, 0, 40, ORANGE) + group(icon_x(WHITE, 14), -30, -30, 0.6), 400, 300)
    + stroke("M372 280 Q330 250 300 215", ORANGE, 8))
add("pulo2", "step4.png", 480, 400, pic_bg + mini_board(
    9, 8, heart, 32, [], [], 87, 60)
    + group(star(0, 0, 26, GOLD, GOLD_D, 4), 438, 52) + group(star(0, 0, 18, GOLD, GOLD_D, 3), 52, 336))

add("pulo2", "chick.png", 170, 170, group(
    '<ellipse cx="50" cy="62" rx="38" ry="34" fill="#ffd84a"/>'
    + '<path d="M44 30 Q46 18 54 22 Q50 26 52 30 Z" fill="#ffd84a"/>'
    + '<ellipse cx="20" cy="66" rx="10" ry="16" fill="#f5c21e" transform="rotate(25 20 66)"/>'
    + '<ellipse cx="80" cy="66" rx="10" ry="16" fill="#f5c21e" transform="rotate(-25 80 66)"/>'
    + circle(38, 54, 4.5, NIGHT) + circle(62, 54, 4.5, NIGHT) + circle(39.5, 52.5, 1.5, WHITE) + circle(63.5, 52.5, 1.5, WHITE)
    + '<path d="M43 62 L57 62 L50 71 Z" fill="%s"/>' % ORANGE
    + circle(28, 66, 5, "#ff9e80", 'fill-opacity="0.6"') + circle(72, 66, 5, "#ff9e80", 'fill-opacity="0.6"')
    + stroke("M38 96 V102 M62 96 V102", ORANGE, 4), 0, 0, 1.7))
add("pulo2", "cat.png", 170, 170, group(
    '<path d="M20 40 L26 8 L44 28 Z M80 40 L74 8 L56 28 Z" fill="#f0a35e"/>'
    + '<path d="M26 34 L28 17 L38 28 Z M74 34 L72 17 L62 28 Z" fill="#ffd8c2"/>'
    + '<ellipse cx="50" cy="86" rx="30" ry="18" fill="#f0a35e"/>'
    + '<ellipse cx="50" cy="50" rx="34" ry="30" fill="#f0a35e"/>'
    + stroke("M40 24 L42 32 M50 22 V31 M60 24 L58 32", "#d8803a", 3)
    + circle(38, 50, 4.5, NIGHT) + circle(62, 50, 4.5, NIGHT) + circle(39.5, 48.5, 1.5, WHITE) + circle(63.5, 48.5, 1.5, WHITE)
    + '<path d="M47 58 L53 58 L50 61 Z" fill="#e5486a"/>'
    + stroke("M44 64 Q47 67 50 62 Q53 67 56 64", NIGHT, 2)
    + stroke("M14 56 L30 58 M14 64 L30 62 M86 56 L70 58 M86 64 L70 62", "#8a6a50", 1.6)
    + stroke("M78 92 Q96 90 92 70", "#f0a35e", 8), 0, 0, 1.7))
add("pulo2", "rabbit.png", 150, 180, rabbit(150, 180, IVORY, "#f6b3b8", NIGHT, "#f59aa4"))

pad_pic = (rr(0, 0, 420, 240, 28, NIGHT)
           + group(circle(0, 0, 80, SLATE_D)
                   + "".join(rr(dx * 0.48 - 24, dy * 0.48 - 24, 48, 48, 10, SLATE)
                             + '<g transform="translate(%g %g) scale(0.5)">%s</g>' % (dx * 0.48, dy * 0.48, chevron(dn, CREAM, 10))
                             for dn, (dx, dy) in offsets.items()), 120, 125)
           + '<path d="M250 185 L360 185 L305 90 Z" fill="%s" stroke="%s" stroke-width="30" stroke-linejoin="round"/>' % (SLATE_D, SLATE_D)
           + group(circle(0, 0, 28, IVORY) + group(icon_question(SLATE, 13), -20, -20, 0.4), 305, 95)
           + group(circle(0, 0, 28, IVORY) + group(icon_x(ORANGE, 13), -20, -20, 0.4), 250, 185)
           + group(circle(0, 0, 28, TEAL) + rr(-11, -11, 22, 22, 4, WHITE), 360, 185))
add("pulo2", "gamepad.png", 420, 240, pad_pic)

quill = (rr(0, 0, 460, 260, 28, "#5a4a8a")
         + "".join(circle(40 + 60 * i, 230 - 25 * (i % 2), 30, "#ffffff", 'fill-opacity="0.06"') for i in range(8))
         + group(rr(0, 0, 150, 150, 14, IVORY)
                 + "".join(rr(12 + 26 * (k % 5), 12 + 26 * (k // 5), 22, 22, 4, "#5a4a8a" if k in (1, 3, 5, 7, 9, 11, 13, 17, 21, 23) else "#e6e0f2")
                           for k in range(25)), 50, 55, 1.0, 'transform-origin="0 0"')
         + '<path d="M300 40 Q410 60 380 190 Q340 120 300 40 Z" fill="%s"/>' % GOLD
         + stroke("M300 40 Q350 110 372 200", GOLD_D, 4)
         + stroke("M372 200 L380 225", NIGHT, 5)
         + star(250, 70, 14, WHITE, WHITE, 1) + star(420, 230, 10, WHITE, WHITE, 1))
add("pulo2", "quillfen_1.png", 460, 260, quill)

# ---- cross-promotion image (its own sheet) ---------------------------------------------------------------

fendal = ('<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
          '<stop offset="0" stop-color="#2b3a67"/><stop offset="1" stop-color="#f49b6c"/></linearGradient></defs>'
          + rr(0, 0, 535, 600, 26, "url(#sky)")
          + circle(400, 300, 70, "#ffd98a")
          + '<path d="M0 420 L120 300 L210 380 L330 250 L460 390 L535 340 V574 Q535 600 509 600 H26 Q0 600 0 574 Z" fill="#3d4f7a"/>'
          + '<path d="M0 480 Q140 420 270 470 T535 450 V574 Q535 600 509 600 H26 Q0 600 0 574 Z" fill="#26324f"/>'
          + rr(220, 330, 22, 70, 2, "#26324f") + '<path d="M214 334 L231 300 L248 334 Z" fill="#26324f"/>'
          + rr(290, 350, 22, 60, 2, "#26324f") + '<path d="M284 354 L301 322 L318 354 Z" fill="#26324f"/>'
          + rr(236, 370, 64, 60, 2, "#26324f")
          + text(267.5, 150, 96, WHITE, "FENDAL", "middle", 'letter-spacing="6"')
          + "".join(star(60 + 83 * i, 40 + 18 * (i % 3), 4, WHITE, WHITE, 1) for i in range(6)))
add("fendal", "fendal.jpg", 535, 600, fendal)


# The fallback catalogue icon: a plain image file, not a frame.
MISSING = ('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n'
           + rr(8, 8, 240, 240, 40, CREAM) + rr(20, 20, 216, 216, 30, "none",
                                                 'stroke="%s" stroke-width="6" stroke-dasharray="18 12"' % CREAM_D)
           + circle(170, 86, 22, GOLD)
           + '<path d="M40 200 L100 118 L140 170 L168 140 L216 200 Z" fill="%s"/>' % SLATE_L
           + "\n</svg>\n")


def main():
    with open(os.path.join(HERE, "img_missing.svg"), "w") as f:
        f.write(MISSING)
    for sheet, items in frames.items():
        d = os.path.join(HERE, sheet)
        os.makedirs(d, exist_ok=True)
        for old in os.listdir(d):
            if old.endswith(".svg"):
                os.remove(os.path.join(d, old))
        for name, svg in items.items():
            base = name[:-4] if name.endswith(".png") else name
            with open(os.path.join(d, base + ".svg"), "w") as f:
                f.write(svg)
    with open(os.path.join(HERE, "..", "9patch.json"), "w") as f:
        f.write("{\n" + ",\n".join('  "%s": [%s]' % (k, ", ".join(str(v) for v in insets[k]))
                                   for k in sorted(insets)) + "\n}\n")
    print({k: len(v) for k, v in frames.items()}, "nine-slice:", len(insets))


if __name__ == "__main__":
    main()
