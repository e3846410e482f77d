#!/usr/bin/env python3
"""Times the duplicate search against jdupes, rdfind, rmlint and fdupes on
the benchmark corpus, warm page cache, and checks that all of them find the
same duplicate groups and files (empty files left aside: the other tools skip
them by default). run.sh installs the tools, builds and writes the corpus.

usage: bench/duplicates/compare.py --corpus DIR --build BUILD_DIR [--runs N]
"""
import argparse
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time



def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def files_under(root):
    for folder, _, names in os.walk(root):
        for n in names:
            yield os.path.join(folder, n)


def read_all(paths):
    """Reads every byte of the files once, 1 MiB at a time, on one thread."""
    buf = bytearray(1 << 20)
    for path in paths:
        with open(path, "rb", buffering=0) as f:
            while f.readinto(buf):
                pass


# Each tool: the command, and a parser of its output into (groups, files).

def larkhold_command(build, corpus):
    invoke = os.path.join(build, "tools", "larkhold-invoke")
    probe = subprocess.run([invoke, "scan_directory", "{}"], capture_output=True, text=True)
    if "not found" not in probe.stdout + probe.stderr:
        opts = {"skip_system": False, "skip_hidden": False, "skip_temp": False, "extra_exclude": []}
        args = json.dumps({"path": corpus, "opts": opts})
        return [invoke, "scan_directory", args, "find_duplicates", "{}"], "larkhold-invoke scan_directory + find_duplicates"
    # Until the scanner is there: a plain walk into the cache, then the same command.
    return [os.path.join(build, "bench", "duplicates", "find-duplicates-in-tree"), corpus], "walk + find_duplicates"


def parse_larkhold(out):
    groups = json.loads(out.strip().splitlines()[-1])
    groups = [g for g in groups if g["size"] > 0]
    return len(groups), sum(g["count"] for g in groups), sum(g["count"] * g["size"] for g in groups), \
        [f["path"] for g in groups for f in g["files"]]


def parse_blank_line_groups(out):
    groups, files, current = 0, 0, 0
    for line in out.splitlines() + [""]:
        if line.strip():
            current += 1
        elif current:
            groups, files, current = groups + 1, files + current, 0
    return groups, files


def parse_rdfind(path):
    groups = files = 0
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            files += 1
            groups += line.startswith("DUPTYPE_FIRST_OCCURRENCE")
    return groups, files


def parse_rmlint(path):
    with open(path) as f:
        items = json.load(f)
    dups = [i for i in items if i.get("type") == "duplicate_file" and i.get("size", 0) > 0]
    return sum(1 for i in dups if i.get("is_original")), len(dups)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--corpus", required=True)
    ap.add_argument("--build", required=True)
    a = ap.parse_args()
    a.build, a.corpus = os.path.abspath(a.build), os.path.abspath(a.corpus)

    all_files = list(files_under(a.corpus))
    corpus_bytes = sum(os.path.getsize(p) for p in all_files)
    read_all(all_files)  # warm the page cache

    work = tempfile.mkdtemp(prefix="dupes-bench-")
    rd_out, rm_out = os.path.join(work, "rdfind.txt"), os.path.join(work, "rmlint.json")
    ours, ours_label = larkhold_command(a.build, a.corpus)
    tools = {
        ours_label: (ours, lambda out: parse_larkhold(out)[:2]),
        "jdupes -r": (["jdupes", "-r", "-q", a.corpus], parse_blank_line_groups),
        "rdfind -dryrun true": (["rdfind", "-dryrun", "true", "-outputname", rd_out, a.corpus],
                                lambda out: parse_rdfind(rd_out)),
        "rmlint": (["rmlint", "-T", "df", "-o", "json:" + rm_out, a.corpus], lambda out: parse_rmlint(rm_out)),
        "fdupes -r": (["fdupes", "-r", "-n", "-q", a.corpus], parse_blank_line_groups),
    }

    times = {name: [] for name in tools}
    cpu_times = {name: [] for name in tools}
    counts = {}
    for run in range(a.runs + 1):  # the first round only warms up
        for name, (cmd, parse) in tools.items():  # interleaved, so load changes hit all alike
            t, c = time.perf_counter(), children_cpu()
            res = subprocess.run(cmd, capture_output=True, text=True, cwd=work)
            elapsed, cpu = time.perf_counter() - t, children_cpu() - c
            if res.returncode not in (0, 1) and name != "rmlint":
                sys.exit(f"{name} failed: {res.stderr}")
            if run == 0:
                counts[name] = parse(res.stdout)
                if name == ours_label:
                    _, _, group_bytes, group_paths = parse_larkhold(res.stdout)
            else:
                times[name].append(elapsed)
                cpu_times[name].append(cpu)

    samples = []
    for _ in range(a.runs):
        t = time.perf_counter()
        read_all(group_paths)
        samples.append(time.perf_counter() - t)
    read_once = statistics.median(samples)
    shutil.rmtree(work, ignore_errors=True)

    medians = {name: statistics.median(ts) for name, ts in times.items()}
    fastest_peer = min((n for n in tools if n != ours_label), key=medians.get)
    print(f"corpus: {len(all_files)} files, {corpus_bytes / 1e9:.2f} GB; bytes in groups {group_bytes / 1e9:.3f} GB; "
          f"{os.cpu_count()} logical processors; load average {os.getloadavg()[0]:.1f}")
    print(f"median of {a.runs} runs, warm page cache\n")
    print("| tool | median wall s | ours ÷ tool | median CPU s (user+sys) | groups | files |")
    print("|---|---|---|---|---|---|")
    for name in tools:
        ratio = medians[ours_label] / medians[name]
        g, f = counts[name]
        print(f"| {name} | {medians[name]:.3f} | {ratio:.2f} | {statistics.median(cpu_times[name]):.3f} | {g} | {f} |")
    print(f"| read every byte of the group files once (1 thread) | {read_once:.3f} | "
          f"{medians[ours_label] / read_once:.2f} | | | |")
    agree = len(set(counts.values())) == 1
    print(f"\nall tools agree on groups and files: {'yes' if agree else 'NO'}")
    print(f"ours ÷ fastest other ({fastest_peer}): {medians[ours_label] / medians[fastest_peer]:.2f} (target ≤ 0.5)")
    print(f"ours ÷ one read of the group files: {medians[ours_label] / read_once:.2f} (target ≤ 1.5)")
    return 0 if agree else 1


if __name__ == "__main__":
    sys.exit(main())
