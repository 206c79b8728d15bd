#!/usr/bin/env python3
"""Makes the e-map's pictures in the program folder.

  MapData/Point.png, camera.png, camera_alarm.png   the map window's icons (28 x 28)
  Images/aero_arrow.cur, big.cur, small.cur, hand.cur   its cursors (32 x 32)
  Resources/emap/FloorPlan.jpg                       the demo's floor plan

Each picture is drawn here as SVG and rendered with rsvg-convert; the cursors
are turned into cursor files with ImageMagick's icon writer, whose icon header
is then made a cursor header with the cursor's hot spot.

usage: make_emap_art.py PROGRAM_FOLDER GLYPH_FOLDER
"""

import os
import struct
import subprocess
import sys
import tempfile

ICON = 28
CURSOR = 32


def render(svg, width, height, out):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, encoding="utf-8") as f:
        f.write(svg)
        name = f.name
    try:
        subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-o", out, name], check=True)
    finally:
        os.unlink(name)


def camera_icon(plate, ring):
    # A round plate with a camera on it: body, lens and the mount.
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{ICON}" height="{ICON}" viewBox="0 0 28 28">
  <circle cx="14" cy="14" r="12.5" fill="{plate}" stroke="{ring}" stroke-width="2"/>
  <rect x="6" y="9.5" width="12" height="8" rx="1.5" fill="#ffffff"/>
  <path d="M 18 11.5 L 22.5 9 L 22.5 18 L 18 15.5 Z" fill="#ffffff"/>
  <circle cx="11" cy="13.5" r="2.2" fill="{plate}"/>
  <rect x="10" y="17.5" width="2" height="3" fill="#ffffff"/>
</svg>"""


def link_icon():
    # A folded map with a pin: the link to a sub-map.
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{ICON}" height="{ICON}" viewBox="0 0 28 28">
  <path d="M 3 8 L 10 5 L 18 8 L 25 5 L 25 22 L 18 25 L 10 22 L 3 25 Z" fill="#f4f1e4" stroke="#2f7d4f" stroke-width="1.6"
        stroke-linejoin="round"/>
  <path d="M 10 5 L 10 22 M 18 8 L 18 25" stroke="#2f7d4f" stroke-width="1.2"/>
  <path d="M 14 20 C 10.5 15.5 9.5 13.6 9.5 11.5 A 4.5 4.5 0 0 1 18.5 11.5 C 18.5 13.6 17.5 15.5 14 20 Z"
        fill="#2fa35f" stroke="#1c6b3d" stroke-width="1"/>
  <circle cx="14" cy="11.5" r="1.7" fill="#ffffff"/>
</svg>"""


def glyph_paths(folder, name):
    with open(os.path.join(folder, name + ".svg"), encoding="utf-8") as f:
        text = f.read()
    start = text.index(">", text.index("<svg")) + 1
    return text[start:text.rindex("</svg>")]


def cursor_svg(body, scale, shift):
    # The glyph in black with a white rim, so it shows on every picture.
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{CURSOR}" height="{CURSOR}" viewBox="0 0 32 32">
  <g transform="translate({shift[0]} {shift[1]}) scale({scale})" style="color:#000000">
    <g stroke="#ffffff" stroke-width="{2.2 / scale}" stroke-linejoin="round">{body}</g>
    {body}
  </g>
</svg>"""


def write_cursor(png, out, hot):
    ico = out + ".ico"
    subprocess.run(["convert", png, "-define", "icon:auto-resize=32", ico], check=True)
    with open(ico, "rb") as f:
        data = bytearray(f.read())
    os.unlink(ico)
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1 or count < 1:
        sys.exit(f"{ico}: not an icon file")
    struct.pack_into("<H", data, 2, 2)  # a cursor
    struct.pack_into("<HH", data, 6 + 4, hot[0], hot[1])  # planes and bit count become the hot spot
    with open(out, "wb") as f:
        f.write(bytes(data))


def floor_plan():
    w, h = 1600, 1000
    wall = "#3b4350"
    rooms = [  # x, y, width, height, floor colour
        (60, 60, 520, 420, "#e8eef5"),     # entrance hall
        (580, 60, 460, 420, "#eef3e6"),    # offices
        (1040, 60, 500, 420, "#f5efe3"),   # server room and stores
        (60, 480, 760, 460, "#f2ece6"),    # warehouse
        (820, 480, 720, 460, "#e9e9ee"),   # parking
    ]
    parts = [f'<rect width="{w}" height="{h}" fill="#fbfbf8"/>']
    for x, y, rw, rh, colour in rooms:
        parts.append(f'<rect x="{x}" y="{y}" width="{rw}" height="{rh}" fill="{colour}"/>')
    # Floor tiles of the hall, desks of the offices, racks, shelves and parking bays.
    for i in range(1, 13):
        parts.append(f'<path d="M {60 + i * 40} 60 V 480" stroke="#d5dde8" stroke-width="1"/>')
    for i in range(1, 10):
        parts.append(f'<path d="M 60 {60 + i * 40} H 580" stroke="#d5dde8" stroke-width="1"/>')
    for row in range(3):
        for col in range(3):
            x, y = 630 + col * 140, 110 + row * 120
            parts.append(f'<rect x="{x}" y="{y}" width="90" height="50" rx="4" fill="#c9d8b4" stroke="#7c8f63"/>')
            parts.append(f'<circle cx="{x + 45}" cy="{y + 70}" r="11" fill="#9fb487"/>')
    for i in range(5):
        parts.append(f'<rect x="{1090 + i * 80}" y="110" width="50" height="160" fill="#b8b2c9" stroke="#6f6887"/>')
    for i in range(4):
        parts.append(f'<rect x="{1090 + i * 110}" y="330" width="90" height="110" fill="#d9c7a5" stroke="#93815f"/>')
    for row in range(3):
        parts.append(f'<rect x="120" y="{540 + row * 130}" width="640" height="60" fill="#d8c3ab" stroke="#8f7a62"/>')
    for i in range(7):
        parts.append(f'<path d="M {860 + i * 95} 560 V 720" stroke="#ffffff" stroke-width="4"/>')
        parts.append(f'<path d="M {860 + i * 95} 780 V 920" stroke="#ffffff" stroke-width="4"/>')
    parts.append('<path d="M 840 750 H 1520" stroke="#f0c419" stroke-width="5" stroke-dasharray="30 20"/>')
    # Walls with door gaps.
    walls = [
        "M 60 60 H 1540 V 940 H 60 Z",
        "M 580 60 V 200 M 580 280 V 480",
        "M 1040 60 V 220 M 1040 300 V 480",
        "M 60 480 H 300 M 380 480 H 700 M 780 480 H 1200 M 1300 480 H 1540",
        "M 820 480 V 640 M 820 740 V 940",
    ]
    for d in walls:
        parts.append(f'<path d="{d}" fill="none" stroke="{wall}" stroke-width="14" stroke-linecap="square"/>')
    # The entrance and the gate of the parking.
    parts.append('<rect x="240" y="50" width="120" height="20" fill="#fbfbf8"/>')
    parts.append('<path d="M 240 60 A 60 60 0 0 1 300 120" fill="none" stroke="#7a8595" stroke-width="3"/>')
    parts.append('<rect x="1530" y="600" width="20" height="220" fill="#fbfbf8"/>')
    parts.append('<path d="M 1540 600 V 820" stroke="#7a8595" stroke-width="4" stroke-dasharray="12 8"/>')
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}">{"".join(parts)}</svg>', w, h


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, glyphs = sys.argv[1], sys.argv[2]
    for folder in ("MapData", "Images", os.path.join("Resources", "emap")):
        os.makedirs(os.path.join(program, folder), exist_ok=True)
    render(link_icon(), ICON, ICON, os.path.join(program, "MapData", "Point.png"))
    render(camera_icon("#2c6fbb", "#ffffff"), ICON, ICON, os.path.join(program, "MapData", "camera.png"))
    render(camera_icon("#d9342b", "#ffd43b"), ICON, ICON, os.path.join(program, "MapData", "camera_alarm.png"))

    # Cursors: (file, glyph, scale, shift, hot spot of the glyph in its 16 x 16 box).
    cursors = [
        ("aero_arrow.cur", "pointer", 1.6, (-3.0, 1.0), (3.0, 0.8)),
        ("big.cur", "magnifier-plus", 1.6, (2.0, 2.0), (6.5, 6.5)),
        ("small.cur", "magnifier-minus", 1.6, (2.0, 2.0), (6.5, 6.5)),
        ("hand.cur", "move", 1.6, (3.2, 3.2), (8.0, 8.0)),
    ]
    with tempfile.TemporaryDirectory() as work:
        for name, glyph, scale, shift, hot in cursors:
            png = os.path.join(work, name + ".png")
            render(cursor_svg(glyph_paths(glyphs, glyph), scale, shift), CURSOR, CURSOR, png)
            spot = (round(shift[0] + hot[0] * scale), round(shift[1] + hot[1] * scale))
            write_cursor(png, os.path.join(program, "Images", name), spot)
        svg, w, h = floor_plan()
        png = os.path.join(work, "FloorPlan.png")
        render(svg, w, h, png)
        subprocess.run(["convert", png, "-quality", "88", os.path.join(program, "Resources", "emap", "FloorPlan.jpg")],
                       check=True)


if __name__ == "__main__":
    main()
