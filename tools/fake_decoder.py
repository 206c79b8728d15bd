#!/usr/bin/python3
"""A video decoder to try Vemo's TV wall with: the fake decoder of the tests
(tests/peers/fake_decoder.py) that also plays what it is sent.

    tools/fake_decoder.py [PORT] [--user U] [--password P] [--name NAME]
                          [--size WIDTHxHEIGHT] [--quiet]

It listens on 127.0.0.1:PORT (default 6001; 0 takes a free port) for Vemo,
which logs in with the decoder's login name and password (default "admin" and
"secret"), and prints "READY <port> <command port>". List it in Vemo as a
device of type 2 (a decoder) whose IPAddr is 127.0.0.1 and whose PtzPort is
PORT, with that login.

Every play list Vemo sends is played: each PlayEntry's RTSP address (with the
entry's Username and Password, over TCP when RtspOverTcp is 1) in a window of
its own, drawn by ffplay: one window for a single camera, four in a square for
a patrol point of four cameras. A patrol's scheme entries follow each other
after their PlayTime seconds, round and round; a patrol stopped from Vemo
closes the windows. The window titles name the decoder, the entry and its
address. The command port takes the commands of the tests' fake decoder
(see tests/peers/fake_decoder.py), e.g. "schedule" or "answer refuse".
Stop it with Ctrl-C; its windows close with it.
"""

import ctypes
import importlib.util
import os
import signal
import subprocess
import sys
import threading
import urllib.parse

sys.dont_write_bytecode = True

PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "peers", "fake_decoder.py")

module_spec = importlib.util.spec_from_file_location("fake_decoder", PEER)
fake_decoder = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(fake_decoder)


def end_with_parent():
    """In a player: ends it when the decoder ends, however the decoder ends."""
    try:
        ctypes.CDLL("libc.so.6").prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def address(entry):
    """The entry's RTSP address with its login in it."""
    url = entry.get("Url", "")
    user = entry.get("Username", "")
    if not user or not url.startswith("rtsp://"):
        return url
    login = urllib.parse.quote(user, safe="")
    if entry.get("Password", ""):
        login += ":" + urllib.parse.quote(entry.get("Password", ""), safe="")
    return "rtsp://" + login + "@" + url[len("rtsp://"):]


class PlayingDecoder(fake_decoder.Decoder):
    def __init__(self, user, password, name, size, quiet):
        super().__init__(user, password)
        self.name = name
        self.width, self.height = size
        self.quiet = quiet
        self.run_lock = threading.Lock()
        self.run = None  # the event that ends the schedule being played

    def shows(self, schedule):
        with self.run_lock:
            if self.run is not None:
                self.run.set()
            self.run = threading.Event()
            threading.Thread(target=self.play, args=(schedule, self.run), daemon=True).start()

    def say(self, text):
        if not self.quiet:
            print(text, flush=True)

    def play(self, schedule, stop):
        if not schedule:
            self.say("%s: shows nothing" % self.name)
            return
        index = 0
        while not stop.is_set():
            scheme = schedule[index]
            players = self.open_windows(scheme)
            try:
                seconds = max(1, int(scheme["time"]))
            except ValueError:
                seconds = 30
            # A schedule of one scheme entry stays on it.
            stop.wait(None if len(schedule) == 1 else seconds)
            for player in players:
                player.terminate()
            for player in players:
                try:
                    player.wait(5)
                except subprocess.TimeoutExpired:
                    player.kill()
            index = (index + 1) % len(schedule)

    def open_windows(self, scheme):
        entries = scheme["entries"]
        four = len(entries) > 1
        width, height = (self.width // 2, self.height // 2) if four else (self.width, self.height)
        players = []
        for n, entry in enumerate(entries):
            place = int(entry.get("PlayIndex", "1") or 1) - 1 if four else 0
            left, top = 40 + (place % 2) * width, 40 + (place // 2) * height
            title = "%s - %s %s" % (self.name, ("PlayIndex %d" % (place + 1)) if four else "camera",
                                    entry.get("Url", ""))
            command = ["ffplay", "-hide_banner", "-loglevel", "error", "-an", "-window_title", title,
                       "-x", str(width), "-y", str(height), "-left", str(left), "-top", str(top)]
            if entry.get("RtspOverTcp", "0") == "1":
                command += ["-rtsp_transport", "tcp"]
            command.append(address(entry))
            self.say("%s: plays %s for %s s" % (self.name, entry.get("Url", ""), scheme["time"]))
            try:
                players.append(subprocess.Popen(command, stdin=subprocess.DEVNULL, preexec_fn=end_with_parent))
            except OSError as error:
                self.say("%s: cannot start ffplay (%s)" % (self.name, error))
        return players


def main():
    parser = fake_decoder.options(default_port=6001)
    parser.add_argument("--name", default="Decoder")
    parser.add_argument("--size", default="960x540")
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()
    width, _, height = args.size.partition("x")
    decoder = PlayingDecoder(args.user, args.password, args.name, (int(width), int(height)), args.quiet)
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    try:
        fake_decoder.fake_device.run(decoder, args.port)
    except KeyboardInterrupt:
        return 0


if __name__ == "__main__":
    sys.exit(main())
