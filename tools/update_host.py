#!/usr/bin/python3
"""Update host for tests: HTTPS on an ephemeral loopback port.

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

Other paths: /file, /junk, /drop (closes at once), /hang (never answers; also
usable as the description URL), anything else 404.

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

INSTALLED = "2025-05-11-19:05:49"
NEWER = "2025-05-11-19:05:50"
OLDER = "2025-05-11-19:05:48"
JUNK = b"#not a program\n" * 64

hang_release = threading.Event()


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
    }
    bodies = {name: json.dumps(value).encode() for name, value in cases.items()}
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

    def reply(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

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
            return self.reply(self.server.file_bytes)
        if path == "/junk":
            return self.reply(JUNK)
        parts = path.strip("/").split("/")
        if len(parts) == 2 and parts[1] == "linuxversion.txt" and parts[0] in self.server.bodies:
            return self.reply(self.server.bodies[parts[0]])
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
    server.bodies = make_cases(f"https://127.0.0.1:{port}", server.file_bytes, args.version)
    server.log_path = args.log
    server.log_lock = threading.Lock()
    print(port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        hang_release.set()


if __name__ == "__main__":
    sys.exit(main())
