#!/usr/bin/env bash
# Image dates over 10,000 small camera-like JPEGs: get_image_dates against
# exiv2 and exiftool reading DateTimeOriginal from the same files.
#
#   bench/exif/run.sh [COUNT]
#
# BENCH_DIR (default /tmp/larkhold-bench-exif) holds the files, BUILD_DIR
# (default build-bench) a Release build; RUNS (default 5) timed runs each,
# the best reported, after one warm-up run (warm page cache). exiftool takes
# minutes for 10,000 files here, so it runs once, on the already warm cache.
set -euo pipefail
cd "$(dirname "$0")/../.."
COUNT=${1:-10000}
BENCH_DIR=${BENCH_DIR:-/tmp/larkhold-bench-exif}
BUILD_DIR=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-5}

# The peer tools, from Debian.
source bench/common.sh
install_debian_packages exiv2 libimage-exiftool-perl imagemagick
build_invoke

# The same files every time: regenerate only when the count or the generator changed.
stamp="$COUNT $(sha256sum bench/exif/make_jpegs.py | cut -c1-16)"
if [ "$(cat "$BENCH_DIR/.stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$BENCH_DIR" && mkdir -p "$BENCH_DIR/files"
  convert -size 160x120 gradient:steelblue-khaki -quality 80 -strip "$BENCH_DIR/base.jpg"
  python3 bench/exif/make_jpegs.py "$BENCH_DIR/base.jpg" "$BENCH_DIR/files" "$COUNT"
  echo "$stamp" >"$BENCH_DIR/.stamp"
fi
FILES=$BENCH_DIR/files
find "$FILES" -name '*.jpg' | sort >"$BENCH_DIR/list"
xargs cat <"$BENCH_DIR/list" >/dev/null  # warm the page cache

SCAN_ARGS='{"path":"'"$FILES"'","opts":{"skip_system":true,"skip_hidden":true,"skip_temp":true,"extra_exclude":[]}}'

# The answers must agree before the times mean anything.
ours=$("$INVOKE" scan_directory "$SCAN_ARGS" get_image_dates '{}' 2>/dev/null | tail -1 |
       python3 -c 'import json,sys; print("\n".join(sorted(i["exif_date"] or "-" for i in json.load(sys.stdin))))' | sha256sum)
theirs=$(xargs exiv2 -g Exif.Photo.DateTimeOriginal -Pv <"$BENCH_DIR/list" | awk '{print $(NF-1), $NF}' | sort | sha256sum)
tools=$(exiftool -q -fast2 -s3 -DateTimeOriginal -@ "$BENCH_DIR/list" | sort | sha256sum)
if [ "$ours" != "$theirs" ] || [ "$ours" != "$tools" ]; then
  echo "the three readers disagree on the dates" >&2
  exit 1
fi

python3 - "$RUNS" "$INVOKE" "$SCAN_ARGS" "$BENCH_DIR/list" "$COUNT" <<'EOF'
import subprocess, sys, time
runs, invoke, scan_args, listing, count = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
files = open(listing).read().split()

def best(cmd, runs=runs, warm_up=True):
    if warm_up:
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - t)
    return min(times)

scan = best([invoke, "scan_directory", scan_args])
both = best([invoke, "scan_directory", scan_args, "get_image_dates", "{}"])
rows = [
    ("larkhold-invoke scan_directory + get_image_dates", both),
    ("  of which get_image_dates (difference to the scan alone)", both - scan),
    ("exiv2 -g Exif.Photo.DateTimeOriginal -Pv FILES...", best(["exiv2", "-g", "Exif.Photo.DateTimeOriginal", "-Pv"] + files)),
    ("exiftool -fast2 -DateTimeOriginal -@ LIST", best(["exiftool", "-fast2", "-DateTimeOriginal", "-@", listing], 1, False)),
]
print(f"{count} JPEGs, warm page cache, best of {runs} runs (exiftool: one run)")
for name, seconds in rows:
    print(f"{seconds * 1000:10.1f} ms  {seconds * 1e6 / count:8.2f} us/file  {name}")
EOF
