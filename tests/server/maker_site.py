"""The maker's web pages, as the loopback server answers them.

Pages talk to the app by navigating to "pulo://" addresses:

  item page        /pulo/items/<id>.html?lang=L    "download" link: pulo://download?id=<id>
  user puzzles     /puzzles?lang=L                 on load: pulo://loaded?list=<code>:<code>...
                                                   "play" links: pulo://play?img=<code>&caption=<title>
                                                   "make" links: pulo://make?size=<10|15|20|25|30>
                                                   the app calls addSolvedPuzzle('<code>')
  upload page      /upload-puzzle?img=&name=&lang= posts the puzzle to /upload-puzzle, then
                                                   pulo://success; its Cancel: pulo://cancel
  social page      /social?lang=L                  the product's page (the title screen's thumb)

Texts come in "en", "ko" and "ja" (anything else reads as "en"). Everything a player or a file
gave is escaped before it reaches a page.
"""

import base64
import html
import json
import os
import threading
import urllib.parse

SIZES = (10, 15, 20, 25, 30)
MAX_TEXT = 40

TEXTS = {
    "en": {
        "download": "Download", "free": "Free", "puzzles": "Puzzles by players", "play": "Play",
        "make": "Make a puzzle", "solved": "Solved", "by": "by", "none": "No puzzles yet.",
        "upload": "Upload", "cancel": "Cancel", "caption": "Title", "upload_title": "Share your puzzle",
        "bad_puzzle": "This puzzle cannot be shared.", "failed": "The upload failed. Try again.",
        "unknown_item": "This item is not in the catalogue.",
    },
    "ko": {
        "download": "다운로드", "free": "무료", "puzzles": "플레이어가 만든 퍼즐", "play": "플레이",
        "make": "퍼즐 만들기", "solved": "완료", "by": "만든 이", "none": "아직 퍼즐이 없습니다.",
        "upload": "올리기", "cancel": "취소", "caption": "제목", "upload_title": "퍼즐 공유하기",
        "bad_puzzle": "이 퍼즐은 공유할 수 없습니다.", "failed": "올리지 못했습니다. 다시 시도해 주세요.",
        "unknown_item": "카탈로그에 없는 항목입니다.",
    },
    "ja": {
        "download": "ダウンロード", "free": "無料", "puzzles": "みんなのパズル", "play": "遊ぶ",
        "make": "パズルを作る", "solved": "クリア", "by": "作者", "none": "まだパズルがありません。",
        "upload": "投稿する", "cancel": "キャンセル", "caption": "タイトル", "upload_title": "パズルを投稿",
        "bad_puzzle": "このパズルは投稿できません。", "failed": "投稿できませんでした。もう一度お試しください。",
        "unknown_item": "カタログにない項目です。",
    },
}

SOCIAL_TEXTS = {
    "en": ("Pulo", "Picture logic puzzles. New packages come to the catalogue from time to time; "
                   "the puzzles other players made are on the user-puzzles page."),
    "ko": ("Pulo", "그림 로직 퍼즐입니다. 카탈로그에 새 패키지가 가끔 추가되고, "
                   "다른 플레이어가 만든 퍼즐은 사용자 퍼즐 페이지에 있습니다."),
    "ja": ("Pulo", "お絵かきロジックパズルです。カタログには時々新しいパッケージが届きます。"
                   "ほかのプレイヤーが作ったパズルはみんなのパズルのページにあります。"),
}

STYLE = """<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
body { font-family: sans-serif; background: #f4f1ea; color: #2c3440; margin: 0; padding: 16px; }
h1 { font-size: 1.4em; } a.button, button { display: inline-block; padding: 10px 18px; margin: 4px;
  border-radius: 6px; border: 0; background: #1f7ab8; color: #fff; text-decoration: none; font-size: 1em; }
button.cancel { background: #8a8f96; } li { margin: 8px 0; list-style: none; }
.solved .state { color: #0a8f3c; font-weight: bold; } .error { color: #b3261e; }
canvas { border: 1px solid #2c3440; image-rendering: pixelated; }
</style>"""


def lang_of(query):
    lang = query.get("lang", ["en"])[0]
    return lang if lang in TEXTS else "en"


def js_string(text):
    # json.dumps escapes quotes and backslashes; "<" and ">" are escaped too, so no text can
    # end the script element it sits in.
    return json.dumps(text).replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026")


def decode_code(code):
    """The board side of a puzzle code (modified Base64 of [w, h, bits]), or None if malformed."""
    if not code or len(code) > 400 or any(c not in
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_."
                                          for c in code):
        return None
    try:
        raw = base64.b64decode(code.replace("-", "+").replace("_", "/").replace(".", "="), validate=True)
    except (ValueError, base64.binascii.Error):
        return None
    if len(raw) < 2 or raw[0] != raw[1] or raw[0] not in SIZES:
        return None
    side = raw[0]
    if len(raw) != 2 + (side * side + 7) // 8:
        return None
    return side


def encode_code(rows):
    side = len(rows)
    bits = bytearray((side * side + 7) // 8)
    for i, ch in enumerate("".join(rows)):
        if ch == "#":
            bits[i // 8] |= 1 << (i % 8)
    raw = bytes([side, side]) + bytes(bits)
    return base64.b64encode(raw).decode().replace("+", "-").replace("/", "_").replace("=", ".")


SEEDS = [
    {"caption": "Heart", "name": "Mina", "rows": [
        "..........", ".##...##..", "####.####.", "#########.", "#########.",
        ".#######..", "..#####...", "...###....", "....#.....", ".........."]},
    {"caption": "Cup", "name": "Leo", "rows": [
        "..........", ".#######..", ".#.....###", ".#.....#.#", ".#.....#.#",
        ".#.....###", ".#.....#..", "..#####...", "#########.", ".........."]},
]


class Uploads:
    """The shared puzzles: the seeds, then every accepted upload; kept in `path` when given."""

    def __init__(self, path=None):
        self.lock = threading.Lock()
        self.path = path
        self.items = [{"code": encode_code(s["rows"]), "caption": s["caption"], "name": s["name"]} for s in SEEDS]
        if path and os.path.isfile(path):
            try:
                with open(path, encoding="utf-8") as f:
                    stored = json.load(f)
                self.items += [p for p in stored if isinstance(p, dict) and decode_code(p.get("code"))]
            except (OSError, ValueError):
                pass

    def add(self, code, caption, name):
        entry = {"code": code, "caption": caption, "name": name}
        with self.lock:
            self.items.append(entry)
            if self.path:
                stored = self.items[len(SEEDS):]
                tmp = self.path + ".tmp"
                with open(tmp, "w", encoding="utf-8") as f:
                    json.dump(stored, f, ensure_ascii=False)
                os.replace(tmp, self.path)

    def list(self):
        with self.lock:
            return list(self.items)


def page(title, body, script=""):
    return ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%s</title>%s</head><body>%s"
            "<script>%s</script></body></html>" % (html.escape(title), STYLE, body, script)).encode("utf-8")


def item_page(items_json, item_id, lang):
    t = TEXTS[lang]
    try:
        items = json.loads(items_json).get("items", [])
    except ValueError:
        items = []
    item = next((i for i in items if isinstance(i, dict) and i.get("id") == item_id), None)
    if item is None:
        return 404, page(t["unknown_item"], "<p class=\"error\">%s</p>" % html.escape(t["unknown_item"]))
    name = item.get("name", {}).get(lang, item_id)
    desc = item.get("desc", {}).get(lang, "")
    link = "pulo://download?id=" + urllib.parse.quote(item_id, safe="")
    body = ("<h1>%s</h1><p><img src=\"%s\" width=\"128\" height=\"128\" alt=\"\"></p><p>%s</p><p>%s</p>"
            "<p><a id=\"download\" class=\"button\" href=\"%s\">%s</a></p>"
            % (html.escape(name), html.escape(item.get("icon", "")), html.escape(desc), html.escape(t["free"]),
               html.escape(link), html.escape(t["download"])))
    return 200, page(name, body)


def puzzles_page(uploads, lang):
    t = TEXTS[lang]
    rows = []
    codes = []
    for p in uploads.list():
        code = p["code"]
        codes.append(code)
        link = "pulo://play?img=%s&caption=%s" % (code, urllib.parse.quote(p["caption"], safe=""))
        rows.append("<li id=\"p-%s\">%s <small>(%s %s, %d x %d)</small> <span class=\"state\"></span> "
                    "<a class=\"button play\" href=\"%s\">%s</a></li>"
                    % (code, html.escape(p["caption"]), html.escape(t["by"]), html.escape(p["name"]),
                       decode_code(code), decode_code(code), html.escape(link), html.escape(t["play"])))
    makes = " ".join("<a class=\"button make\" id=\"make-%d\" href=\"pulo://make?size=%d\">%d x %d</a>"
                     % (s, s, s, s) for s in SIZES)
    body = "<h1>%s</h1><ul id=\"list\">%s</ul><h2>%s</h2><p>%s</p>" % (
        html.escape(t["puzzles"]), "".join(rows) or "<li>%s</li>" % html.escape(t["none"]),
        html.escape(t["make"]), makes)
    script = """
var SOLVED = %s;
var codes = %s;
function addSolvedPuzzle(code) {
  var row = document.getElementById('p-' + code);
  if (!row || row.className.indexOf('solved') >= 0) return;
  row.className += ' solved';
  row.querySelector('.state').textContent = SOLVED;
}
window.addEventListener('load', function () {
  location.href = 'pulo://loaded?list=' + codes.join(':');
});
""" % (js_string(t["solved"]), js_string(codes))
    return 200, page(t["puzzles"], body, script)


def social_page(lang):
    title, text = SOCIAL_TEXTS[lang]
    return 200, page(title, "<h1>%s</h1><p id=\"about\">%s</p>" % (html.escape(title), html.escape(text)))


def upload_page(query, lang):
    t = TEXTS[lang]
    code = query.get("img", [""])[0]
    name = query.get("name", [""])[0][:MAX_TEXT]
    side = decode_code(code)
    cancel = "<button class=\"cancel\" id=\"cancel\" onclick=\"location.href='pulo://cancel'\">%s</button>" % (
        html.escape(t["cancel"]))
    if side is None:
        body = "<h1>%s</h1><p class=\"error\">%s</p>%s" % (
            html.escape(t["upload_title"]), html.escape(t["bad_puzzle"]), cancel)
        return 200, page(t["upload_title"], body)
    body = ("<h1>%s</h1><p><canvas id=\"preview\" width=\"%d\" height=\"%d\"></canvas></p>"
            "<p><label>%s <input id=\"caption\" maxlength=\"%d\"></label></p>"
            "<p><button id=\"upload\" onclick=\"upload()\">%s</button>%s</p><p class=\"error\" id=\"error\"></p>"
            % (html.escape(t["upload_title"]), side * 10, side * 10, html.escape(t["caption"]), MAX_TEXT,
               html.escape(t["upload"]), cancel))
    script = """
var CODE = %s, NAME = %s, FAILED = %s;
(function draw() {
  var raw = atob(CODE.replace(/-/g, '+').replace(/_/g, '/').replace(/\\./g, '='));
  var side = raw.charCodeAt(0), g = document.getElementById('preview').getContext('2d');
  for (var i = 0; i < side * side; i++) {
    if (raw.charCodeAt(2 + (i >> 3)) & (1 << (i & 7))) g.fillRect((i %% side) * 10, Math.floor(i / side) * 10, 10, 10);
  }
})();
function upload() {
  var body = new URLSearchParams({img: CODE, name: NAME, caption: document.getElementById('caption').value});
  fetch('/upload-puzzle', {method: 'POST', body: body}).then(function (r) {
    if (!r.ok) throw new Error(r.status);
    location.href = 'pulo://success';
  }).catch(function () { document.getElementById('error').textContent = FAILED; });
}
""" % (js_string(code), js_string(name), js_string(t["failed"]))
    return 200, page(t["upload_title"], body, script)


def accept_upload(uploads, form):
    """Stores a posted puzzle; the status and a short JSON answer."""
    code = form.get("img", [""])[0]
    if decode_code(code) is None:
        return 400, b'{"ok":false,"error":"bad puzzle"}'
    caption = form.get("caption", [""])[0].strip()[:MAX_TEXT]
    name = form.get("name", [""])[0].strip()[:MAX_TEXT]
    uploads.add(code, caption or code[:8], name)
    return 200, b'{"ok":true}'
