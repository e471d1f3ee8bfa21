#!/usr/bin/env python3
"""Runs vorl over pathological documents, each shape at four sizes that double, under the
default options, -i, -asxhtml and -c, and prints one row per shape and options: CPU time
(user + system), output bytes and peak memory at each size, and the largest growth of each
from one size to the next (a linear program grows by 2 per doubling).

Usage: pathological.py VORL WORK_DIR [SCALE]
SCALE (default 1) multiplies every size; the output is counted, never stored. The time is
the least of REPEATS runs (environment, default 3).
"""
import os
import subprocess
import sys


def repeat(unit, n):
    return unit * n


# name, base count, builder of the document for a count (bytes)
SHAPES = [
    ("deep divs", 125_000, lambda n: repeat(b"<div>", n) + b"x"),
    ("deep spans", 125_000, lambda n: repeat(b"<span>", n) + b"x"),
    ("deep fonts", 125_000, lambda n: repeat(b"<font face=x>", n) + b"x"),
    ("deep tables", 31_250, lambda n: repeat(b"<table><tr><td>", n) + b"x"),
    ("deep lists", 62_500, lambda n: repeat(b"<ul><li>", n) + b"x"),
    ("misnested b i", 125_000, lambda n: repeat(b"<b><i>x</b>y</i>", n)),
    ("unclosed fonts in p", 25_000, lambda n: repeat(b"<p><font face=x>text", n)),
    ("unclosed b i u in p", 25_000, lambda n: repeat(b"<p><b><i><u>text", n)),
    ("unclosed fonts in div", 25_000, lambda n: repeat(b"<div><font color=red size=2>text", n)),
    ("siblings", 125_000, lambda n: repeat(b"<span>x</span>", n)),
    ("sibling paragraphs", 125_000, lambda n: repeat(b"<p>x\n", n)),
    ("huge text", 4_000_000, lambda n: b"<p>" + repeat(b"word ", n // 5)),
    ("huge attribute", 4_000_000, lambda n: b'<p title="' + repeat(b"v", n) + b'">x'),
    ("huge comment", 4_000_000, lambda n: b"<!--" + repeat(b"c", n) + b"-->x"),
    ("many attributes", 125_000, lambda n: b"<p" + b"".join(b" a%d=x" % i for i in range(n)) + b">x"),
]

OPTIONS = [("defaults", []), ("-i", ["-i"]), ("-asxhtml", ["-asxhtml"]), ("-c", ["-c"])]


REPEATS = int(os.environ.get("REPEATS", "3"))


def run(vorl, args, path):
    """CPU seconds, output bytes and peak memory (KiB) of one run. The child's own resource
    usage gives microseconds; GNU time's hundredths of a second were a quarter of the
    smallest cells."""
    proc = subprocess.Popen([vorl, "-q", "--show-warnings", "no"] + args + [path],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    count = 0
    while True:
        chunk = proc.stdout.read(1 << 20)
        if not chunk:
            break
        count += len(chunk)
    proc.stdout.close()
    _, _, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0
    return usage.ru_utime + usage.ru_stime, count, usage.ru_maxrss


def growth(values):
    worst = 0.0
    for a, b in zip(values, values[1:]):
        worst = max(worst, (b / a) if a > 0 else (1.0 if b == 0 else float("inf")))
    return worst


def human(n):
    for unit in ("", "K", "M", "G"):
        if n < 1000:
            return "%.0f%s" % (n, unit) if unit == "" or n >= 100 else "%.1f%s" % (n, unit)
        n /= 1000.0
    return "%.1fT" % n


def main():
    vorl, work = sys.argv[1], sys.argv[2]
    scale = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
    shapes = [s for s in SHAPES if len(sys.argv) <= 4 or s[0] in sys.argv[4:]]
    print("%-22s %-9s %-30s %-30s %-30s %s" % ("shape", "options", "cpu seconds", "output bytes",
                                             "peak memory (KiB)", "growth t/out/mem"))
    over = []
    for name, base, build in shapes:
        counts = [int(base * scale) * (1 << k) for k in range(4)]
        paths = []
        for k, n in enumerate(counts):
            path = os.path.join(work, "%s-%d.html" % (name.replace(" ", "-"), k))
            with open(path, "wb") as f:
                f.write(build(n))
            paths.append(path)
        for label, args in OPTIONS:
            # The least CPU time of a few runs: on a busy machine one run can take twice
            # as long as the next, which no growth figure survives.
            runs = [[run(vorl, args, p) for p in paths] for _ in range(REPEATS)]
            results = runs[0]
            times = [max(min(r[k][0] for r in runs), 0.001) for k in range(len(paths))]
            outs = [r[1] for r in results]
            mems = [r[2] for r in results]
            g = (growth(times), growth(outs), growth(mems))
            mark = " <" if max(g) > 2.2 else ""
            if mark:
                over.append((name, label, g))
            print("%-22s %-9s %-30s %-30s %-30s %.2f/%.2f/%.2f%s" % (
                name, label, " ".join("%.3f" % t for t in times), " ".join(human(o) for o in outs),
                " ".join(str(m) for m in mems), g[0], g[1], g[2], mark), flush=True)
        for p in paths:
            os.remove(p)
    print()
    print("sizes: each shape at its base count times 1, 2, 4 and 8 (scale %g); time: least of %d runs"
          % (scale, REPEATS))
    print("rows growing by more than 2.2 per doubling: %d" % len(over))
    for name, label, g in over:
        print("  %s %s: %.2f/%.2f/%.2f" % (name, label, g[0], g[1], g[2]))


if __name__ == "__main__":
    main()
