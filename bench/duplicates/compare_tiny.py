#!/usr/bin/env python3
"""The duplicate search on the tiny-files corpus against its floor, side by
side: each round runs find_duplicates (find-duplicates-in-tree: the files
listed into the cache, then the command through the dispatcher, answer
included; the listing is not timed) and hash-files (every file read and
hashed whole with SHA-256 on a pool as large as the search's) once each.
Prints the medians and the median of the per-round ratios.

usage: compare_tiny.py --build BUILD_DIR --corpus DIR [--runs N] [--taskset CPUS] [--before FIND_IN_TREE]
"""
import argparse
import os
import re
import statistics
import subprocess


def run(cmd, pattern):
    out = subprocess.run(cmd, capture_output=True, text=True, check=True)
    m = re.search(pattern, out.stdout + out.stderr)
    if not m:
        raise SystemExit(f"no timing in the output of {cmd[0]}")
    return float(m.group(1))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--corpus", required=True)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--taskset", help="run both on these CPUs only, e.g. 0,1 for a 2-core machine")
    ap.add_argument("--before", help="find-duplicates-in-tree of an earlier build, timed beside this one")
    args = ap.parse_args()
    prefix = ["taskset", "-c", args.taskset] if args.taskset else []
    search = prefix + [os.path.join(args.build, "bench", "duplicates", "find-duplicates-in-tree"), args.corpus]
    floor = prefix + [os.path.join(args.build, "bench", "duplicates", "hash-files"), args.corpus]
    before = prefix + [args.before, args.corpus] if args.before else None
    run(search, r"search ([0-9.]+) s")  # warm-up: the corpus into the page cache
    searches, floors, ratios, befores = [], [], [], []
    for _ in range(args.runs):
        s = run(search, r"search ([0-9.]+) s")
        f = run(floor, r"in ([0-9.]+) s on")
        if before:
            befores.append(run(before, r"search ([0-9.]+) s"))
        searches.append(s)
        floors.append(f)
        ratios.append(s / f)
    load = os.getloadavg()
    cpus = args.taskset or f"{os.cpu_count()} cores"
    print(f"tiny files ({args.corpus}), warm cache, median of {args.runs} rounds, {cpus},"
          f" load average {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}")
    print(f"  find_duplicates        {statistics.median(searches) * 1000:7.0f} ms (min {min(searches) * 1000:.0f})")
    print(f"  read + SHA-256 floor   {statistics.median(floors) * 1000:7.0f} ms (min {min(floors) * 1000:.0f})")
    if befores:
        print(f"  find_duplicates before {statistics.median(befores) * 1000:7.0f} ms (min {min(befores) * 1000:.0f})")
    print(f"  find_duplicates / floor {statistics.median(ratios):.2f}")


if __name__ == "__main__":
    main()
