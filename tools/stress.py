#!/usr/bin/env python3
"""The stress campaign: thousands of hostile scripts through the sanitizer build.

Every case (tools/stress_gen.py) is written into a fresh folder and run by
the sanitizer build of vux (AddressSanitizer and UndefinedBehaviorSanitizer,
halting on the first report) under a time limit; every figure it writes is
rendered by Ghostscript at low resolution. A case is a finding when

  signal     vux died of a signal (ASan's SEGV and stack-overflow reports too)
  sanitizer  a sanitizer reported anything else (leaks included)
  timeout    vux did not end within the time limit
  status     the exit status is not 0, 1 or 2, or disagrees with the figure:
             0 without a fresh figure, or an earlier figure changed although
             the run says nothing was written; or an output link was
             replaced by a file
  render     Ghostscript printed an error or failed on the figure
  stray      the run left a temporary file behind

Each finding's folder (OUT/findings/<class>/<case>/) holds the script, its
files, log.txt and repro.sh. The table of counts and the findings grouped by
signature are printed and kept in OUT/summary.md. The exit status is 1 when
anything was found.

    stress.py --vux build-asan/vux [--seed 1] [--cases 6000] [--jobs 8]
              [--timeout 30] [--out build-stress] [--case N]

--case N makes and runs case N of the seed alone and prints its log.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stress_gen  # noqa: E402

CLASSES = ["signal", "sanitizer", "timeout", "status", "render", "stray"]
SANITIZER_EXIT = 86
ENV = {
    "ASAN_OPTIONS": f"halt_on_error=1:detect_leaks=1:exitcode={SANITIZER_EXIT}",
    "UBSAN_OPTIONS": f"halt_on_error=1:print_stacktrace=1:exitcode={SANITIZER_EXIT}",
}
LOG_LIMIT = 100_000  # bytes of each stream kept in a finding's log
EARLIER = b"%!PS\n% an earlier figure that a failed run must leave alone\nshowpage\n"
RENDER_TIMEOUT = "Ghostscript did not end within the time limit"


def run_limited(argv, cwd, stdin, timeout, env=None):
    """Runs argv in its own process group; kills that group at the time limit."""
    proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env, start_new_session=True)
    try:
        out, err = proc.communicate(stdin, timeout=timeout)
        return proc.returncode, out, err, False
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        out, err = proc.communicate()
        return proc.returncode, out, err, True


def private_install(vux, folder):
    """A copy of the program's folder for one case: the binary linked, font/
    shared, exe/ copied, so that a \\presave writes only the case's own
    inittex.ini."""
    bin_dir = os.path.join(folder, ".bin")
    os.makedirs(bin_dir)
    target = os.path.join(bin_dir, "vux")
    try:
        os.link(vux, target)
    except OSError:
        shutil.copy2(vux, target)
    src = os.path.dirname(vux)
    os.symlink(os.path.join(src, "font"), os.path.join(bin_dir, "font"))
    shutil.copytree(os.path.join(src, "exe"), os.path.join(bin_dir, "exe"))
    return target


def write_case(case, folder):
    os.makedirs(folder)
    with open(os.path.join(folder, case.script_name), "wb") as f:
        f.write(case.script)
    for name, data in case.files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    for name, target in case.links.items():
        os.symlink(target, os.path.join(folder, name))
    if case.earlier_figure:
        with open(os.path.join(folder, case.figure), "wb") as f:
            f.write(EARLIER)



def listing(folder):
    found = set()
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if not (root == folder and d == ".bin")]
        for name in files:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def render(path, timeout):
    with open(path, "rb") as f:
        eps = b"EPSF" in f.read(200)
    argv = ["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r20",
            "-sOutputFile=/dev/null"] + (["-dEPSCrop"] if eps else []) + [path]
    status, out, err, timed_out = run_limited(argv, os.path.dirname(path), b"", timeout)
    said = (out + err).decode("latin-1")
    if timed_out:
        return False, said + f"\n{RENDER_TIMEOUT} ({timeout} s)\n"
    return status == 0 and "Error" not in said and "error" not in said, said



def first_source_frame(text):
    for line in text.splitlines():
        m = re.search(r"#\d+ 0x[0-9a-f]+ in (\S+) (\S*/src/\S+)", line)
        if m:
            where = re.sub(r":\d+$", "", m.group(2).split("/src/", 1)[1])
            return f"{m.group(1)} {where}"
    return "no frame in src/"


def sanitizer_signature(err):
    m = re.search(r"(\S+/src/\S+?):\d+:\d+: runtime error: (.*)", err)
    if m:
        message = re.sub(r"-?\d[\d.e+-]*", "N", m.group(2))
        return f"{m.group(1).split('/src/', 1)[1]}: {message}"
    m = re.search(r"ERROR: (\w+Sanitizer): ([\w-]+)", err)
    if m:
        return f"{m.group(1)} {m.group(2)} in {first_source_frame(err)}"
    return "sanitizer report"


def is_crash_report(err):
    return bool(re.search(r"AddressSanitizer: (SEGV|stack-overflow|BUS|FPE|ILL|ABRT)|deadly signal", err))


def render_signature(said):
    if RENDER_TIMEOUT in said:
        return RENDER_TIMEOUT
    m = re.search(r"Error: (/\w+) in (\S+)", said)
    if m:
        return f"{m.group(1)} in {m.group(2)}"
    for line in said.splitlines():
        if "rror" in line:
            return line.strip()[:100]
    return "render failed"


def judge(case, folder, before, status, err, timed_out, timeout):
    """The classes a run falls into, each with a signature, and the renders' output."""
    found = {}
    err_text = err.decode("latin-1")
    if timed_out:
        found["timeout"] = f"no end within {timeout} s ({case.theme})"
    elif status < 0:
        found["signal"] = f"signal {signal.Signals(-status).name} in {first_source_frame(err_text)}"
    elif is_crash_report(err_text):
        kind = re.search(r"AddressSanitizer: ([\w-]+)|(deadly signal)", err_text)
        found["signal"] = f"{kind.group(1) or kind.group(2)} in {first_source_frame(err_text)}"
    elif status == SANITIZER_EXIT or "Sanitizer" in err_text or "runtime error:" in err_text:
        found["sanitizer"] = sanitizer_signature(err_text)
    elif status not in (0, 1, 2):
        found["status"] = f"exit status {status}"

    rendered = ""
    figure = os.path.join(folder, case.figure) if case.figure else ""
    exists = bool(figure) and os.path.isfile(figure)
    content = open(figure, "rb").read() if exists else b""
    fresh = exists and not (case.earlier_figure and content == EARLIER)
    if not timed_out and "signal" not in found and "sanitizer" not in found:
        if status == 0 and figure and not fresh:
            found["status"] = "status 0 without a fresh figure" + (
                " (no input: the run was aborted)" if not case.stdin else "")
        elif status in (1, 2) and case.earlier_figure and content != EARLIER:
            found["status"] = f"status {status} but the earlier figure was changed"
        elif status in (1, 2) and not case.earlier_figure and exists:
            found["status"] = f"status {status} but a figure was written"
        replaced = [n for n in case.links if not os.path.islink(os.path.join(folder, n))]
        if replaced and "status" not in found:
            found["status"] = "the output link was replaced by a file"
    if fresh and status == 0:
        ok, rendered = render(figure, max(60, timeout))
        if not ok:
            found["render"] = render_signature(rendered)

    if timed_out or "signal" in found or "sanitizer" in found:
        return found, rendered  # a run cut short cannot clean up after itself
    after = listing(folder)
    stray = sorted(n for n in after - before
                   if ".tmp" in n or os.path.basename(n).startswith("."))
    exe = os.path.join(folder, ".bin", "exe")
    shipped = set(os.listdir(os.path.join(os.path.dirname(os.path.realpath(
        os.path.join(folder, ".bin", "font"))), "exe")))
    stray += [os.path.join(".bin/exe", n) for n in os.listdir(exe) if n not in shipped]
    if stray:
        found["stray"] = "left behind: " + ", ".join(re.sub(r"\d+", "N", s) for s in stray[:3])
    return found, rendered


def command(case, vux):
    return [vux] + case.args + [case.script_name]


def run_case(case, vux, work, timeout):
    folder = os.path.join(work, f"case-{case.index:05d}")
    shutil.rmtree(folder, ignore_errors=True)
    write_case(case, folder)
    before = listing(folder)
    own_vux = private_install(vux, folder)
    env = dict(os.environ, **ENV)
    env.pop("VUX_NOCONTROLD", None)
    start = time.monotonic()
    status, out, err, timed_out = run_limited(command(case, own_vux), folder, case.stdin, timeout, env)
    seconds = time.monotonic() - start
    found, rendered = judge(case, folder, before, status, err, timed_out, timeout)
    return {"case": case, "folder": folder, "status": status, "out": out, "err": err,
            "timed_out": timed_out, "seconds": seconds, "found": found, "rendered": rendered}


def clip(data):
    text = data.decode("latin-1") if isinstance(data, bytes) else data
    if len(text) > LOG_LIMIT:
        return text[:LOG_LIMIT] + f"\n... ({len(text) - LOG_LIMIT} more bytes)\n"
    return text


def write_log(result, path, seed):
    case = result["case"]
    with open(path, "w", encoding="utf-8", errors="replace") as f:
        f.write(f"{case.describe()}, seed {seed}\n")
        f.write(f"command: {' '.join(['vux'] + case.args + [case.script_name])}\n")
        f.write(f"standard input: {case.stdin!r}\n")
        f.write(f"earlier figure in place: {case.earlier_figure}\n")
        f.write(f"exit status: {result['status']}{' (killed at the time limit)' if result['timed_out'] else ''}\n")
        f.write(f"seconds: {result['seconds']:.2f}\n")
        for cls, sig in result["found"].items():
            f.write(f"finding: {cls}: {sig}\n")
        f.write("\n--- standard output\n" + clip(result["out"]))
        f.write("\n--- standard error\n" + clip(result["err"]))
        if result["rendered"]:
            f.write("\n--- Ghostscript\n" + clip(result["rendered"]))


def keep_finding(result, findings, seed, vux):
    case = result["case"]
    primary = next(c for c in CLASSES if c in result["found"])
    dest = os.path.join(findings, primary, f"case-{case.index:05d}")
    shutil.rmtree(dest, ignore_errors=True)
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    shutil.rmtree(os.path.join(result["folder"], ".bin"), ignore_errors=True)
    shutil.move(result["folder"], dest)
    write_log(result, os.path.join(dest, "log.txt"), seed)
    args = " ".join(f"'{a}'" for a in case.args)
    stdin = "printf '%b' " + repr(case.stdin.decode("latin-1"))
    with open(os.path.join(dest, "repro.sh"), "w") as f:
        f.write("#!/bin/sh\n# Runs this case again with the sanitizer build (the original files\n"
                "# are made again by: tools/stress.py --seed %d --case %d).\n" % (seed, case.index))
        f.write(f"cd \"$(dirname \"$0\")\"\nexport ASAN_OPTIONS='{ENV['ASAN_OPTIONS']}'\n"
                f"export UBSAN_OPTIONS='{ENV['UBSAN_OPTIONS']}'\n"
                f"{stdin} | \"${{VUX:-{os.path.abspath(vux)}}}\" {args} {case.script_name}\n")
    os.chmod(os.path.join(dest, "repro.sh"), 0o755)
    return primary


# The vocabulary lists and how a script shows that it uses a name of each.
VOCABULARY = {
    "verbs": (stress_gen.VERBS, r"(?m)^\s*{}(\s|$)"),
    "block types": (stress_gen.BLOCKS, r"(?m)^\s*begin {}\b"),
    "SET sub-commands": (stress_gen.SET_SUBS, r"(?m)^set .*\b{}\b"),
    "graph sub-commands": (stress_gen.GRAPH_SUBS, r"(?m)^\s*{}\b"),
    "axis options": (stress_gen.AXIS_OPTIONS, r"(?m)^\s*\w*axis .*\b{}\b"),
    "dataset options": (stress_gen.DATASET_OPTIONS, r"(?m)^\s*d\S+ .*\b{}\b"),
    "bar options": (stress_gen.BAR_OPTIONS, r"(?m)^\s*bar .*\b{}\b"),
    "key options": (stress_gen.KEY_OPTIONS, r"\b{}\b"),
    "text primitives": (stress_gen.PRIMITIVES, r"\\{}\b"),
    "functions": (stress_gen.FUNCTIONS, r"\b{}\("),
    "colours": (stress_gen.COLOURS, r"\b{}\b"),
    "markers": (stress_gen.MARKERS, r"\b{}\b"),
    "fonts": (stress_gen.FONTS, r"\b{}\b"),
    "justifications": (stress_gen.JUSTIFY, r"\b(just|justify) {}\b"),
}
PATTERNS = [(title, name, re.compile(pattern.format(re.escape(name))))
            for title, (names, pattern) in VOCABULARY.items() for name in names]


def vocabulary_used(case):
    """The (list, name) pairs of the vocabulary that a case's scripts use."""
    text = b"\n".join([case.script] + [v for k, v in case.files.items() if k.endswith(".vux")])
    text = text.decode("latin-1").lower()
    used = {(title, name) for title, name, pattern in PATTERNS if pattern.search(text)}
    args = " ".join(case.args).lower()
    used |= {("qualifiers", q) for q in stress_gen.QUALIFIERS if q in args}
    return used


def coverage(used):
    """Per list: its size and the names that no script used."""
    lists = dict((title, names) for title, (names, _) in VOCABULARY.items())
    lists["qualifiers"] = stress_gen.QUALIFIERS
    return {title: (len(names), [n for n in names if (title, n) not in used])
            for title, names in lists.items()}


def summary_text(counts, total, signatures, missing, seed, seconds, args):
    lines = [f"# Stress run: seed {seed}, {total} scripts, {args.jobs} workers, "
             f"time limit {args.timeout} s, {seconds / 60:.1f} minutes", "",
             "| scripts | sanitizer reports | signals | time-outs | status faults | render failures | stray files |",
             "| ---: | ---: | ---: | ---: | ---: | ---: | ---: |",
             f"| {total} | {counts['sanitizer']} | {counts['signal']} | {counts['timeout']} | "
             f"{counts['status']} | {counts['render']} | {counts['stray']} |", ""]
    if signatures:
        lines += ["Findings by signature (cases, first cases):", ""]
        for (cls, sig), ids in sorted(signatures.items(), key=lambda kv: (CLASSES.index(kv[0][0]), -len(kv[1]))):
            shown = ", ".join(str(i) for i in sorted(ids)[:5])
            lines.append(f"- {cls}: {sig}: {len(ids)} ({shown})")
        lines.append("")
    lines.append("Vocabulary used by the scripts:")
    lines.append("")
    for title, (n, gone) in missing.items():
        lines.append(f"- {title}: {n - len(gone)} of {n}" + (f" (not used: {', '.join(gone)})" if gone else ""))
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--vux", required=True, help="the sanitizer build's binary")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--cases", type=int, default=6000)
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--timeout", type=int, default=30, help="seconds per run of vux")
    ap.add_argument("--out", default="build-stress")
    ap.add_argument("--case", type=int, help="make and run this case alone")
    args = ap.parse_args()
    vux = os.path.abspath(args.vux)
    if not os.access(vux, os.X_OK):
        sys.exit(f"stress: no program at {vux}")
    if not shutil.which("gs"):
        sys.exit("stress: Ghostscript (gs) is needed to render the figures")
    out = os.path.abspath(args.out)
    work = os.path.join(out, "work")
    findings = os.path.join(out, "findings")
    os.makedirs(work, exist_ok=True)

    if args.case is not None:
        result = run_case(stress_gen.make_case(args.seed, args.case), vux, work, args.timeout)
        log = os.path.join(result["folder"], "log.txt")
        write_log(result, log, args.seed)
        print(open(log, encoding="utf-8").read())
        print(f"(the case's files are in {result['folder']})")
        return 1 if result["found"] else 0

    shutil.rmtree(findings, ignore_errors=True)
    start = time.monotonic()
    counts = {c: 0 for c in CLASSES}
    signatures = {}
    used = set()
    done = 0

    def make_and_run(index):
        case = stress_gen.make_case(args.seed, index)
        return run_case(case, vux, work, args.timeout), vocabulary_used(case)

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(make_and_run, i) for i in range(args.cases)]
        for future in concurrent.futures.as_completed(futures):
            result, case_used = future.result()
            used |= case_used
            done += 1
            for cls, sig in result["found"].items():
                counts[cls] += 1
                signatures.setdefault((cls, sig), []).append(result["case"].index)
            if result["found"]:
                keep_finding(result, findings, args.seed, vux)
            else:
                shutil.rmtree(result["folder"], ignore_errors=True)
            if done % 250 == 0 or done == args.cases:
                print(f"stress: {done}/{args.cases} run, {len(signatures)} signatures so far",
                      flush=True)
    shutil.rmtree(work, ignore_errors=True)
    text = summary_text(counts, args.cases, signatures, coverage(used), args.seed,
                        time.monotonic() - start, args)
    with open(os.path.join(out, "summary.md"), "w") as f:
        f.write(text)
    print()
    print(text)
    print(f"Findings: {findings}/<class>/<case>/ (log.txt, repro.sh); summary: {out}/summary.md")
    return 1 if any(counts.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
