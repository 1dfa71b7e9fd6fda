#!/usr/bin/env python3
"""Serves the web build on this machine only, with what the page needs from its server.

    web/serve.py [--dir build/web] [--port 8080] [--host 127.0.0.1]

The game's threads share memory, which browsers allow only on a cross-origin isolated page:
every answer carries Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy. Files go
gzip-compressed to browsers that accept it (compressed when the server starts and again when
a file changes), and with no-cache so a rebuilt page is picked up on reload. --port 0 takes a free
port. The first line printed is the address to open.
"""
import argparse
import gzip
import http.server
import os
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".json": "application/json",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    gz_cache = {}
    gz_lock = threading.Lock()

    def log_message(self, fmt, *args):  # quiet: errors only
        if len(args) > 1 and str(args[1]).startswith(("4", "5")):
            super().log_message(fmt, *args)

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    @staticmethod
    def gzipped(path, stat):
        key = (path, stat.st_mtime_ns, stat.st_size)
        with Handler.gz_lock:
            body = Handler.gz_cache.get(key)
            if body is None:
                with open(path, "rb") as f:
                    body = gzip.compress(f.read(), compresslevel=6)
                Handler.gz_cache = {k: v for k, v in Handler.gz_cache.items() if k[0] != path}
                Handler.gz_cache[key] = body
        return body

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        ext = os.path.splitext(path)[1]
        if not os.path.isfile(path) or ext not in TYPES:
            return super().do_GET()
        stat = os.stat(path)
        accepts_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        if accepts_gzip:
            body = self.gzipped(path, stat)
        else:
            with open(path, "rb") as f:
                body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES[ext])
        self.send_header("Content-Length", str(len(body)))
        if accepts_gzip:
            self.send_header("Content-Encoding", "gzip")
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--dir", default="build/web")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--host", default="127.0.0.1")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.dir, "index.html")):
        sys.exit(f"serve: {a.dir}/index.html is missing: build the web preset first")
    # Compressed before the first visit, so opening the page does not wait for it.
    for name in sorted(os.listdir(a.dir)):
        path = os.path.join(a.dir, name)
        if os.path.isfile(path) and os.path.splitext(name)[1] in TYPES:
            Handler.gzipped(path, os.stat(path))
    handler = lambda *args, **kw: Handler(*args, directory=a.dir, **kw)
    server = http.server.ThreadingHTTPServer((a.host, a.port), handler)
    server.daemon_threads = True
    print(f"http://{a.host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
