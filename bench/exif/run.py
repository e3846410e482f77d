#!/usr/bin/env python3
"""Times get_image_dates over 10,000 small camera-like JPEGs against
`exiv2 -g Exif.Photo.DateTimeOriginal -Pv` and `exiftool -fast2
-DateTimeOriginal` on the same files, warm page cache, after checking that
all three read the same dates.

usage: bench/exif/run.py [--count N] [--runs N] [--files DIR] [--build BUILD_DIR]

Installs exiv2, exiftool and ImageMagick from Debian when they are missing
and writes the files with make_jpegs.py when they are not there yet.

Rows:
- get_image_dates alone, timed inside dates-in-tree (cache filled directly);
- larkhold-invoke scan_directory + get_image_dates, the whole process, and
  the difference to scan_directory alone (when scan_directory exists);
- exiv2 and exiftool, the whole process, every file named on one command.
exiftool needs minutes for 10,000 files here, so it runs once.
"""
import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PEERS = {"exiv2": "exiv2", "exiftool": "libimage-exiftool-perl", "convert": "imagemagick"}


def ensure_peers():
    missing = [pkg for tool, pkg in PEERS.items() if shutil.which(tool) is None]
    if missing:
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing,
                       check=True, env=env)


def build(build_dir):
    subprocess.run(["cmake", "-S", REPO, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DLARKHOLD_BUILD_SHELL=OFF", "-DLARKHOLD_BUILD_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "larkhold-invoke", "dates-in-tree"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "tools", "larkhold-invoke"), os.path.join(build_dir, "bench", "exif",
                                                                              "dates-in-tree")


def ensure_files(root, count):
    """The same bytes every time: rewritten only when the count or the generator changed."""
    generator = os.path.join(HERE, "make_jpegs.py")
    stamp = "%d %s" % (count, hashlib.sha256(open(generator, "rb").read()).hexdigest()[:16])
    stamp_path = os.path.join(root, ".stamp")
    if os.path.exists(stamp_path) and open(stamp_path).read() == stamp:
        return
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "files"))
    base = os.path.join(root, "base.jpg")
    subprocess.run(["convert", "-size", "160x120", "gradient:steelblue-khaki", "-quality", "80", "-strip", base],
                   check=True)
    subprocess.run([sys.executable, generator, base, os.path.join(root, "files"), str(count)], check=True)
    open(stamp_path, "w").write(stamp)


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
    ap.add_argument("--count", type=int, default=10000)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--files", default="/tmp/larkhold-bench-exif")
    ap.add_argument("--build", default=os.path.join(REPO, "build-bench"))
    args = ap.parse_args()

    ensure_peers()
    invoke, dates_in_tree = build(args.build)
    ensure_files(args.files, args.count)
    tree = os.path.join(args.files, "files")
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
