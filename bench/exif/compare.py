#!/usr/bin/env python3
"""Times get_image_dates over the generated JPEGs against
`exiv2 -g Exif.Photo.DateTimeOriginal -Pv` and `exiftool -fast2
-DateTimeOriginal` on the same files, warm page cache, and checks that all
three read the same dates. Run by run.sh, which installs the tools, builds
and writes the files.

usage: bench/exif/compare.py --files DIR --build BUILD_DIR [--runs N]

Rows:
- get_image_dates alone, timed inside dates-in-tree (cache filled directly);
- larkhold-invoke scan_directory + get_image_dates, the whole process, and
  the difference to scan_directory alone (when scan_directory exists);
- exiv2 and exiftool, the whole process, every file named on one command.
exiftool needs minutes for 10,000 files here, so it runs once.
"""
import argparse
import json
import os
import subprocess
import sys
import time


def run(cmd):
    return subprocess.run(cmd, check=True, capture_output=True, text=True)


def best_of(runs, cmd, warm_up=True):
    """The best time of `runs` runs and the last run's output."""
    if warm_up:
        run(cmd)
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        out = run(cmd).stdout
        times.append(time.perf_counter() - t)
    return min(times), out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--files", required=True)
    ap.add_argument("--build", required=True)
    args = ap.parse_args()
    invoke = os.path.join(args.build, "tools", "larkhold-invoke")
    dates_in_tree = os.path.join(args.build, "bench", "exif", "dates-in-tree")
    tree = os.path.join(os.path.abspath(args.files), "files")  # commands take absolute paths only
    files = sorted(os.path.join(d, n) for d, _, names in os.walk(tree) for n in names)
    for f in files:  # warm the page cache
        with open(f, "rb") as fh:
            fh.read()
    listing = os.path.join(args.files, "list")
    open(listing, "w").write("\n".join(files) + "\n")

    command_times = []
    for _ in range(args.runs + 1):  # the first is the warm-up
        answer = run([dates_in_tree, tree])
        command_times.append(float(answer.stderr))
    rows = [("get_image_dates alone (timed inside dates-in-tree)", min(command_times[1:]))]
    ours = sorted(i["exif_date"] or "-" for i in json.loads(answer.stdout))

    scan_args = json.dumps({"path": tree, "opts": {"skip_system": True, "skip_hidden": True, "skip_temp": True,
                                                   "extra_exclude": []}})
    if subprocess.run([invoke, "scan_directory", scan_args], capture_output=True).returncode == 0:
        scan, _ = best_of(args.runs, [invoke, "scan_directory", scan_args])
        both, _ = best_of(args.runs, [invoke, "scan_directory", scan_args, "get_image_dates", "{}"])
        rows += [("larkhold-invoke scan_directory + get_image_dates", both),
                 ("  get_image_dates there (difference to scan_directory alone)", both - scan)]
    else:
        print("scan_directory is not available: the larkhold-invoke rows are left out")

    exiv2_time, exiv2_out = best_of(args.runs, ["exiv2", "-g", "Exif.Photo.DateTimeOriginal", "-Pv"] + files)
    exiftool_time, exiftool_out = best_of(1, ["exiftool", "-q", "-fast2", "-s3", "-DateTimeOriginal", "-@", listing],
                                          warm_up=False)
    rows += [("exiv2 -g Exif.Photo.DateTimeOriginal -Pv FILES...", exiv2_time),
             ("exiftool -q -fast2 -s3 -DateTimeOriginal -@ LIST (one run)", exiftool_time)]

    # The times mean something only when the three read the same dates.
    exiv2 = sorted(" ".join(line.split()[-2:]) for line in exiv2_out.splitlines())
    exiftool = sorted(exiftool_out.splitlines())
    if not (ours == exiv2 == exiftool) or len(ours) != len(files):
        sys.exit("the three readers disagree on the dates")
    print(f"{len(files)} JPEGs, warm page cache, best of {args.runs} runs")
    for name, seconds in rows:
        print(f"{seconds * 1000:10.1f} ms  {seconds * 1e6 / len(files):8.2f} us/file  {name}")


if __name__ == "__main__":
    main()
