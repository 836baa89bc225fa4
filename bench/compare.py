#!/usr/bin/env python3
"""Times whole runs of vux beside gnuplot, Lua 5.4 and floor programs.

Every case is generated into a temporary folder that is removed at the end.
The commands of a case run in turn (vux, peer, floor, vux, peer, floor ...),
so that a drift of the machine falls on all of them alike. The table shows
the median wall time of each command, the peak memory of one more run, and
each ratio as the median of the ratios of the runs made side by side.

    compare.py --vux build-bench/vux --floor build-bench/vux_floor
               --hello build-bench/vux_hello [--reps 5] [--cpu N]
               [--keep DIR] [--only NAME,NAME]

Every run is pinned to one processor (the last this script may use, or
--cpu N), so that no run moves between processors halfway.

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
# The data file of the memory case: this many copies of the line graph's.
BIG_COPIES = 10
MARKERS = 100_000
LOOP = 1_000_000
DRAW_LINES = 200_000
TEXT_LINES = 2_000
# Start-up is short: it runs this many times the repetitions of the others.
STARTUP_REPS = 20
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


STARTUP_VUX = """size 10 10
amove 1 1
box 2 2
"""

# The expression-heavy loop: arithmetic, built-in functions and a subroutine call.
LOOP_VUX = f"""size 10 10
sub half x
  return x*0.5+1
end sub
s = 0
for i = 1 to {LOOP}
  s = s+sin(i)*2+sqrt(i)/half(i)-abs(cos(i))
next i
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

# The plain loop: one assignment with one built-in function.
PLAIN_VUX = f"""size 10 10
s = 0
for i = 1 to {LOOP}
  s = s+sin(i)*2
next i
amove 1 5
write s
"""
PLAIN_GNUPLOT = f"""s = 0
do for [i=1:{LOOP}] {{
  s = s+sin(i)*2
}}
print s
"""
PLAIN_LUA = f"""local s = 0
for i = 1, {LOOP} do
  s = s+math.sin(i)*2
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


# Reading DATA only: the x axis lies beside the data, so no point is drawn.
def read_only_vux(data):
    return graph_vux(f"xaxis min 5 max 6\n  data {data}\n  d1 line")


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


def text_line_y(i):
    return 1 + (i % 80) * 0.34


def make_text_page(path, n):
    lines = ["size 21 29.7", "set hei 0.3"]
    for i in range(n):
        lines.append(f"amove 1 {text_line_y(i):.2f}")
        lines.append(f"text Line {i}: x^{{{i % 9 + 2}}} + y_{{i{i % 5}}} = \\alpha^2_k e^{{-t/\\tau}}")
    lines.append("amove 1 28")
    lines.append("begin text width 19")
    for i in range(40):
        lines.append(f"A paragraph of running text, sentence {i}, with x^2 and a_{{n}} inside it")
        lines.append("so that the line breaking has plenty of words to fill and justify.")
    lines.append("end text")
    write(path, "\n".join(lines) + "\n")


# The same 2,000 lines as gnuplot labels in its enhanced text mode.
def make_text_page_gnuplot(path, n):
    lines = ["set terminal postscript eps enhanced size 21cm,29.7cm", "set output 'gp.eps'",
             "unset border", "unset tics", "unset key"]
    for i in range(n):
        y = text_line_y(i) / 29.7
        lines.append(f"set label {i + 1} \"Line {i}: x^{{{i % 9 + 2}}} + y_{{i{i % 5}}} = "
                     f"{{/Symbol a}}^2_k e^{{-t/{{/Symbol t}}}}\" at screen 0.05,{y:.4f}")
    lines.append("plot [0:1][0:1] -1 notitle")  # the labels only: the line lies below the page
    write(path, "\n".join(lines) + "\n")


class Case:
    def __init__(self, name, vux, peers=(), floor=None, unit=None, peak_unit=None, reps=1):
        self.name = name
        self.vux = vux              # the script's name, without ".vux"
        self.peers = list(peers)    # (label, argv); a peer that writes gp.eps has its size shown
        self.floor = floor          # argv
        self.unit = unit            # (count, name): the output's bytes a unit are shown
        self.peak_unit = peak_unit  # (count, name): the peak memory's bytes a unit are shown
        self.reps = reps            # times the repetitions asked for


def build_cases(d, args, only):
    """Writes every script and data file into d; returns the cases."""
    line_dat = os.path.join(d, "line.dat")
    mark_dat = os.path.join(d, "mark.dat")
    make_line_data(line_dat, POINTS)
    make_marker_data(mark_dat, MARKERS)
    if not only or "readbig" in only:
        with open(os.path.join(d, "big.dat"), "wb") as big, open(line_dat, "rb") as line:
            piece = line.read()
            for _ in range(BIG_COPIES):
                big.write(piece)
    write(os.path.join(d, "startup.vux"), STARTUP_VUX)
    write(os.path.join(d, "loop.vux"), LOOP_VUX)
    write(os.path.join(d, "loop.gp"), LOOP_GNUPLOT)
    write(os.path.join(d, "loop.lua"), LOOP_LUA)
    write(os.path.join(d, "plainloop.vux"), PLAIN_VUX)
    write(os.path.join(d, "plainloop.gp"), PLAIN_GNUPLOT)
    write(os.path.join(d, "plainloop.lua"), PLAIN_LUA)
    write(os.path.join(d, "markloop.vux"), MARKERS_LOOP_VUX)
    make_draw_lines(os.path.join(d, "drawing.vux"), DRAW_LINES)
    make_text_page(os.path.join(d, "textpage.vux"), TEXT_LINES)
    make_text_page_gnuplot(os.path.join(d, "textpage.gp"), TEXT_LINES)
    write(os.path.join(d, "readbig.vux"), read_only_vux("big.dat"))
    write(os.path.join(d, "linedata.vux"), graph_vux("data line.dat\n  d1 line"))
    write(os.path.join(d, "linebig.vux"), graph_vux("d1 bigfile line.dat autoscale line"))
    write(os.path.join(d, "markgraph.vux"), graph_vux("data mark.dat\n  d1 marker circle"))
    write(os.path.join(d, "line.gp"), gnuplot_plot("line.dat", "lines"))
    write(os.path.join(d, "mark.gp"), gnuplot_plot("mark.dat", "points"))
    gp = shutil.which("gnuplot")
    lua = shutil.which("lua5.4")
    floor = [args.floor, "line.dat", "floor.out"]
    big_points = POINTS * BIG_COPIES
    cases = [
        Case("start-up, one box (floor: C++ hello-world)", "startup", floor=[args.hello],
             reps=STARTUP_REPS),
        Case("FOR loop 1M iterations", "loop",
             peers=[("gnuplot", [gp, "loop.gp"]) if gp else None, ("lua5.4", [lua, "loop.lua"]) if lua else None]),
        Case("plain FOR loop 1M iterations", "plainloop",
             peers=[("gnuplot", [gp, "plainloop.gp"]) if gp else None,
                    ("lua5.4", [lua, "plainloop.lua"]) if lua else None]),
        Case("100k markers, FOR loop", "markloop", unit=(MARKERS, "marker")),
        Case("200k drawing lines", "drawing"),
        Case("text page, 2000 TEXT lines", "textpage",
             peers=[("gnuplot", [gp, "textpage.gp"]) if gp else None], unit=(TEXT_LINES, "line")),
        Case("1M-point line graph, DATA", "linedata",
             peers=[("gnuplot", [gp, "line.gp"]) if gp else None], floor=floor),
        Case("1M-point line graph, BIGFILE", "linebig",
             peers=[("gnuplot", [gp, "line.gp"]) if gp else None], floor=floor),
        Case("100k markers in a graph", "markgraph",
             peers=[("gnuplot", [gp, "mark.gp"]) if gp else None], unit=(MARKERS, "marker")),
        Case("10M points read by DATA, none drawn (floor: reading them)", "readbig",
             floor=[args.floor, "big.dat"], peak_unit=(big_points, "point")),
    ]
    for c in cases:
        c.peers = [p for p in c.peers if p]
    return cases


def run_timed(argv, cwd):
    """Runs argv in cwd; returns (seconds, exit status). posix_spawn starts a
    run at a small, steady cost, which matters for the short ones."""
    with open(os.devnull, "rb") as stdin, open(os.devnull, "wb") as sink:
        actions = [(os.POSIX_SPAWN_DUP2, stdin.fileno(), 0), (os.POSIX_SPAWN_DUP2, sink.fileno(), 1),
                   (os.POSIX_SPAWN_DUP2, sink.fileno(), 2)]
        here = os.getcwd()
        os.chdir(cwd)
        try:
            start = time.perf_counter()
            pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
            _, status = os.waitpid(pid, 0)
            seconds = time.perf_counter() - start
        finally:
            os.chdir(here)
        return seconds, os.waitstatus_to_exitcode(status)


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
    def __init__(self, times, peak_kb):
        self.times = times  # seconds of each run, in the order they ran
        self.seconds = statistics.median(times)
        self.peak_kb = peak_kb


def measure_side_by_side(commands, cwd, reps):
    """Runs the commands in turn, reps rounds; a Result per command, None for
    one whose run failed."""
    times = [[] for _ in commands]
    failed = [False] * len(commands)
    for _ in range(reps):
        for k, argv in enumerate(commands):
            seconds, status = run_timed(argv, cwd)
            times[k].append(seconds)
            failed[k] = failed[k] or status != 0
    return [None if failed[k] else Result(times[k], run_peak(argv, cwd)) for k, argv in enumerate(commands)]


def fmt_time(r):
    if r is None:
        return "failed"
    t = r.seconds
    if t < 0.01:
        return f"{t * 1000:.2f} ms"
    return f"{t * 1000:.1f} ms" if t < 1 else f"{t:.2f} s"


def fmt_ratio(vux, other, floor=False):
    """How many times faster vux is than a peer, or vux's time over the
    floor's: the median of the ratios of the runs made side by side."""
    if vux is None or other is None:
        return "-"
    if floor:
        return f"{statistics.median(v / o for v, o in zip(vux.times, other.times)):.2f}"
    return f"{statistics.median(o / v for v, o in zip(vux.times, other.times)):.2f}x"


def fmt_bytes(n):
    return f"{n / 1e6:.1f} MB" if n >= 100_000 else f"{n / 1e3:.1f} kB"


def fmt_output(vux_bytes, gp_bytes, unit):
    """The output's size, its bytes a unit, and gnuplot's beside it."""
    if vux_bytes is None:
        return "-"
    count, name = unit
    cell = f"{fmt_bytes(vux_bytes)}, {vux_bytes / count:.0f} B a {name}"
    if gp_bytes is not None:
        cell += f" (gnuplot {fmt_bytes(gp_bytes)}, {gp_bytes / count:.0f} B)"
    return cell


def fmt_peak(r, unit):
    if r is None:
        return "-"
    cell = f"{r.peak_kb / 1024:.1f} MB"
    if unit:
        cell += f", {r.peak_kb * 1024 / unit[0]:.1f} B a {unit[1]}"
    return cell


def size_or_none(path):
    return os.path.getsize(path) if os.path.exists(path) else None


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
    ap.add_argument("--hello", required=True)
    ap.add_argument("--reps", type=int, default=5)
    ap.add_argument("--cpu", type=int)
    ap.add_argument("--keep")
    ap.add_argument("--only")
    args = ap.parse_args()
    args.vux = os.path.abspath(args.vux)
    args.floor = os.path.abspath(args.floor)
    args.hello = os.path.abspath(args.hello)
    only = set(args.only.split(",")) if args.only else None
    # The runs inherit the script's processor.
    cpu = args.cpu if args.cpu is not None else max(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cpu})

    print(f"Machine: {machine()}; load average {os.getloadavg()[0]:.1f} at the start; "
          f"every run on processor {cpu}")
    print(f"Peers: {version(['gnuplot', '--version'])}; {version(['lua5.4', '-v'])}")
    print(f"Each time is the median of {args.reps} runs ({args.reps * STARTUP_REPS} for start-up), "
          "each ratio the median of the runs side by side; peak memory from one more run.")
    print()
    print("| case | vux | vux peak | vux output | gnuplot | vux faster than gnuplot | lua5.4 "
          "| vux faster than lua | floor | vux / floor |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory(prefix="vux-bench-") as d:
        for c in build_cases(d, args, only):
            if only and c.vux not in only:
                continue
            gp_eps = os.path.join(d, "gp.eps")
            if os.path.exists(gp_eps):
                os.remove(gp_eps)
            commands = [[args.vux, "/EPS", c.vux]] + [argv for _, argv in c.peers]
            if c.floor:
                commands.append(c.floor)
            results = measure_side_by_side(commands, d, args.reps * c.reps)
            vux = results[0]
            peers = dict((label, results[1 + k]) for k, (label, _) in enumerate(c.peers))
            floor = results[-1] if c.floor else None
            eps = os.path.join(d, c.vux + ".eps")
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                shutil.copy(eps, os.path.join(args.keep, c.vux + ".eps"))
            gp, lua = peers.get("gnuplot"), peers.get("lua5.4")
            name = c.name
            # A build that reads graph blocks without drawing them writes a near-empty page.
            if c.vux in GRAPH_CASES and os.path.exists(eps) and os.path.getsize(eps) < 100_000:
                name += " (graph not drawn by this build)"
            output = fmt_output(size_or_none(eps), size_or_none(gp_eps) if gp else None, c.unit) if c.unit else "-"
            cells = [name, fmt_time(vux), fmt_peak(vux, c.peak_unit), output,
                     fmt_time(gp) if gp else "-", fmt_ratio(vux, gp),
                     fmt_time(lua) if lua else "-", fmt_ratio(vux, lua),
                     fmt_time(floor) if floor else "-", fmt_ratio(vux, floor, floor=True)]
            print("| " + " | ".join(cells) + " |")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
