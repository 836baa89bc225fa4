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
GRAPH_CASES = ("linedata", "linebig", "markgraph")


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


def run_timed(argv, cwd):
    """Runs argv in cwd; returns (seconds, exit status)."""
    with open(os.devnull, "rb") as stdin, open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        status = subprocess.call(argv, cwd=cwd, stdin=stdin, stdout=sink, stderr=sink)
        return time.perf_counter() - start, status


def run_peak(argv, cwd):
    """The peak memory of one run of argv in kB, from GNU time: Linux keeps a
    process's peak across exec, so a child forked from this script would
    carry the script's own size."""
    report = os.path.join(cwd, ".time")
    with open(os.devnull, "rb") as stdin, open(os.devnull, "wb") as sink:
        subprocess.call([TIME, "-f", "%M", "-o", report] + argv, cwd=cwd, stdin=stdin, stdout=sink, stderr=sink)
    with open(report) as f:
        return int(f.read().split()[-1])


class Result:
    def __init__(self, seconds, peak_kb):
        self.seconds = seconds
        self.peak_kb = peak_kb


def measure(argv, cwd, reps):
    """Median wall time of reps runs and the peak memory of one more; None when a run failed."""
    runs = [run_timed(argv, cwd) for _ in range(reps)]
    if any(status != 0 for _, status in runs):
        return None
    return Result(statistics.median(t for t, _ in runs), run_peak(argv, cwd))


def fmt_time(r):
    if r is None:
        return "failed"
    t = r.seconds
    return f"{t * 1000:.1f} ms" if t < 1 else f"{t:.2f} s"


def fmt_ratio(vux, other, floor=False):
    """How many times faster vux is than a peer, or vux's time over the floor's."""
    if vux is None or other is None:
        return "-"
    if floor:
        return f"{vux.seconds / other.seconds:.2f}"
    return f"{other.seconds / vux.seconds:.2f}x"


def machine():
    model = "unknown processor"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{model}, {os.cpu_count()} cores"


def version(argv):
    try:
        out = subprocess.run(argv, capture_output=True, text=True, timeout=10)
        return (out.stdout + out.stderr).strip().splitlines()[0]
    except (OSError, IndexError, subprocess.TimeoutExpired):
        return "not found"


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

    print(f"Machine: {machine()}")
    print(f"Peers: {version(['gnuplot', '--version'])}; {version(['lua5.4', '-v'])}")
    print(f"Each time is the median of {args.reps} runs; peak memory from one more run.")
    print()
    print("| case | vux | vux peak | gnuplot | vux faster than gnuplot | lua5.4 | vux faster than lua | floor | vux / floor |")
    print("|---|---|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory(prefix="vux-bench-") as d:
        for c in build_cases(d, args):
            if only and c.vux not in only:
                continue
            vux = measure([args.vux, "/EPS", c.vux], d, args.reps)
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                shutil.copy(os.path.join(d, c.vux + ".eps"), os.path.join(args.keep, c.vux + ".eps"))
            peers = dict((label, measure(argv, d, args.reps)) for label, argv in c.peers)
            floor = measure(c.floor, d, args.reps) if c.floor else None
            gp, lua = peers.get("gnuplot"), peers.get("lua5.4")
            name = c.name
            # A build that reads graph blocks without drawing them writes a near-empty page.
            eps = os.path.join(d, c.vux + ".eps")
            if c.vux in GRAPH_CASES and os.path.exists(eps) and os.path.getsize(eps) < 100_000:
                name += " (graph not drawn by this build)"
            cells = [name, fmt_time(vux), f"{vux.peak_kb / 1024:.1f} MB" if vux else "-",
                     fmt_time(gp) if gp else "-", fmt_ratio(vux, gp),
                     fmt_time(lua) if lua else "-", fmt_ratio(vux, lua),
                     fmt_time(floor) if floor else "-", fmt_ratio(vux, floor, floor=True)]
            print("| " + " | ".join(cells) + " |")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
