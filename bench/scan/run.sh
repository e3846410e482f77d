#!/usr/bin/env bash
# scan_directory (answer written to /dev/null) against find -printf and fd
# on two trees of 200,000 files in 20,000 folders, one even and one where a
# single top-level folder holds 90 %; warm page cache, medians of RUNS runs
# after one warm-up. Then the JSON writing of a 1,000,000-entry answer alone.
#
#   bench/scan/run.sh
#
# TREES (default /work/bench-data/scan-trees) holds the trees (made when
# missing); BUILD_DIR (default build-bench) a Release build.
set -euo pipefail
cd "$(dirname "$0")/../.."
TREES=${TREES:-/work/bench-data/scan-trees}
BUILD_DIR=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-7}

source bench/common.sh
install_debian_packages fd-find
build_invoke
cmake --build "$BUILD_DIR" --target write-scan-json >/dev/null
FD=$(command -v fdfind || command -v fd)

for variant in even lopsided; do
  if [ ! -d "$TREES/$variant" ]; then
    flag=""; [ "$variant" = lopsided ] && flag="--lopsided"
    python3 bench/scan/make_tree.py "$TREES/$variant" $flag
  fi
done

opts='{"skip_system":false,"skip_hidden":false,"skip_temp":false,"extra_exclude":[]}'
python3 - "$TREES" "$INVOKE" "$FD" "$RUNS" "$opts" <<'PY'
import json, statistics, subprocess, sys, time
trees, invoke, fd, runs, opts = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]

def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start

for variant in ("even", "lopsided"):
    root = f"{trees}/{variant}"
    tools = {
        "scan_directory": [invoke, "scan_directory", json.dumps({"path": root, "opts": json.loads(opts)})],
        "find -printf": ["find", root, "-printf", "%s %T@ %p\n"],
        "fd": [fd, "--hidden", "--no-ignore", "--type", "f", ".", root],
    }
    medians = {}
    for name, cmd in tools.items():
        timed(cmd)  # warm-up
        samples = []
        for _ in range(runs):
            samples.append(timed(cmd))
        medians[name] = statistics.median(samples)
    print(f"{variant} tree ({root}), median of {runs}:")
    for name, m in medians.items():
        print(f"  {name:15s} {m * 1000:8.0f} ms   ratio to scan_directory {m / medians['scan_directory']:.2f}")
PY
"$BUILD_DIR/bench/scan/write-scan-json" 1000000 5
