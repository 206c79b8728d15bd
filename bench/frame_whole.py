#!/usr/bin/python3
"""When each H.264 frame of an RTSP stream is whole: a GStreamer depayloader
that gives a frame at its last RTP packet (the marker), over TCP, without a
jitter buffer. For the relay benchmark's frame delay.

Usage: frame_whole.py URL
Prints "READY" once playing, then per frame "<CLOCK_MONOTONIC seconds> <md5
of the frame's last 64 bytes, 12 hexadecimal digits>", until killed.
"""
import ctypes
import hashlib
import signal
import sys
import time

import gi

gi.require_version("Gst", "1.0")
from gi.repository import GLib, Gst  # noqa: E402


def main():
    try:
        ctypes.CDLL("libc.so.6").prctl(1, signal.SIGKILL)  # dies with its parent
    except OSError:
        pass
    Gst.init(None)
    pipeline = Gst.parse_launch(
        "rtspsrc location=%s protocols=tcp latency=0 ! rtph264depay ! "
        "video/x-h264,stream-format=byte-stream,alignment=au ! appsink name=frames emit-signals=true sync=false"
        % sys.argv[1])

    def on_sample(sink):
        now = time.monotonic()
        buffer = sink.emit("pull-sample").get_buffer()
        ok, info = buffer.map(Gst.MapFlags.READ)
        if ok:
            tail = bytes(info.data)[-64:]
            buffer.unmap(info)
            print("%.6f %s" % (now, hashlib.md5(tail).hexdigest()[:12]), flush=True)
        return Gst.FlowReturn.OK

    pipeline.get_by_name("frames").connect("new-sample", on_sample)
    pipeline.set_state(Gst.State.PLAYING)
    print("READY", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
