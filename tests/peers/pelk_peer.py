#!/usr/bin/python3
"""A relay peer that speaks the relay protocol (maker/pelk/pelk_protocol.txt),
well or badly, against a relay server on 127.0.0.1: TLS first, then the
frames.

Usage: pelk_peer.py PORT MODE [--user U] [--password P] [--count N] [--key K]
                              [--source ADDRESS] [--path P] [--parallel N]
                              [--vary 0|1] [--names HEX,...] [--rate R]
                              [--addresses N] [--hold SECONDS]

--source makes the peer's connections come from another loopback address
(127.0.0.2 ...), as peers of another machine would.

Modes (each prints result lines on stdout; "DONE" last):
  login         log in, print "STATUS <s>" and "TOOK <seconds from the
                connection to the answer>", ask for the device list, print
                "LIST <count>" when it comes, then wait for stdin to close
  oversize      log in, send a frame header that announces 4 MiB + 1 bytes
  prelogin-big  send a frame header of 2000 bytes before logging in
  unknown       log in, send a frame of an unknown type, then ask for the
                device list (the server must go on serving)
  truncated     log in, send a video request 10 bytes short of its record
  silent        connect and send nothing (the login never completes)
  plain         speak the frames without TLS: a HELLO in clear
  flood         open and drop N connections (every second one half a hello)
  noread        log in with a tiny receive buffer, ask for live video of the
                key, then read nothing until killed (pings still go out)
  video         log in, ask for live video of the key, count the frames that
                arrive ("FRAMES <n>" every 20), print the device states the
                server reports ("STATE <key> <channel> <state>"), until killed
  slowloris     keep N connections that make their TLS handshake and then
                send a HELLO one byte every 0.4 s, opening a new one for each
                the server drops; "OPEN <n>" once all N are open, "BUSY <n>"
                for each refusal with status 5, until killed
  idle          open N TCP connections at once and keep them without a word,
                opening a new one for each the server drops; "OPEN <n>" when
                all are connected, until killed
  guess         N logins with wrong passwords, up to --parallel at a time;
                "ANSWER <i> <status> <seconds since the start>" for each;
                with --vary 1 each under a name of its own (user + index)
  names         log in with the right password under each name of --names
                (comma-separated hexadecimal bytes of whole names); "NAME <hex>
                <status>" for each
  churn         --rate new connections a second, in turn from --addresses
                source addresses from --source on (127.0.2.1 ...), each
                sending half a TLS hello and closed after --hold seconds;
                "CHURNING" once the first round is out, until killed
  held          a connection from each of --addresses source addresses from
                --source on (127.0.4.2 ...), each sending a whole TLS client
                hello and then nothing, a new one the moment the server
                closes one; "HELD <n>" once all are open, until killed
  hellos        --rate connections a second from --source, each sending a
                whole TLS client hello (the server's handshake work) and
                closed after --hold seconds; "SENT <n>" each second, until
                killed
  forge-path    log in and ask for a replay and a download of --path (a
                path with line breaks that no record tree holds)
Once logged in, the peer sends a PING every half second, as a live peer does
(from the thread that reads, if it reads: a TLS socket is not used by two
threads at once).
Each closed connection prints "CLOSED"; the peer dies with its parent.
"""
import ctypes
import hashlib
import hmac
import os
import select
import signal
import socket
import ssl
import struct
import sys
import threading
import time

MAGIC = b"PELK"
HELLO, CHALLENGE, PROOF, WELCOME, PING = 1, 2, 3, 4, 5
DEVICE_LIST_REQ, VIDEO_REQ, REPLAY_START_REQ, DOWNLOAD_START_REQ = 0x100, 0x101, 0x105, 0x109
DEVICE_LIST, VIDEO_ANSWER, VIDEO_FRAME = 0x200, 0x201, 0x202
DEVICE_STATE = 0x20F
WRONG_PASSWORD = "00000000000000000000000000000000"

output_lock = threading.Lock()


def die_with_parent():
    try:
        ctypes.CDLL("libc.so.6").prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except OSError:
        pass


def say(*words):
    with output_lock:
        print(" ".join(str(w) for w in words), flush=True)


def frame(kind, payload=b""):
    return MAGIC + struct.pack("<HHI", 1, kind, len(payload)) + payload


def read_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


def read_frame(sock):
    header = read_exactly(sock, 12)
    if header[:4] != MAGIC:
        raise ConnectionError("bad magic")
    _, kind, length = struct.unpack("<HHI", header[4:])
    return kind, read_exactly(sock, length)


def tls_context():
    # Servers present self-signed certificates: this peer checks none.
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    return context


def connect_raw(port, source=None, rcvbuf=None):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if rcvbuf:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    if source:
        sock.bind((source, 0))
    sock.connect(("127.0.0.1", port))
    return sock


def connect(port, source=None, rcvbuf=None):
    return tls_context().wrap_socket(connect_raw(port, source, rcvbuf))


def hello(user):
    client_nonce = os.urandom(16)
    name = user.encode("latin-1")
    return client_nonce, frame(HELLO, client_nonce + struct.pack("<I", len(name)) + name)


def login(sock, user, password, quiet=False):
    """The login's status; a server with too many logins answers 5 at once."""
    client_nonce, first = hello(user)
    sock.sendall(first)
    kind, payload = read_frame(sock)
    if kind == CHALLENGE:
        name = user.encode("latin-1")
        message = b"PELK-LOGIN-1" + payload + client_nonce + name
        proof = hmac.new(password.upper().encode("latin-1"), message, hashlib.sha256).digest()
        sock.sendall(frame(PROOF, proof))
        kind, payload = read_frame(sock)
    if kind != WELCOME:
        raise ConnectionError("no welcome")
    status, _handle = struct.unpack("<II", payload)
    if not quiet:
        say("STATUS", status)
    return status


def video_request(key, stream=1, channel=0):
    return key.encode("latin-1").ljust(40, b"\0")[:40] + struct.pack("<III", stream, channel, 0)


def file_request(key, path):
    return (key.encode("latin-1").ljust(40, b"\0")[:40] + struct.pack("<II", 1, 0) +
            path.encode("latin-1").ljust(260, b"\0")[:260] + struct.pack("<II", 1, 0))


class Sender:
    """Writes frames, and keeps the line alive with a PING every half second
    (as a live peer does) while the peer reads nothing itself: a TLS socket
    takes no write from one thread while another reads it (stop first)."""

    def __init__(self, sock):
        self.sock = sock
        self.lock = threading.Lock()
        self.pinging = True
        threading.Thread(target=self._ping, daemon=True).start()

    def send(self, data):
        with self.lock:
            self.sock.sendall(data)

    def stop(self):
        with self.lock:
            self.pinging = False

    def _ping(self):
        while True:
            time.sleep(0.5)
            try:
                with self.lock:
                    if not self.pinging:
                        return
                    self.sock.sendall(frame(PING))
            except (OSError, ValueError):
                return


class Reader:
    """Frames of a socket read on one thread, which also sends the PINGs: next
    waits at most `seconds` for a whole frame (None when none came)."""

    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""
        self.last_ping = time.monotonic()

    def next(self, seconds):
        if time.monotonic() - self.last_ping >= 0.5:
            self.sock.sendall(frame(PING))
            self.last_ping = time.monotonic()
        while True:
            if len(self.buffer) >= 12:
                if self.buffer[:4] != MAGIC:
                    raise ConnectionError("bad magic")
                _, kind, length = struct.unpack("<HHI", self.buffer[4:12])
                if len(self.buffer) >= 12 + length:
                    payload = self.buffer[12:12 + length]
                    self.buffer = self.buffer[12 + length:]
                    return kind, payload
            self.sock.settimeout(seconds)
            try:
                chunk = self.sock.recv(1 << 16)
            except socket.timeout:
                return None
            if not chunk:
                raise ConnectionError("closed")
            self.buffer += chunk


def wait_closed(sock, seconds=60):
    sock.settimeout(seconds)
    try:
        while True:
            read_frame(sock)
    except (ConnectionError, OSError):
        say("CLOSED")


def slowloris(port, count, source):
    """Keeps `count` slow logins open, replacing each one the server drops."""
    opened = [0]
    reported = [False]
    lock = threading.Lock()

    def one():
        while True:
            try:
                sock = connect(port, source)
            except OSError:
                time.sleep(0.1)
                continue
            with lock:
                opened[0] += 1
                if opened[0] >= count and not reported[0]:
                    reported[0] = True
                    say("OPEN", count)
            _nonce, first = hello("admin")
            sock.settimeout(0.4)
            try:
                for byte in first:
                    sock.sendall(bytes([byte]))
                    try:
                        kind, payload = read_frame(sock)
                    except socket.timeout:
                        continue
                    if kind == WELCOME and struct.unpack("<I", payload[:4])[0] == 5:
                        say("BUSY", 5)
                    break
                # The whole hello is out: it waits for nothing more, byte by byte.
                while True:
                    try:
                        read_frame(sock)
                    except socket.timeout:
                        sock.sendall(frame(PING)[:1])
            except (OSError, ConnectionError, ValueError):
                pass
            finally:
                sock.close()

    for _ in range(count):
        threading.Thread(target=one, daemon=True).start()
    while True:
        time.sleep(3600)


def idle(port, count, source):
    """Opens `count` connections at once and keeps them: one the server drops
    is opened anew."""
    sockets = []
    for _ in range(count):
        try:
            sockets.append(connect_raw(port, source))
        except OSError:
            pass
    say("OPEN", len(sockets))
    while True:
        readable, _, _ = select.select(sockets, [], [], 0.5)
        for sock in readable:
            try:
                if sock.recv(4096):
                    continue
            except OSError:
                pass
            sockets.remove(sock)
            sock.close()
            try:
                sockets.append(connect_raw(port, source))
            except OSError:
                pass


def guess(port, count, parallel, user, source, vary=False):
    start = time.monotonic()
    next_index = [0]
    lock = threading.Lock()

    def worker():
        while True:
            with lock:
                index = next_index[0]
                if index >= count:
                    return
                next_index[0] += 1
            status = "closed"
            try:
                sock = connect(port, source)
                status = login(sock, user + str(index) if vary else user, WRONG_PASSWORD, quiet=True)
                sock.close()
            except (OSError, ConnectionError):
                pass
            say("ANSWER", index, status, round(time.monotonic() - start, 2))

    workers = [threading.Thread(target=worker) for _ in range(parallel)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()


def client_hello():
    """The bytes of a TLS client hello, as a client's handshake begins."""
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    tls = tls_context().wrap_bio(incoming, outgoing)
    try:
        tls.do_handshake()
    except ssl.SSLWantReadError:
        pass
    return outgoing.read()


def raise_descriptor_limit():
    try:
        import resource
        _soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    except (ImportError, ValueError, OSError):
        pass


def paced(port, rate, sources, payload, hold, on_round=None, on_second=None):
    """Opens `rate` connections a second, in turn from `sources`, each sending
    `payload` and closed after `hold` seconds, until killed."""
    raise_descriptor_limit()
    open_sockets = []  # (close at, socket)
    start = time.monotonic()
    made = 0
    last_second = start
    sent_this_second = 0
    while True:
        now = time.monotonic()
        while open_sockets and open_sockets[0][0] <= now:
            open_sockets.pop(0)[1].close()
        due = int((now - start) * rate)
        # Behind the rate (connections made slowly on a loaded machine): a
        # while at a time, so that the sockets due are closed and the second
        # reported all the same.
        while made < due and time.monotonic() - now < 0.05:
            source = sources[made % len(sources)]
            try:
                sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                sock.setblocking(True)
                sock.bind((source, 0))
                sock.connect(("127.0.0.1", port))
                sock.setblocking(False)
                try:
                    sock.send(payload)
                except OSError:
                    pass
                open_sockets.append((now + hold, sock))
                sent_this_second += 1
            except OSError:
                pass
            made += 1
            if made == len(sources) and on_round:
                on_round()
        if now - last_second >= 1 and on_second:
            on_second(sent_this_second)
            sent_this_second = 0
            last_second = now
        time.sleep(0.001)


def held(port, sources, payload):
    """Keeps a connection from each source address that sent `payload` and
    then nothing, opening a new one the moment the server closes one."""
    raise_descriptor_limit()
    by_socket = {}
    closed = list(sources)
    reported = False
    while True:
        for source in list(closed):
            try:
                sock = connect_raw(port, source)
                sock.sendall(payload)
            except OSError:
                continue
            by_socket[sock] = source
            closed.remove(source)
        if not closed and not reported:
            reported = True
            say("HELD", len(by_socket))
        readable, _, _ = select.select(list(by_socket), [], [], 0.2)
        for sock in readable:
            try:
                if sock.recv(1 << 16):
                    continue  # the server's side of the handshake: never answered
            except OSError:
                pass
            closed.append(by_socket.pop(sock))
            sock.close()


def source_range(first, count):
    base = struct.unpack(">I", socket.inet_aton(first))[0]
    return [socket.inet_ntoa(struct.pack(">I", base + i)) for i in range(count)]


def main():
    die_with_parent()
    port = int(sys.argv[1])
    mode = sys.argv[2]
    options = {"--user": "admin", "--password": "E10ADC3949BA59ABBE56E057F20F883E", "--count": "50",
               "--key": "00-00-00-00-00-00:127.0.0.1", "--source": "", "--path": "", "--parallel": "1",
               "--vary": "0", "--names": "", "--rate": "100", "--addresses": "1", "--hold": "1"}
    rest = sys.argv[3:]
    for i in range(0, len(rest) - 1, 2):
        options[rest[i]] = rest[i + 1]
    user, password, key = options["--user"], options["--password"], options["--key"]
    source = options["--source"] or None
    count = int(options["--count"])

    if mode == "flood":
        for i in range(count):
            sock = connect_raw(port, source)
            if i % 2:
                sock.sendall(MAGIC + struct.pack("<HH", 1, HELLO))
            sock.close()
        say("DONE")
        return
    if mode == "slowloris":
        slowloris(port, count, source)
        return
    if mode == "idle":
        idle(port, count, source)
        return
    if mode == "guess":
        guess(port, count, int(options["--parallel"]), user, source, options["--vary"] == "1")
        say("DONE")
        return
    if mode == "names":
        for name_hex in options["--names"].split(","):
            name = bytes.fromhex(name_hex).decode("latin-1")
            status = "closed"
            try:
                sock = connect(port, source)
                status = login(sock, name, password, quiet=True)
                sock.close()
            except (OSError, ConnectionError):
                pass
            say("NAME", name_hex, status)
        say("DONE")
        return
    if mode == "churn":
        hello_bytes = client_hello()
        sources = source_range(source or "127.0.2.1", int(options["--addresses"]))
        paced(port, float(options["--rate"]), sources, hello_bytes[:len(hello_bytes) // 2],
              float(options["--hold"]), on_round=lambda: say("CHURNING"))
        return
    if mode == "held":
        held(port, source_range(source or "127.0.4.2", int(options["--addresses"])), client_hello())
        return
    if mode == "hellos":
        paced(port, float(options["--rate"]), [source or "127.0.0.1"], client_hello(), float(options["--hold"]),
              on_second=lambda n: say("SENT", n))
        return
    if mode == "plain":
        sock = connect_raw(port, source)
        sock.sendall(hello(user)[1])
        wait_closed(sock)
        say("DONE")
        return
    if mode == "silent":
        sock = connect_raw(port, source)
        start = time.time()
        wait_closed(sock)
        say("AFTER", round(time.time() - start, 1))
        say("DONE")
        return
    if mode == "prelogin-big":
        sock = connect(port, source)
        sock.sendall(MAGIC + struct.pack("<HHI", 1, HELLO, 2000))
        wait_closed(sock)
        say("DONE")
        return

    started = time.monotonic()
    sock = connect(port, source, rcvbuf=4096 if mode == "noread" else None)
    status = login(sock, user, password)
    say("TOOK", round(time.monotonic() - started, 3))
    if status != 0:
        wait_closed(sock)
        say("DONE")
        return
    sender = Sender(sock)
    if mode == "login":
        sender.stop()
        sender.send(frame(DEVICE_LIST_REQ, struct.pack("<I", 1)))
        reader = Reader(sock)
        while True:
            got = reader.next(0.2)
            if got and got[0] == DEVICE_LIST:
                _rid, _status, listed = struct.unpack("<III", got[1][:12])
                say("LIST", listed)
                break
        Sender(sock)  # reads nothing more: pings from its own thread
        sys.stdin.read()
    elif mode == "oversize":
        sender.send(MAGIC + struct.pack("<HHI", 1, DEVICE_LIST_REQ, 4 * 1024 * 1024 + 1))
        sender.stop()
        wait_closed(sock)
    elif mode == "unknown":
        sender.send(frame(0x7777, b"\1\2\3"))
        sender.send(frame(DEVICE_LIST_REQ, struct.pack("<I", 9)))
        say("SENT")
        sys.stdin.read()
    elif mode == "truncated":
        sender.send(frame(VIDEO_REQ, video_request(key)[:-10]))
        sender.stop()
        wait_closed(sock)
    elif mode == "forge-path":
        path = options["--path"].replace("\\n", "\n").replace("\\r", "\r")
        sender.send(frame(REPLAY_START_REQ, struct.pack("<I", 1) + file_request(key, path)))
        sender.send(frame(DOWNLOAD_START_REQ, struct.pack("<I", 2) + file_request(key, path)))
        say("SENT")
        sys.stdin.read()
    elif mode == "noread":
        sender.send(frame(VIDEO_REQ, video_request(key)))
        say("ASKED")
        while True:
            time.sleep(3600)
    elif mode == "video":
        sender.send(frame(VIDEO_REQ, video_request(key)))
        sender.stop()
        reader = Reader(sock)
        frames = 0
        while True:
            got = reader.next(0.2)
            if not got:
                continue
            kind, payload = got
            if kind == VIDEO_FRAME:
                frames += 1
                if frames % 20 == 0:
                    say("FRAMES", frames)
            elif kind == DEVICE_STATE and len(payload) >= 48:
                key = payload[:40].split(b"\0", 1)[0].decode("latin-1")
                channel, state = struct.unpack("<ii", payload[40:48])
                say("STATE", key, channel, state)
    say("DONE")


if __name__ == "__main__":
    main()
