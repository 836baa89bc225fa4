#!/usr/bin/python3
"""Draws every character of a VUX vector font (.fve) on a PostScript page,
16 to a row with its code beside it, to look the font over.

    fveshow.py FONT.fve OUT.ps
"""

import struct
import sys


def read_number(data, pos):
    b = data[pos]
    if b == 127:
        return struct.unpack_from("<h", data, pos + 1)[0], pos + 3
    return (b - 256 if b > 127 else b), pos + 1


def glyph_ps(data, offset, scale):
    """PostScript for one character's p-code, the origin at the current point."""
    out = []
    pen = (0, 0)
    pos = offset
    counts = {1: 2, 2: 2, 3: 6, 8: 1}
    while pos < len(data):
        op = data[pos]
        pos += 1
        if op in (0, 15):
            break
        nums = []
        for _ in range(counts.get(op, 0)):
            v, pos = read_number(data, pos)
            nums.append(v * scale)
        if op == 1:
            pen = (nums[0], nums[1])
            out.append("ox %g add oy %g add moveto" % pen)
        elif op == 2:
            pen = (pen[0] + nums[0], pen[1] + nums[1])
            out.append("ox %g add oy %g add lineto" % pen)
        elif op == 3:
            c1 = (pen[0] + nums[0], pen[1] + nums[1])
            c2 = (c1[0] + nums[2], c1[1] + nums[3])
            pen = (c2[0] + nums[4], c2[1] + nums[5])
            out.append("ox %g add oy %g add ox %g add oy %g add ox %g add oy %g add curveto"
                       % (c1 + c2 + pen))
        elif op == 4:
            out.append("closepath")
        elif op == 5:
            out.append("gsave fill grestore")
        elif op == 6:
            out.append("gsave stroke grestore")
        elif op == 7:
            out.append("gsave 1 setgray fill grestore")
        elif op == 8:
            out.append("%g setlinewidth" % max(nums[0], 0.3))
        else:
            out.append("% bad op " + str(op))
            break
    return "newpath " + "\n".join(out) + "\n"


def main():
    path, out_path = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    index = struct.unpack_from("<256H", data, 0)
    block = data[512:512 + index[0]]
    cell = 34.0
    scale = 20.0 / 1000.0
    lines = ["%!PS", "/Courier findfont 5 scalefont setfont", "1 setlinejoin 0.6 setlinewidth"]
    for code in range(1, 256):
        if index[code] == 0:
            continue
        col, row = code % 16, code // 16
        x, y = 20 + col * cell, 800 - row * (cell * 1.4)
        lines.append("/ox %g def /oy %g def" % (x, y))
        lines.append("%g %g moveto (%d) show" % (x, y - 8, code))
        lines.append(glyph_ps(block, index[code], scale))
    lines.append("showpage")
    open(out_path, "w").write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
