#!/usr/bin/env python3
"""Writes the e-map's record files from a description, field by field with
struct, as the file layout gives them: the tests compare the program's files
with these byte for byte, and load these.

usage: map_records_writer.py MAPINFO_OUT MAPDEVINFO_OUT [MAPSIZEINFO_OUT] < description

The description has one record a line; texts are hexadecimal bytes ("-" for
an empty text), so any bytes can be written:
  map TYPE NAME PICTURE PARENT X Y
  point MAP DEVICE ALARM X Y
  size MAP WIDTH HEIGHT        (written only with a third file)
"""

import struct
import sys

MAP = struct.Struct("<i1024s1024s1024sii")     # nType, szName, szPicture, szParent, x, y
POINT = struct.Struct("<1024s256siii")         # szMapName, szDevName, nAlarm, x, y
SIZE = struct.Struct("<1024sii")               # szMapName, nWidth, nHeight
assert MAP.size == 3084 and POINT.size == 1292 and SIZE.size == 1032


def text(field):
    return b"" if field == "-" else bytes.fromhex(field)


def main():
    maps, points, sizes = bytearray(), bytearray(), bytearray()
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "map":
            kind, name, picture, parent, x, y = words[1:]
            maps += MAP.pack(int(kind), text(name), text(picture), text(parent), int(x), int(y))
        elif words[0] == "point":
            map_name, device, alarm, x, y = words[1:]
            points += POINT.pack(text(map_name), text(device), int(alarm), int(x), int(y))
        elif words[0] == "size":
            map_name, width, height = words[1:]
            sizes += SIZE.pack(text(map_name), int(width), int(height))
        else:
            sys.exit("unknown record: " + line)
    with open(sys.argv[1], "wb") as f:
        f.write(maps)
    with open(sys.argv[2], "wb") as f:
        f.write(points)
    if len(sys.argv) > 3:
        with open(sys.argv[3], "wb") as f:
            f.write(sizes)


if __name__ == "__main__":
    main()
