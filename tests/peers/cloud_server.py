#!/usr/bin/python3
"""A fake cloud account service for the cloud client's tests.

Usage: cloud_server.py MODE REQUEST_LOG [DEVICE_ANSWER]
Binds 127.0.0.1 on a free port, prints "READY <port>" and serves until killed.
Every request (raw bytes: head and Content-Length body) is appended to
REQUEST_LOG as "<length>\n<bytes>".

The service decodes the login's authcode with the random it handed out and
accepts user "alice" with the digest of "secret"; it knows two devices. A login
that asks for one device ("devid") is answered with the text of the file
DEVICE_ANSWER when one is given, else with the whole list. The device-information
request answers the device ids of device_answer() as it says, any other with a
record of that id alone.

Modes: ok, longcookie (a 5000-character cookie), nocookie, norand, close (closes without answering), partial
(half an answer, then closes), noxml (answer without the closing tag), deep (the login's answer nests
100000 elements deep),
huge (3 MB answer), garbage (random bytes), silent (reads, never answers), trickle (a whole
answer, one byte every 0.1 s).
"""
import base64
import html
import hashlib
import os
import socketserver
import sys
import time
import urllib.parse

MODE = sys.argv[1]
LOG = sys.argv[2]
DEVICE_ANSWER = sys.argv[3] if len(sys.argv) > 3 else None
RANDOM = "k3Rz9+/Q"
SALT = "quarry_lamp_tolls_mirrows"
USER = "alice"
DIGEST = hashlib.md5(b"secret").hexdigest().upper()


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def decode_authcode(code, rnd):
    key = md5(rnd) + md5(SALT + rnd) + md5(rnd + SALT)
    key += md5(key)
    data = base64.b64decode(code)
    return bytes(b ^ ord(key[i % 128]) for i, b in enumerate(data)).decode("latin-1")


DEVICES = ("<xml><err>0</err><ls>"
           "<dev><DevID>1001</DevID><devsn>SN-1</devsn><devname>Gate</devname><devtype>100</devtype>"
           "<devip>10.0.0.5</devip><devwebport>80</devwebport><devptzport>5000</devptzport>"
           "<devvideoport>554</devvideoport><devloginuser>admin</devloginuser>"
           "<devloginpass>pw1</devloginpass></dev>"
           "<dev><DevID>1002</DevID><devsn>SN-2</devsn><devname></devname><devtype>200</devtype>"
           "<devip>10.0.0.6</devip><devwebport>81</devwebport><devptzport>5001</devptzport>"
           "<devvideoport>555</devvideoport><devloginuser>root</devloginuser>"
           "<devloginpass>pw2</devloginpass></dev>"
           "<dev><DevID>1003</DevID><devsn>SN-3</devsn><devname>NoAddress</devname></dev>"
           "</ls></xml>")


def device_entry(devid, sn, name, kind, ip, ports, lan=None):
    """One device of a device-information answer; `lan` (ip, web, ptz, video)
    is the device's own network as its registration text gives it."""
    web, ptz, video = ports
    reg = ""
    if lan:
        reg = html.escape("<reg><network><ip>%s</ip><web>%d</web><ptz>%d</ptz><ph>9</ph><video>%d</video>"
                          "</network></reg>" % lan)
    return ("<dev><DevID>%s</DevID><devsn>%s</devsn><devname>%s</devname><devtype>%d</devtype><devip>%s</devip>"
            "<devwebport>%d</devwebport><devptzport>%d</devptzport><devvideoport>%d</devvideoport>"
            "<devloginuser>cloud</devloginuser><devloginpass>cloud-pw</devloginpass><devreginfo>%s</devreginfo>"
            "</dev>" % (devid, sn, name, kind, ip, web, ptz, video, reg))


def device_answer(devid, client):
    """The device-information answer for the device ids the device page's tests
    ask for (None for any other): the service saw the client at `client`.
      lan      a camera behind the client's own public address (its LAN values
               apply) and a recorder elsewhere
      late     one camera, then an error, then a camera never read
      refused  an error for the device id
      text     a text that is no XML document
      deep     elements nested 100000 deep
      deepreg  one camera behind the client's own public address whose registration
               text (its LAN values) nests 100000 elements deep
      many     10000 cameras
    """
    head = "<xml><err>0</err><msg>ok</msg><ip>%s</ip>" % client
    if devid == "lan":
        return (head + "<ls>" +
                device_entry("lan-1", "SN-LAN", "Porch", 100, client, (80, 5000, 554),
                             ("192.168.1.64", 8081, 8080, 8554)) +
                device_entry("lan-2", "SN-NVR", "", 200, "203.0.113.9", (81, 6001, 6000),
                             ("192.168.1.70", 80, 6001, 6000)) +
                "</ls></xml>")
    if devid == "late":
        return (head + "<ls>" + device_entry("late-1", "SN-LATE", "Early", 100, "10.0.0.8", (80, 5000, 554)) +
                "</ls><err>5</err><ls>" +
                device_entry("late-2", "SN-AFTER", "After", 100, "10.0.0.9", (80, 5000, 554)) + "</ls></xml>")
    if devid == "refused":
        return "<xml><err>3</err><msg>no such device</msg></xml>"
    if devid == "text":
        return "Service busy, try later</xml>"
    if devid == "deep":
        return "<xml>" + "<a>" * 100000 + "</a>" * 100000 + "</xml>"
    if devid == "deepreg":
        return (head + "<ls>" + device_entry("deepreg-1", "SN-DEEP", "Deep", 100, client, (80, 5000, 554)).replace(
            "<devreginfo></devreginfo>", "<devreginfo>" + html.escape("<a>") * 100000 + "</devreginfo>") +
            "</ls></xml>")
    if devid == "many":
        return (head + "<ls>" +
                "".join("<dev><DevID>m%d</DevID><devsn>M%d</devsn><devtype>100</devtype><devip>10.1.%d.%d</devip>"
                        "</dev>" % (i, i, i // 250, i % 250) for i in range(10000)) + "</ls></xml>")
    return None


class Handler(socketserver.StreamRequestHandler):
    def read_request(self):
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.request.recv(4096)
            if not chunk:
                break
            head += chunk
        length = 0
        for line in head.split(b"\n"):
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":")[1])
        body_start = head.find(b"\r\n\r\n") + 4
        while len(head) - body_start < length:
            chunk = self.request.recv(4096)
            if not chunk:
                break
            head += chunk
        with open(LOG, "ab") as log:
            log.write(b"%d\n" % len(head) + head)
        return head.decode("latin-1"), head[body_start:].decode("latin-1")

    def send(self, text, cookie=True):
        head = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n"
        if cookie:
            value = "L" * 5000 if MODE == "longcookie" else "PHPSESSID=s1d2"
            head += "Set-Cookie: %s\r\n" % value
        answer = (head + "\r\n").encode() + text.encode("latin-1")
        if MODE != "trickle":
            self.request.sendall(answer)
            return
        for i in range(len(answer)):  # every gap shorter than a read's wait
            self.request.sendall(answer[i:i + 1])
            time.sleep(0.1)

    def handle(self):
        try:
            self.serve()
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client stopped reading (a full buffer) or went away

    def serve(self):
        request, body = self.read_request()
        if MODE == "close":
            return
        if MODE == "silent":
            self.request.recv(1)
            return
        if MODE == "garbage":
            self.request.sendall(os.urandom(5000))
            return
        if MODE == "huge":
            self.send("<xml>" + "x" * 3000000 + "</xml>")
            return
        if MODE == "partial":
            self.request.sendall(b"HTTP/1.0 200 OK\r\nSet-Cookie: a\r\n\r\n<xml><r")
            return
        if MODE == "noxml":
            self.send("<xml><rnd>%s</rnd>" % RANDOM)
            return
        if request.startswith("POST /comm/getrand.php"):
            rnd = "" if MODE == "norand" else "<rnd>%s</rnd>" % RANDOM
            self.send("<xml>%s</xml>" % rnd, cookie=MODE != "nocookie")
        elif request.startswith("POST /client/login.php"):
            form = urllib.parse.parse_qs(body, keep_blank_values=True)
            code = form.get("authcode", [""])[0]
            rnd = "" if MODE == "norand" else RANDOM
            try:
                plain = decode_authcode(code, rnd)
            except Exception:
                plain = ""
            if plain != "<xml><user>%s</user><pass>%s</pass></xml>" % (USER, DIGEST):
                self.send("<xml><err>1</err></xml>")
            elif MODE == "deep":
                self.send("<xml><err>0</err><ls>" + "<a>" * 100000 + "</ls></xml>")
            elif DEVICE_ANSWER and form.get("devid"):
                with open(DEVICE_ANSWER, encoding="latin-1", newline="") as answer:  # its bytes as they are
                    self.send(answer.read())
            else:
                self.send(DEVICES)
        elif request.startswith("POST /client/getdevinfo.php"):
            devid = urllib.parse.parse_qs(body).get("devid", [""])[0]
            answer = device_answer(devid, self.client_address[0])
            self.send(answer if answer is not None else "<xml><err>0</err><dev><DevID>%s</DevID></dev></xml>" % devid)
        else:
            self.request.sendall(b"HTTP/1.0 404 Not Found\r\n\r\n")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", 0), Handler)
print("READY %d" % server.server_address[1], flush=True)
server.serve_forever()
