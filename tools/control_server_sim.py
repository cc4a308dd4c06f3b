#!/usr/bin/python3
"""Control-server simulator: a TLS 1.2 server on loopback for tests and demos.

It requires a client certificate, records every frame the client sends and
sends the server frames it is told to. Run it with Debian's own interpreter
(/usr/bin/python3); it needs nothing beyond the standard library.

    control_server_sim.py --identity NAME=CERT,KEY [--identity ...]
                          --client-ca FILE [--port N] [--demo]

Every identity is a certificate file (PEM; a file holding two certificates
presents a two-certificate chain) and its key; the first one is presented
until an "identity" command picks another.

Output, on stdout, one JSON object per line:
    {"event": "listening", "port": P}
    {"event": "accepted", "conn": N}
    {"event": "handshake", "conn": N, "client": SUBJECT-CN}
    {"event": "frame", "conn": N, "kind": "request", "command": C,
     "length": L, "payload": HEX, "raw": HEX}
    {"event": "frame", "conn": N, "kind": "relay", "type": T, "length": L,
     "raw": HEX}
    {"event": "frame", "conn": N, "kind": "unknown", "raw": HEX}
    {"event": "alert", "conn": N, "level": L, "description": D}
       (an alert record the client sent in clear, during the handshake)
    {"event": "tls_error", "conn": N, "reason": TEXT}
    {"event": "closed", "conn": N, "by": "client" | "server"}
    {"event": "pong", "tag": TEXT}
    {"event": "error", "message": TEXT}          (a command it did not take)

Input, on stdin, one command per line; CONN is a connection number or
"last" (the newest connection):
    identity NAME            certificate for connections accepted from now on
    handshake_cut N          the next connection: after the ClientHello send
                             only N bytes of the server's first flight, then
                             close (0: close right after the ClientHello)
    send CONN HEX            send the bytes as one TLS record
    split CONN N HEX         send the bytes in records of N bytes each
    message CONN TYPE [HEX]  send an application message (route 0)
    route CONN R TYPE [HEX]  send a frame for route R (one-byte length)
    close CONN               send close_notify, then close the socket
    abort CONN               close the socket without close_notify
    ping TAG                 answered with a pong once all before it is done
    quit                     end the simulator

--demo answers the client's requests with sample frames (DEMO_REPLIES below),
for trying the program without the vendor's server.
"""

import argparse
import json
import os
import selectors
import socket
import ssl
import sys


def emit(event, **fields):
    fields = {"event": event, **fields}
    sys.stdout.write(json.dumps(fields) + "\n")
    sys.stdout.flush()


def padded(length):
    return 0 if length == 0 else ((length - 1) | 15) + 1


def app_frame(msg_type, payload=b""):
    """A route-0 server frame: route, type, 16-bit length, padded payload."""
    n = len(payload)
    return bytes([0, msg_type, n >> 8, n & 0xFF]) + payload + bytes(padded(n) - n)


def route_frame(route, frame_type, payload=b""):
    """A frame for any other route: route, type, one-byte length, payload."""
    n = len(payload)
    return bytes([route, frame_type, n]) + payload + bytes(padded(n) - n)


class ClientStream:
    """Cuts the client's plaintext into request frames (route 1) and relay
    frames (route 0)."""

    def __init__(self):
        self.buffer = b""

    def feed(self, data):
        self.buffer += data
        frames = []
        while self.buffer:
            route = self.buffer[0]
            if route == 1:
                if len(self.buffer) < 4:
                    break
                length = self.buffer[2] << 8 | self.buffer[3]
                size = 4 + padded(length)
                if len(self.buffer) < size:
                    break
                raw = self.buffer[:size]
                frames.append({"kind": "request", "command": raw[1], "length": length,
                               "payload": raw[4:4 + length].hex(), "raw": raw.hex()})
            elif route == 0:
                if len(self.buffer) < 3:
                    break
                length = self.buffer[2]
                size = 3 + min(padded(length), 64)
                if len(self.buffer) < size:
                    break
                raw = self.buffer[:size]
                frames.append({"kind": "relay", "type": raw[1], "length": length,
                               "raw": raw.hex()})
            else:
                size = len(self.buffer)
                raw = self.buffer
                frames.append({"kind": "unknown", "raw": raw.hex()})
            self.buffer = self.buffer[size:]
        return frames


class Connection:
    def __init__(self, server, number, sock, context, cut):
        self.server = server
        self.number = number
        self.sock = sock
        self.incoming = ssl.MemoryBIO()
        self.outgoing = ssl.MemoryBIO()
        self.tls = context.wrap_bio(self.incoming, self.outgoing, server_side=True)
        self.handshaken = False
        self.cut = cut              # bytes of the first flight to send, or None
        self.sniffing = b""         # raw client records seen during the handshake
        self.client_encrypting = False
        self.stream = ClientStream()
        self.open = True
        self.dongle_serial = ""     # demo: the serial number the client sent

    def fileno(self):
        return self.sock.fileno()

    def flush(self, limit=None):
        data = self.outgoing.read()
        if limit is not None:
            data = data[:limit]
        if data:
            try:
                self.sock.sendall(data)
            except OSError:
                self.finish("client")

    def sniff_alerts(self, data):
        """Reports alert records that the client sends before it encrypts."""
        if self.client_encrypting:
            return
        self.sniffing += data
        while len(self.sniffing) >= 5:
            content_type = self.sniffing[0]
            length = self.sniffing[3] << 8 | self.sniffing[4]
            if len(self.sniffing) < 5 + length:
                break
            body = self.sniffing[5:5 + length]
            self.sniffing = self.sniffing[5 + length:]
            if content_type == 20:
                self.client_encrypting = True
                return
            if content_type == 21 and length == 2:
                emit("alert", conn=self.number, level=body[0], description=body[1])

    def readable(self):
        try:
            data = self.sock.recv(65536)
        except OSError:
            data = b""
        if not data:
            self.finish("client")
            return
        self.sniff_alerts(data)
        self.incoming.write(data)
        if not self.handshaken:
            self.step_handshake()
        if self.handshaken and self.open:
            self.read_plaintext()

    def step_handshake(self):
        try:
            self.tls.do_handshake()
        except ssl.SSLWantReadError:
            if self.cut is not None and self.outgoing.pending:
                # The ClientHello is in: the first flight waits in the BIO.
                self.flush(self.cut)
                self.finish("server")
                return
            self.flush()
            return
        except (ssl.SSLError, OSError) as error:
            emit("tls_error", conn=self.number, reason=str(error))
            self.flush()
            self.finish("server")
            return
        self.flush()
        self.handshaken = True
        peer = self.tls.getpeercert() or {}
        client = ""
        for rdn in peer.get("subject", ()):
            for key, value in rdn:
                if key == "commonName":
                    client = value
        emit("handshake", conn=self.number, client=client)
        self.server.on_handshake(self)

    def read_plaintext(self):
        while self.open:
            try:
                data = self.tls.read(65536)
            except ssl.SSLWantReadError:
                break
            except ssl.SSLZeroReturnError:
                self.flush()
                self.finish("client")
                return
            except (ssl.SSLError, OSError) as error:
                emit("tls_error", conn=self.number, reason=str(error))
                self.finish("server")
                return
            if not data:
                break
            for frame in self.stream.feed(data):
                emit("frame", conn=self.number, **frame)
                self.server.on_frame(self, frame)
        self.flush()

    def send(self, data, record_size=None):
        if not self.open or not self.handshaken:
            emit("error", message="connection %d cannot send" % self.number)
            return
        step = record_size or max(len(data), 1)
        for i in range(0, len(data), step):
            try:
                self.tls.write(data[i:i + step])
            except (ssl.SSLError, OSError) as error:
                emit("tls_error", conn=self.number, reason=str(error))
                self.finish("server")
                return
            self.flush()
            if not self.open:
                return

    def close(self, notify):
        if not self.open:
            return
        if notify and self.handshaken:
            try:
                self.tls.unwrap()
            except (ssl.SSLError, OSError):
                pass
            self.flush()
        self.finish("server")

    def finish(self, by):
        if not self.open:
            return
        self.open = False
        self.server.forget(self)
        try:
            self.sock.close()
        except OSError:
            pass
        emit("closed", conn=self.number, by=by)


def make_context(cert, key, client_ca):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.maximum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert, key)
    context.verify_mode = ssl.CERT_REQUIRED
    context.load_verify_locations(cafile=client_ca)
    return context


# Demo mode: what the simulator answers to each request, by command byte.
def demo_json(msg_type, value, prefix=b""):
    return [app_frame(msg_type, prefix + json.dumps(value).encode())]


DEMO_STATUS_BUSY_ON = app_frame(4, b"\x01")
DEMO_STATUS_BUSY_OFF = app_frame(4, b"\x00")


def demo_table(command, payload, title, sections):
    """A table message: sections of (name, value, unit) rows. A refresh
    request (the window id, 4 bytes little-endian) is answered with a table
    naming that window."""
    table = {"t": title, "c": command,
             "i": int.from_bytes(payload[:4], "little", signed=True) if len(payload) >= 4 else 0,
             "d": {name: [dict({"n": n, "v": v}, **({"u": u} if u else {}))
                          for n, v, u in rows]
                   for name, rows in sections.items()}}
    return demo_json(3, table)


def demo_run_data():
    """Run data that changes from one refresh to the next."""
    import time
    t = time.time()
    wave = (t % 60) / 60
    return {
        "PV 1": [("Voltage", 34.0 + 2 * wave, "V"), ("Current", 8.1 + wave, "A"),
                 ("Power", 275.4 + 60 * wave, "W")],
        "PV 2": [("Voltage", 33.1 + 2 * wave, "V"), ("Current", 7.9 + wave, "A"),
                 ("Power", 261.5 + 58 * wave, "W")],
        "Grid": [("Voltage", 231.2, "V"), ("Frequency", 49.98, "Hz"),
                 ("Power", 512.0 + 110 * wave, "W"), ("Energy today", 2.3 + wave, "kWh")],
        "Inverter": [("Temperature", 41.5, "\u00b0C"), ("Running", True, None),
                     ("Read at", time.strftime("%H:%M:%S"), None)],
    }

DEMO_ACCEPTED = app_frame(2, b"\x00\x00\x00\x00")


def demo_accepted(conn, payload):
    return [DEMO_ACCEPTED]


def demo_choice(command, text, warning, options):
    """A selection dialog whose answer comes back with `command` and the id
    of the chosen option."""
    return demo_json(5, {"d": text, "w": warning,
                         "a": [{"i": i + 1, "d": d} for i, d in enumerate(options)]},
                     prefix=bytes([command]))


def demo_serial(conn, payload):
    """Request 252 with the dongle's serial number ends the identification:
    show every control and the ids of the inverters known to this dongle.
    Without payload it asks for a dongle update."""
    if not payload:
        return [DEMO_ACCEPTED]
    conn.dongle_serial = payload.decode("ascii", "replace")
    # The known ids come first: once the page shows, its drop-down has them.
    return [app_frame(11, bytes.fromhex("280000000001" "200000000002")),
            app_frame(0, b"\x1f")]


# Each entry takes the connection and the request's payload and returns the
# frames to send. A selection dialog's or a form's answer comes back with the
# command byte that the dialog names, here the same as the one that asked.
DEMO_REPLIES = {
    252: demo_serial,
    1: demo_accepted,
    2: demo_accepted,
    3: lambda conn, payload: [app_frame(2, b"\x00\x02\x00\x00")],
    # "Grid profile download": the profile read from the inverter, as a
    # table.
    4: lambda conn, payload: demo_table(4, payload, "Grid profile", {
        "Profile": [("Name", "EN 50549-1", None), ("Version", "1.3", None),
                    ("Country", "Generic", None)],
        "Voltage protection": [("Overvoltage stage 1", 253.0, "V"),
                               ("Overvoltage stage 2", 264.5, "V"),
                               ("Undervoltage stage 1", 195.5, "V"),
                               ("Trip time", 0.1, "s")],
        "Frequency protection": [("Overfrequency", 51.5, "Hz"),
                                 ("Underfrequency", 47.5, "Hz")],
        "Reconnection": [("Delay", 60.0, "s"), ("Power ramp", 10.0, "%/min")],
    }),
    # Tables: the request without payload opens a window; its "Refresh"
    # sends the same command with the window id, and the answer names that
    # window so it is updated in place.
    6: lambda conn, payload: [DEMO_STATUS_BUSY_ON] + demo_table(6, payload, "System configuration", {
        "Grid": [("Nominal voltage", 230.0, "V"), ("Nominal frequency", 50.0, "Hz"),
                 ("Grid profile", "EN 50549-1", None), ("Reconnect delay", "60 s", None)],
        "Limits": [("Active power limit", 100.0, "%"), ("Reactive power limit", 0.0, "%"),
                   ("Export limit", True, None)],
        "Protection": [("Overvoltage trip", 253.0, "V"), ("Undervoltage trip", 195.5, "V"),
                       ("Overfrequency trip", 51.5, "Hz"), ("Underfrequency trip", 47.5, "Hz")],
    }) + [DEMO_STATUS_BUSY_OFF],
    # "Read alarm data": a long list, so the window scrolls.
    8: lambda conn, payload: demo_json(6, [
        {"s": "2025-05-%02d %02d:%02d" % (1 + i % 28, (7 + i) % 24, (i * 13) % 56),
         "e": "2025-05-%02d %02d:%02d" % (1 + i % 28, (7 + i) % 24, (i * 13) % 56 + 1 + i % 3),
         "m": ["Grid overvoltage", "Isolation fault", "Grid frequency out of range",
               "Temperature high, power reduced", "PV input overcurrent",
               "Communication with the inverter lost"][i % 6]}
        for i in range(60)]),
    # "Firmware update": a choice of firmware, confirmed first.
    9: lambda conn, payload: [DEMO_ACCEPTED] if payload else demo_choice(
        9, "Choose the firmware to install on the inverter.",
        "Install this firmware now? The inverter stops feeding in while it updates.",
        ["2.15.0 (newest)", "2.14.3 (installed)"]),
    # "Change power limit": a choice, answered with command 16.
    10: lambda conn, payload: demo_json(5, {
        "d": "Choose the inverter's power limit.",
        "w": "Change the power limit now? The inverter restarts its power stage.",
        "a": [{"i": 1, "d": "300 W"}, {"i": 2, "d": "600 W"}, {"i": 3, "d": "800 W"},
              {"i": 4, "d": "1000 W"}]}, prefix=b"\x10"),
    # "Grid profile upload": a choice of profile to write to the inverter.
    11: lambda conn, payload: [DEMO_ACCEPTED] if payload else demo_choice(
        11, "Choose the grid profile to write to the inverter.",
        "Write this grid profile now? The inverter reconnects to the grid with it.",
        ["EN 50549-1", "VDE-AR-N 4105", "G98", "CEI 0-21"]),
    12: lambda conn, payload: demo_table(12, payload, "Firmware info", {
        "Inverter": [("Main firmware", "2.14.3", None), ("Boot loader", "1.02", None),
                     ("Hardware revision", "H4", None)],
        "Dongle": [("Firmware", "0.9.12", None), ("Boot loader", "0.3", None)],
    }),
    # Both "Set" buttons: the percentage times ten.
    13: demo_accepted,
    14: lambda conn, payload: demo_table(14, payload, "Run data", demo_run_data()),
    # "Set energy": a form; its answers come back with the same command.
    15: lambda conn, payload: [DEMO_ACCEPTED] if payload else demo_json(8, {
        "c": 15, "q": [{"q": "Energy produced so far, in kWh (for example 1234.5).", "n": True},
                       {"q": "A note for the energy log (up to 255 characters).", "n": False}]}),
    16: demo_accepted,
    17: demo_accepted,
    18: lambda conn, payload: demo_table(18, payload, "Device info", {
        "Inverter": [("Model", "ZW-800", None), ("Serial number", "116012345678", None),
                     ("Rated power", 800.0, "W"), ("Phases", "1", None)],
        "Dongle": [("Serial number", conn.dongle_serial, None), ("Signal", 78.0, "%")],
    }),
    # "Search" opens the selector and reports a few inverters; the stop that
    # the selector's "OK" and "Cancel" send gets no answer.
    247: lambda conn, payload: [app_frame(12, b""),
                                app_frame(12, bytes.fromhex("280000000001") + b" Roof"),
                                app_frame(12, bytes.fromhex("200000000002") + b" Garage"),
                                app_frame(12, bytes.fromhex("116012345678") + b" Shed")]
    if payload[:1] == b"\x01" else [],
    # "Update dongle BL" and "Update dongle" (above) are taken on.
    250: demo_accepted,
    255: demo_accepted,
}


class Server:
    def __init__(self, identities, client_ca, port, demo):
        self.contexts = {name: make_context(cert, key, client_ca)
                         for name, (cert, key) in identities.items()}
        self.identity = next(iter(identities))
        self.demo = demo
        self.next_cut = None
        self.connections = {}
        self.count = 0
        self.selector = selectors.DefaultSelector()
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(16)
        self.selector.register(self.listener, selectors.EVENT_READ, "listen")
        try:
            self.selector.register(sys.stdin, selectors.EVENT_READ, "stdin")
        except (OSError, ValueError):
            # stdin is a file or /dev/null (a demo run in the background):
            # nothing drives the simulator but the client.
            pass
        self.command_buffer = b""
        self.running = True
        emit("listening", port=self.listener.getsockname()[1])

    def forget(self, conn):
        if self.connections.pop(conn.number, None) is not None:
            try:
                self.selector.unregister(conn.sock)
            except (KeyError, ValueError):
                pass

    def accept(self):
        sock, _ = self.listener.accept()
        # Every frame leaves at once: without this, the second frame of a
        # reply waits for the client's delayed acknowledgement (about 40 ms).
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.count += 1
        conn = Connection(self, self.count, sock, self.contexts[self.identity], self.next_cut)
        self.next_cut = None
        self.connections[conn.number] = conn
        self.selector.register(sock, selectors.EVENT_READ, conn)
        emit("accepted", conn=conn.number)

    def on_handshake(self, conn):
        pass

    def on_frame(self, conn, frame):
        if not self.demo or frame["kind"] != "request":
            return
        reply = DEMO_REPLIES.get(frame["command"])
        if reply:
            for data in reply(conn, bytes.fromhex(frame["payload"])):
                conn.send(data)

    def connection(self, name):
        if name == "last":
            return self.connections.get(self.count)
        return self.connections.get(int(name))

    def command(self, line):
        words = line.split()
        if not words:
            return
        verb, args = words[0], words[1:]
        try:
            if verb == "identity":
                if args[0] not in self.contexts:
                    raise ValueError("no identity " + args[0])
                self.identity = args[0]
            elif verb == "handshake_cut":
                self.next_cut = int(args[0])
            elif verb == "ping":
                emit("pong", tag=args[0] if args else "")
            elif verb == "quit":
                self.running = False
            else:
                conn = self.connection(args[0])
                if conn is None:
                    raise ValueError("no connection " + args[0])
                if verb == "send":
                    conn.send(bytes.fromhex("".join(args[1:])))
                elif verb == "split":
                    conn.send(bytes.fromhex("".join(args[2:])), int(args[1]))
                elif verb == "message":
                    conn.send(app_frame(int(args[1]), bytes.fromhex("".join(args[2:]))))
                elif verb == "route":
                    conn.send(route_frame(int(args[1]), int(args[2]),
                                          bytes.fromhex("".join(args[3:]))))
                elif verb == "close":
                    conn.close(True)
                elif verb == "abort":
                    conn.close(False)
                else:
                    raise ValueError("unknown command " + verb)
        except (IndexError, ValueError) as error:
            emit("error", message="%s: %s" % (line, error))

    def read_commands(self):
        data = os.read(sys.stdin.fileno(), 65536)
        if not data:
            # The test that drives us is gone; a demo goes on alone.
            self.selector.unregister(sys.stdin)
            self.running = self.demo
            return
        self.command_buffer += data
        while b"\n" in self.command_buffer:
            line, self.command_buffer = self.command_buffer.split(b"\n", 1)
            self.command(line.decode())

    def run(self):
        while self.running:
            for key, _ in self.selector.select():
                if key.data == "listen":
                    self.accept()
                elif key.data == "stdin":
                    self.read_commands()
                elif key.data.open:
                    key.data.readable()
        for conn in list(self.connections.values()):
            conn.close(False)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--identity", action="append", required=True,
                        help="NAME=CERT,KEY")
    parser.add_argument("--client-ca", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--demo", action="store_true")
    options = parser.parse_args()
    identities = {}
    for item in options.identity:
        name, files = item.split("=", 1)
        cert, key = files.split(",", 1)
        identities[name] = (cert, key)
    server = Server(identities, options.client_ca, options.port, options.demo)
    try:
        server.run()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
