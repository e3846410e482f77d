#!/usr/bin/env python3
"""Times scan_directory against the reference walk (on 4 threads, as many as
the scan's pool, and on 8) and other tools, side by side: every round runs each tool once, in turn, so all of them see the same
machine load; medians over the rounds are printed, with the ratio of each
scan_directory's time to each tool's (median of the per-round ratios) and the peak memory.

    compare.py --invoke INVOKE --walk PLAIN_WALK TREE... [--cold] [--runs N]
               [--tools a,b,...] [--modes SCAN_MODES] [--taskset CPUS] [--before INVOKE]

--cold drops the page cache before every single run (root only).
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

OPTS = {"skip_system": False, "skip_hidden": False, "skip_temp": False, "extra_exclude": []}


def drop_caches():
    os.sync()
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


def timed(cmd):
    """Wall seconds and peak resident bytes of one run."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(cmd)}")
    return seconds, usage.ru_maxrss * 1024


def count_files(walk, tree):
    # Not from the scan's answer: parsing it here would grow this process,
    # and a child's peak memory starts from its parent's.
    out = subprocess.run([walk, tree], capture_output=True, check=True, text=True).stdout
    return int(out.split()[0])


def shape_of(tree):
    """What make_tree.py wrote about the tree, if it made it."""
    try:
        with open(tree.rstrip("/") + ".complete") as f:
            return f.read().strip()
    except OSError:
        return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--invoke", required=True)
    ap.add_argument("--walk", required=True)
    ap.add_argument("--cold", action="store_true")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--tools", default="scan_directory,walk-4,walk-8,fd-names,fd-size,gdu")
    ap.add_argument("--modes", help="scan-modes binary: also time the scan with and without read-ahead")
    ap.add_argument("--taskset", help="run every tool on these CPUs only, e.g. 0,1 for a 2-core machine")
    ap.add_argument("--before", help="larkhold-invoke of an earlier build, timed beside this one")
    ap.add_argument("trees", nargs="+")
    args = ap.parse_args()
    fd = shutil.which("fdfind") or shutil.which("fd")
    gdu = shutil.which("gdu")

    for tree in map(os.path.abspath, args.trees):  # the scan takes absolute paths only
        tools = {
            "scan_directory": [args.invoke, "scan_directory", json.dumps({"path": tree, "opts": OPTS})],
            "walk-4": [args.walk, tree, "4"],
            "walk-8": [args.walk, tree, "8"],
            "fd-names": [fd, "--hidden", "--no-ignore", "--type", "f", ".", tree],
            "fd-size": [fd, "--hidden", "--no-ignore", "--type", "f", "--size", "+0b", ".", tree],
            "gdu": [gdu, "--non-interactive", "--no-progress", "--summarize", tree],
        }
        tools = {k: v for k, v in tools.items() if k in args.tools.split(",") and v[0]}
        if args.before:
            tools["scan (before)"] = [args.before] + tools["scan_directory"][1:]
        if args.modes:
            for mode in ("synchronous", "read-ahead"):
                tools[f"mode {mode}"] = [args.modes, tree, mode]
        if args.taskset:
            tools = {k: ["taskset", "-c", args.taskset] + v for k, v in tools.items()}
        files = count_files(args.walk, tree)
        samples = {name: [] for name in tools}
        peaks = {name: [] for name in tools}
        ratios = {name: [] for name in tools}
        load_before = os.getloadavg()[0]
        if not args.cold:
            for cmd in tools.values():
                timed(cmd)  # warm-up
        for _ in range(args.runs):
            this_round = {}
            for name, cmd in tools.items():
                if args.cold:
                    drop_caches()
                seconds, peak = timed(cmd)
                this_round[name] = seconds
                samples[name].append(seconds)
                peaks[name].append(peak)
            for name in tools:
                ratios[name].append(this_round["scan_directory"] / this_round[name])
        load = os.getloadavg()
        cpus = f"CPUs {args.taskset}" if args.taskset else f"{os.cpu_count()} cores"
        print(f"{tree}: {shape_of(tree) or f'{files} files'}, {'cold' if args.cold else 'warm'} cache, median of {args.runs} rounds,"
              f" load average {load_before:.1f} before, {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} after, {cpus}")
        for name in tools:
            m = statistics.median(samples[name])
            peak = max(peaks[name])
            print(f"  {name:15s} {m * 1000:8.0f} ms  (min {min(samples[name]) * 1000:6.0f})"
                  f"  scan_directory / this {statistics.median(ratios[name]):5.2f}"
                  f"  peak {peak / 2**20:7.1f} MiB = {peak / max(files, 1):6.0f} B/file")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
