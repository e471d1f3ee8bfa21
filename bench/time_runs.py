#!/usr/bin/env python3
"""Times whole processes over a set of files, for bench/e2e_bench.sh.

Usage: bench/time_runs.py ROUNDS FILE_LIST -- LABEL=COMMAND [LABEL=COMMAND ...]
Each round runs every command once, in turn, over all the files (the commands take many
files), so that a busy moment of the machine falls on all of them alike. The best round of
each counts: wall time with a clock of microseconds, and the process's peak memory.
The first command is the one the others are compared with.
"""
import os, shlex, subprocess, sys, time

rounds = int(sys.argv[1])
files = open(sys.argv[2]).read().split("\n")
files = [f for f in files if f]
assert sys.argv[3] == "--"
commands = [arg.split("=", 1) for arg in sys.argv[4:]]
size = sum(os.path.getsize(f) for f in files) / 1048576

best = {}
peak_file = sys.argv[2] + ".peak"
for _ in range(rounds):
    for label, command in commands:
        # GNU time reports the peak memory: a child of this script would count the
        # script's own as well, since the peak survives the exec.
        start = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file] + shlex.split(command) + files,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall = time.perf_counter() - start
        peak = int(open(peak_file).read().split()[-1])
        if label not in best or wall < best[label][0]:
            best[label] = (wall, peak)

for label, _ in commands:
    wall, peak = best[label]
    print(f"{label:28s} {wall:7.3f} s  {size / wall:8.2f} MB/s  peak {peak:7d} KB")
first = commands[0][0]
for label, _ in commands[1:]:
    if label.startswith("xmllint"):
        print(f"throughput ratio ({first} vs {label}): {best[label][0] / best[first][0]:.2f}x")
