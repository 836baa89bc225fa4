#!/usr/bin/env python3
"""Times whole runs of vux beside gnuplot, Lua 5.4 and a floor program.

Every case is generated into a temporary folder that is removed at the end.
Each command runs several times; the table shows medians of the wall time,
the peak memory of the median run, and the ratios that the targets name.

    compare.py --vux build-bench/vux --floor build-bench/vux_floor [--reps 5]
               [--keep DIR] [--only NAME,NAME]

--keep copies the outputs of every vux case into DIR, to compare outputs
before and after a change byte for byte.
"""

import argparse
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

POINTS = 1_000_000
MARKERS = 100_000
LOOP = 1_000_000
DRAW_LINES = 200_000
TEXT_LINES = 2_000
TIME = "/usr/bin/time"


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def g6(v):
    return f"{v:.6g}"


def make_line_data(path, n):
    with open(path, "w") as f:
        f.writelines(f"{g6(i / n)} {g6(math.sin(i * 0.0001) + 0.1 * math.sin(i * 0.37))}\n" for i in range(n))


def make_marker_data(path, n):
    with open(path, "w") as f:
        f.writelines(f"{g6(math.sin(i) * 9)} {g6(math.cos(i * 1.3) * 9)}\n" for i in range(n))


# The expression-heavy loop: arithmetic, built-in functions and a subroutine call.
LOOP_VUX = f"""sub half x
  return x*0.5+1
end sub
s = 0
for i = 1 to {LOOP}
  s = s+sin(i)*2+sqrt(i)/half(i)-abs(cos(i))
next i
size 10 10
amove 1 5
write s
"""
LOOP_GNUPLOT = f"""half(x) = x*0.5+1
s = 0
do for [i=1:{LOOP}] {{
  s = s+sin(i)*2+sqrt(i)/half(i)-abs(cos(i))
}}
print s
"""
LOOP_LUA = f"""local function half(x) return x*0.5+1 end
local s = 0
for i = 1, {LOOP} do
  s = s+math.sin(i)*2+math.sqrt(i)/half(i)-math.abs(math.cos(i))
end
print(s)
"""

MARKERS_LOOP_VUX = f"""size 20 20
set hei 0.1
for i = 1 to {MARKERS}
  amove 10+9*sin(i) 10+9*cos(i*1.3)
  marker circle
next i
"""


def graph_vux(dataset):
    return f"""size 20 15
begin graph
  size 20 15
  {dataset}
end graph
"""


def gnuplot_plot(data, style):
    return f"""set terminal postscript eps
set output 'gp.eps'
plot '{data}' with {style}
"""


def make_draw_lines(path, n):
    lines = ["size 20 20"]
    for i in range(n // 3):
        x = 1 + (i * 7) % 18
        y = 1 + (i * 11) % 18
        lines.append(f"amove {x} {y}")
        lines.append(f"rline 0.{(i % 9) + 1} -0.{(i % 7) + 1}")
        lines.append(f"box 0.{(i % 5) + 1} 0.{(i % 3) + 1}")
    write(path, "\n".join(lines) + "\n")


def make_text_page(path, n):
    lines = ["size 21 29.7", "set hei 0.3"]
    for i in range(n):
        y = 1 + (i % 80) * 0.34
        lines.append(f"amove 1 {y:.2f}")
        lines.append(f"text Line {i}: x^{{{i % 9 + 2}}} + y_{{i{i % 5}}} = \\alpha^2_k e^{{-t/\\tau}}")
    lines.append("amove 1 28")
    lines.append("begin text width 19")
    for i in range(40):
        lines.append(f"A paragraph of running text, sentence {i}, with x^2 and a_{{n}} inside it")
        lines.append("so that the line breaking has plenty of words to fill and justify.")
    lines.append("end text")
    write(path, "\n".join(lines) + "\n")


def floor_program_note():
    return "reads the data file, writes one \"x y l\" line per point"


class Case:
    def __init__(self, name, vux, peers=(), floor=None, outputs=()):
        self.name = name
        self.vux = vux          # (script file, qualifiers)
        self.peers = list(peers)  # (label, argv)
        self.floor = floor      # argv
        self.outputs = list(outputs)


def build_cases(d, args):
    """Writes every script and data file into d; returns the cases."""
    line_dat = os.path.join(d, "line.dat")
    mark_dat = os.path.join(d, "mark.dat")
    make_line_data(line_dat, POINTS)
    make_marker_data(mark_dat, MARKERS)
    write(os.path.join(d, "startup.vux"), "size 24 18\n\n")
    write(os.path.join(d, "loop.vux"), LOOP_VUX)
    write(os.path.join(d, "loop.gp"), LOOP_GNUPLOT)
    write(os.path.join(d, "loop.lua"), LOOP_LUA)
    write(os.path.join(d, "markloop.vux"), MARKERS_LOOP_VUX)
    make_draw_lines(os.path.join(d, "drawing.vux"), DRAW_LINES)
    make_text_page(os.path.join(d, "textpage.vux"), TEXT_LINES)
    write(os.path.join(d, "linedata.vux"), graph_vux("data line.dat\n  d1 line"))
    write(os.path.join(d, "linebig.vux"), graph_vux("d1 bigfile line.dat autoscale line"))
    write(os.path.join(d, "markgraph.vux"), graph_vux("data mark.dat\n  d1 marker circle"))
    write(os.path.join(d, "line.gp"), gnuplot_plot("line.dat", "lines"))
    write(os.path.join(d, "mark.gp"), gnuplot_plot("mark.dat", "points"))
    gp = shutil.which("gnuplot")
    lua = shutil.which("lua5.4")
    floor = [args.floor, "line.dat", "floor.out"]
    cases = [
        Case("start-up (default 2 lines)", "startup"),
        Case("FOR loop 1M iterations", "loop",
             peers=[("gnuplot", [gp, "loop.gp"]) if gp else None, ("lua5.4", [lua, "loop.lua"]) if lua else None]),
        Case("100k markers, FOR loop", "markloop"),
        Case("200k drawing lines", "drawing"),
        Case("text page, 2000 TEXT lines", "textpage"),
        Case("1M-point line graph, DATA", "linedata",
             peers=[("gnuplot", [gp, "line.gp"]) if gp else None], floor=floor),
        Case("1M-point line graph, BIGFILE", "linebig",
             peers=[("gnuplot", [gp, "line.gp"]) if gp else None], floor=floor),
        Case("100k markers in a graph", "markgraph",
             peers=[("gnuplot", [gp, "mark.gp"]) if gp else None]),
    ]
    for c in cases:
        c.peers = [p for p in c.peers if p]
    return cases


def run_once(argv, cwd):
    """Runs argv in cwd; returns (seconds, peak kB, exit status).

    The peak memory comes from GNU time, a small process of its own: Linux
    keeps a process's peak across exec, so a child forked from this script
    would carry the script's size."""
    report = os.path.join(cwd, ".time")
    start = time.perf_counter()
    with open(os.devnull, "rb") as stdin, open(os.devnull, "wb") as sink:
        status = subprocess.call([TIME, "-f", "%M", "-o", report] + argv, cwd=cwd, stdin=stdin,
                                 stdout=sink, stderr=sink)
    seconds = time.perf_counter() - start
    with open(report) as f:
        peak = int(f.read().split()[-1])
    return seconds, peak, status


def measure(argv, cwd, reps):
    runs = [run_once(argv, cwd) for _ in range(reps)]
    bad = [r for r in runs if r[2] != 0]
    if bad:
        return None
    runs.sort(key=lambda r: r[0])
    mid = runs[len(runs) // 2]
    return statistics.median(r[0] for r in runs), mid[1]


def fmt_time(t):
    if t is None:
        return "failed"
    return f"{t * 1000:.1f} ms" if t < 1 else f"{t:.3f} s"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vux", required=True)
    ap.add_argument("--floor", required=True)
    ap.add_argument("--reps", type=int, default=5)
    ap.add_argument("--keep")
    ap.add_argument("--only")
    args = ap.parse_args()
    args.vux = os.path.abspath(args.vux)
    args.floor = os.path.abspath(args.floor)
    only = set(args.only.split(",")) if args.only else None

    with tempfile.TemporaryDirectory(prefix="vux-bench-") as d:
        cases = build_cases(d, args)
        rows = []
        for c in cases:
            if only and c.vux not in only:
                continue
            vux = measure([args.vux, "/EPS", c.vux], d, args.reps)
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                shutil.copy(os.path.join(d, c.vux + ".eps"), os.path.join(args.keep, c.vux + ".eps"))
            peers = [(label, measure(argv, d, args.reps)) for label, argv in c.peers]
            floor = measure(c.floor, d, args.reps) if c.floor else None
            rows.append((c, vux, peers, floor))
            print_row(c, vux, peers, floor, d)
            sys.stdout.flush()


def print_row(c, vux, peers, floor, d):
    vt = vux[0] if vux else None
    vm = vux[1] if vux else None
    parts = [f"{c.name:32s} vux {fmt_time(vt):>10s}  peak {vm / 1024 if vm else 0:6.1f} MB"]
    for label, m in peers:
        if m is None:
            parts.append(f"{label} failed")
            continue
        ratio = f"{m[0] / vt:.1f}x faster" if vt and vt <= m[0] else (f"{vt / m[0]:.2f}x slower" if vt else "-")
        parts.append(f"{label} {fmt_time(m[0])} ({ratio})")
    if floor:
        parts.append(f"floor {fmt_time(floor[0])} (vux/floor {vt / floor[0]:.2f})" if vt else "floor")
    print(" | ".join(parts))


if __name__ == "__main__":
    main()
