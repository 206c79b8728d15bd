#!/usr/bin/python3
"""A fake video decoder of the TV wall: a device of the fake device's protocol
(fake_device.py, maker/gimbro/gimbro_wire.h) that takes play lists.

    fake_decoder.py PORT [--user U] [--password P]

Listens on 127.0.0.1:PORT (0 = any free port) and on a second free port for the
test's commands; prints one line "READY <port> <command port>". The client logs
in as with the fake device.

Device messages of type "SYSTEM_CONTROL_MESSAGE":
  5001  a play list: recorded as "PLAYLIST <status> <hex of the text>". A text
        that python's XML parser takes, whose root is PlayListConfig, becomes
        what the decoder shows (its schedule) and is answered with flag 0; any
        other text is recorded as "PLAYLIST_BAD <reason>" as well, answered with
        flag 1 and changes nothing.
  5002  the end of a patrol: recorded as "STOP <status> <hex of the text>",
        answered with flag 0; the decoder then shows nothing.
Other messages are recorded and answered as the fake device does.

A schedule is the play list's SchemeEntry elements in order: each shows its
PlayEntry elements (one, or four by PlayIndex) for PlayTime seconds, then the
next, round and round; a schedule of one entry stays on it.

Commands (one line each on the command port; each gets one answer line): those
of fake_device.py ("take PREFIX SECONDS", "count PREFIX", "mode M", "quit" ...), and
  answer ok|refuse|silent   how play lists and patrol ends are answered: flag 0
                            (a bad play list still gets 1), flag 1 (the decoder
                            refuses and keeps what it shows), or not at all
                            (they are taken all the same)
  schedule                  "OK <n>" and, for each scheme entry, a blank and
                            "<SchemeMode>,<PlayTime>,<Url>|<Url>..." (the Urls in
                            PlayIndex order)
"""

import argparse
import os
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fake_device  # noqa: E402
from fake_device import AUX, AUX_RESPONSE, Device, frame, pack_response, send  # noqa: E402

MESSAGE_TYPE = b"SYSTEM_CONTROL_MESSAGE"
PLAY_LIST, STOP_PATROL = 5001, 5002


def parse_play_list(text):
    """The schedule of a play list text: [{"mode", "time", "entries": [attributes...]}].
    Raises ValueError when the text is not a play list."""
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        raise ValueError("not XML: %s" % error) from None
    if root.tag != "PlayListConfig":
        raise ValueError("root %s" % root.tag)
    schedule = []
    for scheme in root.findall("SchemeEntry"):
        entries = [dict(entry.attrib) for entry in scheme.findall("PlayEntry")]
        entries.sort(key=lambda e: int(e.get("PlayIndex", "0") or 0))
        schedule.append({"mode": scheme.get("SchemeMode", ""), "time": scheme.get("PlayTime", ""),
                         "entries": entries})
    return schedule


class Decoder(Device):
    def __init__(self, user, password):
        super().__init__(user, password, "normal")
        self.answer = "ok"
        self.schedule = []

    def shows(self, schedule):
        """What the decoder shows changed (a new play list, or nothing after a stop)."""

    def request(self, client, ftype, a, b, body):
        mtype, _, text = body.partition(b"\x00")
        if ftype != AUX or mtype != MESSAGE_TYPE or a not in (PLAY_LIST, STOP_PATROL):
            super().request(client, ftype, a, b, body)
            return
        # What the decoder shows changes before the message is recorded: a test
        # that saw the record may ask for the schedule at once.
        flag, records = 0, []
        if a == PLAY_LIST:
            records.append("PLAYLIST %d %s" % (b, text.hex()))
            try:
                schedule = parse_play_list(text.decode("gbk", errors="replace"))
            except ValueError as error:
                records.append("PLAYLIST_BAD %s" % error)
                schedule, flag = None, 1
        else:
            records.append("STOP %d %s" % (b, text.hex()))
            schedule = []
        if self.answer == "refuse":
            flag = 1
        elif schedule is not None:
            with self.lock:
                self.schedule = schedule
            self.shows(schedule)
        for record in records:
            self.record(record)
        if self.answer != "silent":
            send(client, frame(AUX_RESPONSE, pack_response(flag, a)))

    def command(self, line):
        words = line.split()
        if words[:1] == ["answer"] and len(words) == 2 and words[1] in ("ok", "refuse", "silent"):
            self.answer = words[1]
            return "OK"
        if words == ["schedule"]:
            with self.lock:
                schedule = list(self.schedule)
            parts = ["%s,%s,%s" % (s["mode"], s["time"], "|".join(e.get("Url", "") for e in s["entries"]))
                     for s in schedule]
            return " ".join(["OK %d" % len(schedule)] + parts)
        return super().command(line)


def options(default_port=0):
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int, nargs="?", default=default_port)
    parser.add_argument("--user", default="admin")
    parser.add_argument("--password", default="secret")
    return parser


def main():
    args = options().parse_args()
    fake_device.run(Decoder(args.user, args.password), args.port)


if __name__ == "__main__":
    sys.exit(main())
