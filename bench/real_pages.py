#!/usr/bin/env python3
"""Times vorl and xmllint --html --format side by side on real documentation pages.

Usage: bench/real_pages.py VORL ROUNDS FOLDER [FOLDER ...]
Three sets are taken from the HTML files under the folders: the five largest pages, each
run alone; up to 1,600 pages in one process; and the same pages with one process each.
The programs take turns, ROUNDS times, and the best round of each counts: wall time and
the largest peak memory of its processes. The output is thrown away.
"""
import os, shutil, subprocess, sys, time

vorl, rounds, folders = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
pages = []
for folder in folders:
    for root, _, names in os.walk(folder):
        for name in names:
            if name.endswith((".html", ".htm")):
                path = os.path.join(root, name)
                if os.path.isfile(path) and not os.path.islink(path):
                    pages.append(path)
pages.sort()
if not pages:
    sys.exit("no pages under " + " ".join(folders) + " (bench/install_real_pages.sh installs some)")
largest = sorted(pages, key=os.path.getsize, reverse=True)[:5]
# An even spread over every package rather than the first 1,600 names of one.
step = max(1, len(pages) // 1600)
many = pages[::step][:1600]

programs = [("vorl", [vorl, "-q", "--force-output", "yes"])]
if shutil.which("xmllint"):
    programs.append(("xmllint", ["xmllint", "--html", "--format"]))
peak_file = "/tmp/real_pages.%d.peak" % os.getpid()


def one(command, files):
    """Wall seconds and peak KiB of one process over `files`."""
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file] + command + files,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    return wall, int(open(peak_file).read().split()[-1])


def measure(files, per_page):
    best = {}
    for _ in range(rounds):
        for label, command in programs:
            if per_page:
                runs = [one(command, [f]) for f in files]
                wall, peak = sum(r[0] for r in runs), max(r[1] for r in runs)
            else:
                wall, peak = one(command, files)
            if label not in best or wall < best[label][0]:
                best[label] = (wall, peak)
    return best


def mb(files):
    return sum(os.path.getsize(f) for f in files) / 1048576


rows = [("%s (%.1f MB)" % (os.path.relpath(p, "/usr/share/doc") if p.startswith("/usr/share/doc") else p,
                           mb([p])), [p], False) for p in largest]
rows.append(("%d pages, one process (%.1f MB)" % (len(many), mb(many)), many, False))
rows.append(("%d pages, one process each" % len(many), many, True))

print("%-62s %10s %10s %7s %10s %10s" % ("pages", "vorl s", "xmllint s", "ratio", "vorl KiB", "xmllint KiB"))
for label, files, per_page in rows:
    best = measure(files, per_page)
    v = best["vorl"]
    x = best.get("xmllint")
    print("%-62s %10.3f %10s %7s %10d %10s" % (
        label[:62], v[0], "%.3f" % x[0] if x else "-", "%.2f" % (x[0] / v[0]) if x else "-", v[1],
        str(x[1]) if x else "-"), flush=True)
print("ratio: xmllint's time over vorl's (above 1: vorl is faster); best of %d rounds" % rounds)
if os.path.exists(peak_file):
    os.remove(peak_file)
