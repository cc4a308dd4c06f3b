#!/usr/bin/python3
"""Update host for tests and the demo: HTTPS on an ephemeral loopback port.

Serves an update description per case under /<case>/linuxversion.txt and the
files it names, so a test can point the update URL at one case at a time:

  good             newer version, "file" is /file with its SHA-256
  not_newer        the installed build's own stamp
  older            an older stamp
  not_json         a body that is not JSON
  trailing         a valid object followed by more text
  empty            an empty body
  array_root       the good object inside an array
  missing_version, missing_file, missing_hash     the member left out
  version_number, file_number, hash_number       the member as a number
  bad_stamp        a version that is not "%Y-%m-%d-%H:%M:%S"
  digest_mismatch  "hash" of other bytes
  upper_digest     the right digest in upper-case digits
  file_drop        "file" is /drop (connection closed without a reply)
  file_hang        "file" is /hang (accepts, then says nothing)
  junk             "file" is /junk, bytes that are not a program, with their digest
  far_future       the good object with the version 9999-12-31-23:59:59
  at_cap, over_cap the good object padded with blanks to exactly the
                   description's cap, and to one byte more
  file_endless, file_huge_length, file_lying_length
                   "file" is the path of the same name below
  file_trickle, file_stall
                   "file" is the path of the same name below, "hash" that of JUNK
  file_at_cap, file_over_cap
                   "file" is /at_cap or /over_cap, with its digest
  offer_once       "good" until /file has been served, "not_newer" after it
                   (the demo's offer: the copy that takes over is not
                   offered the same update again)

Other paths: /file, /junk, /drop (closes at once), /hang (never answers; also
usable as the description URL), anything else 404, and these bodies (each
also usable as the description URL):

  /endless         no Content-Length, ends only when the client goes (or
                   after ENDLESS_LIMIT bytes, so no test can run for ever)
  /huge_length     a Content-Length of HUGE_LENGTH, above both caps, and
                   that many bytes
  /lying_length    a Content-Length of 1024, but a chunked body that goes on
                   like /endless
  /trickle         JUNK in eight pieces half a second apart
  /stall           the first half of JUNK, then nothing
  /at_cap, /over_cap
                   the executable's cap in bytes, and one byte more, without
                   a Content-Length

/unsized/<case>/linuxversion.txt serves a description without a
Content-Length, the end of the body marked by the closed connection.

Every request is appended to the log file as "<path>\t<User-Agent>".
The first line on stdout is the port.

  update_host.py --cert C --key K --file F --log L [--version V]
"""

import argparse
import hashlib
import http.server
import json
import socket
import ssl
import sys
import threading
import time

INSTALLED = "2025-05-11-19:05:49"
NEWER = "2025-05-11-19:05:50"
OLDER = "2025-05-11-19:05:48"
JUNK = b"#not a program\n" * 64
FAR_FUTURE = "9999-12-31-23:59:59"

# The program's caps on what it takes from the host.
DESCRIPTION_CAP = 1 << 20
EXECUTABLE_CAP = 256 << 20
BLOCK = bytes(range(256)) * 256
ENDLESS_LIMIT = 2 * EXECUTABLE_CAP
HUGE_LENGTH = 400 << 20
STREAM_SIZES = {"/at_cap": EXECUTABLE_CAP, "/over_cap": EXECUTABLE_CAP + 1}

hang_release = threading.Event()


def stream_blocks(size):
    """BLOCK repeated, cut at `size` bytes."""
    while size > 0:
        piece = BLOCK[:size]
        yield piece
        size -= len(piece)


digest_lock = threading.Lock()
stream_digests = {}


def stream_digest(size):
    """The digest of stream_blocks(size), worked out once when first asked."""
    with digest_lock:
        if size not in stream_digests:
            h = hashlib.sha256()
            for piece in stream_blocks(size):
                h.update(piece)
            stream_digests[size] = h.hexdigest()
        return stream_digests[size]


def make_cases(base, file_bytes, version):
    digest = hashlib.sha256(file_bytes).hexdigest()
    good = {"version": version, "file": base + "/file", "hash": digest, "notes": "ignored"}

    def without(key):
        return {k: v for k, v in good.items() if k != key}

    def with_(**changes):
        d = dict(good)
        d.update(changes)
        return d

    cases = {
        "good": good,
        "not_newer": with_(version=INSTALLED),
        "older": with_(version=OLDER),
        "array_root": [good],
        "missing_version": without("version"),
        "missing_file": without("file"),
        "missing_hash": without("hash"),
        "version_number": with_(version=20250511),
        "file_number": with_(file=17),
        "hash_number": with_(hash=12345),
        "bad_stamp": with_(version="2025/05/11 19:05:50"),
        "digest_mismatch": with_(hash=hashlib.sha256(b"other bytes").hexdigest()),
        "upper_digest": with_(hash=digest.upper()),
        "file_drop": with_(file=base + "/drop"),
        "file_hang": with_(file=base + "/hang"),
        "junk": with_(file=base + "/junk", hash=hashlib.sha256(JUNK).hexdigest()),
        "far_future": with_(version=FAR_FUTURE),
    }
    for name in ("endless", "huge_length", "lying_length"):
        cases["file_" + name] = with_(file=f"{base}/{name}")
    for name in ("trickle", "stall"):
        cases["file_" + name] = with_(file=f"{base}/{name}", hash=hashlib.sha256(JUNK).hexdigest())
    bodies = {name: json.dumps(value).encode() for name, value in cases.items()}
    bodies["at_cap"] = bodies["good"].ljust(DESCRIPTION_CAP)
    bodies["over_cap"] = bodies["good"].ljust(DESCRIPTION_CAP + 1)
    bodies["not_json"] = b"this is not JSON"
    bodies["trailing"] = json.dumps(good).encode() + b" trailing"
    bodies["empty"] = b""
    return bodies


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "update-host"

    def log_message(self, fmt, *args):
        pass

    def record(self):
        agent = self.headers.get("User-Agent", "")
        with self.server.log_lock:
            with open(self.server.log_path, "a", encoding="utf-8") as log:
                log.write(f"{self.path}\t{agent}\n")

    def reply(self, body, sized=True):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if sized:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def stream(self, pieces, length=None, chunked=False, pause=0.0):
        """Sends the pieces as they come; a client that goes ends it."""
        if chunked:
            self.protocol_version = "HTTP/1.1"
        self.close_connection = True
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if length is not None:
            self.send_header("Content-Length", str(length))
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            for piece in pieces:
                if chunked:
                    piece = b"%x\r\n" % len(piece) + piece + b"\r\n"
                self.wfile.write(piece)
                self.wfile.flush()
                if pause:
                    time.sleep(pause)
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
        except (OSError, ValueError):
            pass

    def description(self, name):
        if name in ("file_at_cap", "file_over_cap"):
            path = "/" + name[len("file_"):]
            base = self.server.base
            return json.dumps({"version": self.server.version, "file": base + path,
                               "hash": stream_digest(STREAM_SIZES[path])}).encode()
        if name == "offer_once":
            name = "not_newer" if self.server.file_served.is_set() else "good"
        return self.server.bodies.get(name)

    def do_GET(self):
        self.record()
        path = self.path
        if path == "/hang":
            hang_release.wait(120)
            return
        if path == "/drop":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if path == "/file":
            self.reply(self.server.file_bytes)
            self.server.file_served.set()
            return
        if path == "/junk":
            return self.reply(JUNK)
        if path == "/endless":
            return self.stream(stream_blocks(ENDLESS_LIMIT))
        if path == "/huge_length":
            return self.stream(stream_blocks(HUGE_LENGTH), length=HUGE_LENGTH)
        if path == "/lying_length":
            return self.stream(stream_blocks(ENDLESS_LIMIT), length=1024, chunked=True)
        if path == "/trickle":
            return self.stream([JUNK[i:i + 120] for i in range(0, len(JUNK), 120)],
                               length=len(JUNK), pause=0.5)
        if path == "/stall":
            self.stream([JUNK[:len(JUNK) // 2]], length=len(JUNK))
            hang_release.wait(120)
            return
        if path in STREAM_SIZES:
            return self.stream(stream_blocks(STREAM_SIZES[path]))
        parts = path.strip("/").split("/")
        sized = True
        if len(parts) == 3 and parts[0] == "unsized":
            parts = parts[1:]
            sized = False
        if len(parts) == 2 and parts[1] == "linuxversion.txt":
            body = self.description(parts[0])
            if body is not None:
                if not sized:
                    self.close_connection = True
                return self.reply(body, sized)
        self.send_error(404)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Dropped and abandoned connections are part of the cases served.
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--version", default=NEWER)
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    # The handshake runs in the handler's thread, so one silent client cannot
    # hold up the others.
    server.socket = context.wrap_socket(
        server.socket, server_side=True, do_handshake_on_connect=False)
    port = server.server_address[1]
    with open(args.file, "rb") as f:
        server.file_bytes = f.read()
    server.base = f"https://127.0.0.1:{port}"
    server.version = args.version
    server.bodies = make_cases(server.base, server.file_bytes, args.version)
    server.log_path = args.log
    server.log_lock = threading.Lock()
    server.file_served = threading.Event()
    print(port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        hang_release.set()


if __name__ == "__main__":
    sys.exit(main())
