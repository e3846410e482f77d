#!/usr/bin/env bash
# scan_directory (answer written to /dev/null) against the reference walk
# (bench/scan/plain_walk.cpp: 4 threads that only list folders and stat each
# file), fd listing names, fd with a size test (a stat per file), and gdu;
# side by side in rounds, on trees of 200,000 and 1,000,000 files.
#
#   bench/scan/run.sh            warm cache, then cold (as root), then the
#                                JSON writing of a 1,000,000-entry answer
#
# TREES (default scan-trees in the benchmark data folder, see bench/common.sh)
# holds the trees (made when missing); BUILD_DIR (default build-bench) a
# Release build; RUNS (default 7) warm and COLD_RUNS (default 3) cold rounds. COLD=0 leaves out the cold
# runs, MODES=1 adds the scan with and without its read-ahead to the cold
# runs, TASKSET=0,1 runs every tool on two cores only.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/common.sh
TREES=${TREES:-$BENCH_DATA/scan-trees}
BUILD_DIR=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-7}
COLD_RUNS=${COLD_RUNS:-3}

install_debian_packages fd-find gdu
build_invoke
cmake --build "$BUILD_DIR" --target write-scan-json plain-walk scan-modes >/dev/null

make_tree() {  # NAME FILES FOLDERS
  [ -d "$TREES/$1" ] || python3 bench/scan/make_tree.py "$TREES/$1" --files "$2" --folders "$3"
}
make_tree even 200000 20000
make_tree even-1m 1000000 100000

compare=(python3 bench/scan/compare.py --invoke "$INVOKE" --walk "$BUILD_DIR/bench/scan/plain-walk"
         ${TASKSET:+--taskset "$TASKSET"})
"${compare[@]}" --runs "$RUNS" "$TREES/even" "$TREES/even-1m"

if [ "${COLD:-1}" = 1 ]; then
  if [ -w /proc/sys/vm/drop_caches ]; then
    modes=()
    [ "${MODES:-0}" = 1 ] && modes=(--modes "$BUILD_DIR/bench/scan/scan-modes")
    "${compare[@]}" --cold --runs "$COLD_RUNS" "${modes[@]}" "$TREES/even" "$TREES/even-1m"
  else
    echo "cold runs left out: dropping the page cache needs root"
  fi
fi
"$BUILD_DIR/bench/scan/write-scan-json" 1000000 5
