#!/usr/bin/env python3
"""Loopback HTTP server for the download tests.

Serves the files under --root with Last-Modified (the file's time) and answers 304 to an
If-Modified-Since that is not older than the file. In served ".json" files "{{BASE}}" becomes the
server's own base address ("http://127.0.0.1:<port>"), so fixtures can link to it. Faults are scripted per path, either in the URL
("/fault/<kind>/<anything>", so the last segment still names the file) or at run time through
"/_control/fault?path=<path>&kind=<kind>" ("kind=" clears it). Kinds:

  404       404 with an HTML body         500       500 with a text body
  cut       Content-Length N, N/2 bytes sent, connection closed
  reset     connection reset (RST) before any answer
  stall     nothing sent for 15 s (past the client's 10 s time-out)
  empty     200 with an empty body        redirect  302 to the same path without the fault
  hugelen   Content-Length 99999999999999 with a few bytes, then closed
  nolastmod 200 with the file, no Last-Modified
  delay-N   the file after N milliseconds
  304       304 Not Modified whatever the request asked
  trickle-N TRICKLE_BODY, one byte at a time spread over N milliseconds (slow but steady)
  stallmid  Content-Length 4096, 2048 bytes, then nothing for 15 s
  endless   200 without Content-Length, "x" as fast as the client takes it (stops only after
            ENDLESS_BYTES, past any size a client should accept, so a broken one cannot fill the disk)
  nolength  200 with the file, no Content-Length (the end of the body is the connection's)

"/_control/requests" lists every other request seen so far as JSON (method, path, headers, body);
"/echo" answers a POST with the request body and its Content-Type.

"/_control/attach?pid=<n>" answers STAND_IN_HELLO and keeps the server up while process n lives: a
second `make run` uses the stand-in the first one started, which then stays until both are gone.

It also stands in for the maker's web site (see maker_site.py): the catalogue's item pages
("/pulo/items/<id>.html", from the served "pulo/items.json"), the user-puzzles page ("/puzzles") and
the upload page ("/upload-puzzle", GET and POST) and the product's social page ("/social"). Uploads are kept in memory, and in --store when
given. `make run` starts it on the site tree the build makes (--root <build>/site).

On start it prints "PORT <n>" on stdout, once the socket listens. A --port that is taken is said on
stderr, with the exit status 3.
"""

import argparse
import email.utils
import json
import mimetypes
import os
import socket
import struct
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import maker_site

STALL_SECONDS = 15
TRICKLE_BODY = b"slow but steady body"
ENDLESS_BYTES = 512 << 20
STAND_IN_HELLO = b"pulo site stand-in"
PORT_TAKEN = 3


class State:
    def __init__(self, root, store=None):
        self.root = os.path.realpath(root)
        self.uploads = maker_site.Uploads(store)
        self.lock = threading.Lock()
        self.faults = {}
        self.requests = []
        self.users = set()  # pids of the other apps using this server


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "PuloTestServer/1"

    def log_message(self, fmt, *args):  # quiet: the tests read /_control/requests instead
        pass

    @property
    def state(self):
        return self.server.state

    def record(self, body=b""):
        entry = {
            "method": self.command,
            "path": self.path,
            "headers": {k: v for k, v in self.headers.items()},
            "body": body.decode("latin-1"),
        }
        with self.state.lock:
            self.state.requests.append(entry)

    def send_plain(self, status, body, content_type="text/plain", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    # --- control -----------------------------------------------------------------------------

    def control(self, parsed):
        query = urllib.parse.parse_qs(parsed.query, keep_blank_values=True)
        if parsed.path == "/_control/fault":
            path = query.get("path", [""])[0]
            kind = query.get("kind", [""])[0]
            with self.state.lock:
                if kind:
                    self.state.faults[path] = kind
                else:
                    self.state.faults.pop(path, None)
            self.send_plain(200, b"ok")
        elif parsed.path == "/_control/attach":
            try:
                pid = int(query.get("pid", [""])[0])
            except ValueError:
                self.send_plain(400, b"pid?")
                return
            with self.state.lock:
                self.state.users.add(pid)
            self.send_plain(200, STAND_IN_HELLO)
        elif parsed.path == "/_control/requests":
            with self.state.lock:
                body = json.dumps(self.state.requests).encode()
            self.send_plain(200, body, "application/json")
        else:
            self.send_plain(404, b"no such control")

    # --- the maker's pages ---------------------------------------------------------------------

    def base(self):
        host, port = self.server.server_address[:2]
        return "http://%s:%d" % (host, port)

    def site_page(self, parsed):
        """Answers a page of the maker's site; False when the path is none of them."""
        path = parsed.path
        query = urllib.parse.parse_qs(parsed.query, keep_blank_values=True)
        lang = maker_site.lang_of(query)
        if path == "/puzzles":
            status, body = maker_site.puzzles_page(self.state.uploads, lang)
        elif path == "/upload-puzzle":
            status, body = maker_site.upload_page(query, lang)
        elif path == "/social":
            status, body = maker_site.social_page(lang)
        elif path.startswith("/pulo/items/") and path.endswith(".html") and self.local_file(path) is None:
            item_id = urllib.parse.unquote(path[len("/pulo/items/"):-len(".html")])
            items = self.local_file("/pulo/items.json")
            text = ""
            if items:
                with open(items, "rb") as f:
                    text = f.read().decode("utf-8", "replace").replace("{{BASE}}", self.base())
            status, body = maker_site.item_page(text, item_id, lang)
        else:
            return False
        self.send_plain(status, body, "text/html; charset=utf-8", {"Cache-Control": "no-store"})
        return True

    # --- files -------------------------------------------------------------------------------

    def local_file(self, path):
        rel = urllib.parse.unquote(path).lstrip("/")
        full = os.path.realpath(os.path.join(self.state.root, rel))
        if not full.startswith(self.state.root + os.sep) or not os.path.isfile(full):
            return None
        return full

    def serve_file(self, path, last_modified=True):
        full = self.local_file(path)
        if full is None:
            self.send_plain(404, b"<html><body><h1>404 Not Found</h1></body></html>", "text/html")
            return
        mtime = int(os.stat(full).st_mtime)
        ims = self.headers.get("If-Modified-Since")
        if ims and last_modified:
            try:
                since = email.utils.parsedate_to_datetime(ims).timestamp()
            except (TypeError, ValueError):
                since = None
            if since is not None and mtime <= since:
                self.send_response(304)
                self.send_header("Last-Modified", email.utils.formatdate(mtime, usegmt=True))
                self.end_headers()
                return
        with open(full, "rb") as f:
            data = f.read()
        if full.endswith(".json"):
            host, port = self.server.server_address[:2]
            data = data.replace(b"{{BASE}}", ("http://%s:%d" % (host, port)).encode())
        extra = {}
        if last_modified:
            extra["Last-Modified"] = email.utils.formatdate(mtime, usegmt=True)
        ctype = mimetypes.guess_type(full)[0] or "application/octet-stream"
        if ctype.startswith("text/"):
            ctype += "; charset=utf-8"
        self.send_plain(200, data, ctype, extra)

    def fault(self, kind, clean_path):
        if kind == "404":
            self.send_plain(404, b"<html><body><h1>404 Not Found</h1></body></html>", "text/html")
        elif kind == "500":
            self.send_plain(500, b"internal error")
        elif kind == "cut":
            self.send_response(200)
            self.send_header("Content-Length", "4096")
            self.send_header("Last-Modified", email.utils.formatdate(1000000000, usegmt=True))
            self.end_headers()
            self.wfile.write(b"x" * 2048)
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif kind == "reset":
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close_connection = True
            self.connection.close()
        elif kind == "stall":
            time.sleep(STALL_SECONDS)
            self.close_connection = True
        elif kind == "empty":
            self.send_plain(200, b"", extra={
                "Last-Modified": email.utils.formatdate(1000000000, usegmt=True)})
        elif kind == "redirect":
            self.send_response(302)
            self.send_header("Location", clean_path)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif kind == "hugelen":
            self.send_response(200)
            self.send_header("Content-Length", "99999999999999")
            self.end_headers()
            self.wfile.write(b"partial")
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif kind == "nolastmod":
            self.serve_file(clean_path, last_modified=False)
        elif kind == "304":
            self.send_response(304)
            self.send_header("Last-Modified", email.utils.formatdate(1000000000, usegmt=True))
            self.end_headers()
        elif kind.startswith("trickle-"):
            pause = int(kind[len("trickle-"):]) / 1000.0 / len(TRICKLE_BODY)
            self.send_response(200)
            self.send_header("Content-Length", str(len(TRICKLE_BODY)))
            self.send_header("Last-Modified", email.utils.formatdate(1000000000, usegmt=True))
            self.end_headers()
            for i in range(len(TRICKLE_BODY)):
                self.wfile.write(TRICKLE_BODY[i:i + 1])
                self.wfile.flush()
                time.sleep(pause)
        elif kind == "stallmid":
            self.send_response(200)
            self.send_header("Content-Length", "4096")
            self.end_headers()
            self.wfile.write(b"x" * 2048)
            self.wfile.flush()
            time.sleep(STALL_SECONDS)
            self.close_connection = True
        elif kind == "endless":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            chunk = b"x" * 65536
            sent = 0
            try:
                while sent < ENDLESS_BYTES:
                    self.wfile.write(chunk)
                    sent += len(chunk)
            except OSError:
                pass  # the client gave up, as it should
            self.close_connection = True
        elif kind == "nolength":
            full = self.local_file(clean_path)
            data = b""
            if full:
                with open(full, "rb") as f:
                    data = f.read()
            self.send_response(200 if full else 404)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data)
            self.close_connection = True
        elif kind.startswith("delay-"):
            time.sleep(int(kind[len("delay-"):]) / 1000.0)
            self.serve_file(clean_path)
        else:
            self.send_plain(400, b"unknown fault")

    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        if parsed.path.startswith("/_control/"):
            self.control(parsed)
            return
        self.record()
        path = parsed.path
        with self.state.lock:
            kind = self.state.faults.get(path)
        clean = path
        if kind is None and path.startswith("/fault/"):
            parts = path.split("/", 3)
            if len(parts) == 4:
                kind = parts[2]
                clean = "/" + parts[3]
        if kind is not None:
            self.fault(kind, clean)
        elif not self.site_page(parsed):
            self.serve_file(path)

    def do_POST(self):
        try:
            length = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            length = 0
        body = self.rfile.read(length) if length > 0 else b""
        self.record(body)
        path = urllib.parse.urlsplit(self.path).path
        with self.state.lock:
            kind = self.state.faults.get(path)
        if kind is None and path.startswith("/fault/"):
            kind = path.split("/")[2]
        if kind is not None:
            self.fault(kind, path)
        elif path == "/echo":
            ctype = self.headers.get("Content-Type", "")
            self.send_plain(200, body, extra={"X-Request-Content-Type": ctype})
        elif path == "/upload-puzzle":
            form = urllib.parse.parse_qs(body.decode("utf-8", "replace"), keep_blank_values=True)
            status, answer = maker_site.accept_upload(self.state.uploads, form)
            self.send_plain(status, answer, "application/json")
        else:
            self.send_plain(404, b"<html><body>no such page</body></html>", "text/html")


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # faults close connections on purpose; a broken pipe is expected


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--store", help="file that keeps the uploaded puzzles")
    args = parser.parse_args()

    try:
        server = Server(("127.0.0.1", args.port), Handler)
    except OSError as e:
        print("server.py: cannot listen on 127.0.0.1:%d (%s)" % (args.port, e.strerror), file=sys.stderr)
        sys.exit(PORT_TAKEN)
    server.state = State(args.root, args.store)
    # A test process that dies without stopping us must not leave us behind; nor may an app that
    # attached still be using us.
    parent = os.getppid()

    def alive(pid):
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return False
        except PermissionError:
            pass
        return True

    def watch_parent():
        while True:
            time.sleep(0.5)
            if os.getppid() == parent:
                continue
            with server.state.lock:
                server.state.users = {pid for pid in server.state.users if alive(pid)}
                if not server.state.users:
                    os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass
    server.server_close()
    sys.exit(0)


if __name__ == "__main__":
    main()
