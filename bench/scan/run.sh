#!/usr/bin/env bash
# scan_directory (answer written to /dev/null) against the reference walk
# (bench/scan/plain_walk.cpp, which only lists folders and stats each file,
# on 4 threads like the scan's pool and on 8), fd listing names, fd with a
# size test (a stat per file), and gdu; side by side in rounds, on trees of
# 200,000 files in every shape of make_tree.py and of 1,000,000 in some.
#
#   bench/scan/run.sh            warm cache, then cold (as root), then the
#                                JSON writing of a 1,000,000-entry answer
#
# TREES (default scan-trees in the benchmark data folder, see bench/common.sh)
# holds the trees (made when missing); BUILD_DIR (default build-bench) a
# Release build; RUNS (default 7) warm and COLD_RUNS (default 3) cold rounds.
# SHAPES (default "even lopsided zipf flat deep") the 200,000-file trees and
# SHAPES_1M (default "even zipf") the 1,000,000-file ones; an empty list
# leaves them out. COLD=0 leaves out the cold runs, MODES=1 adds the scan
# with and without its read-ahead to the cold runs, TASKSET=0,1 runs every
# tool on two cores only.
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

SHAPES=${SHAPES-even lopsided zipf flat deep}
SHAPES_1M=${SHAPES_1M-even zipf}
trees=()
make_tree() {  # SHAPE FILES FOLDERS NAME
  python3 bench/scan/make_tree.py "$TREES/$4" --shape "$1" --files "$2" --folders "$3"
  trees+=("$TREES/$4")
}
for shape in $SHAPES; do make_tree "$shape" 200000 20000 "$shape"; done
for shape in $SHAPES_1M; do make_tree "$shape" 1000000 100000 "$shape-1m"; done

compare=(python3 bench/scan/compare.py --invoke "$INVOKE" --walk "$BUILD_DIR/bench/scan/plain-walk"
         ${TASKSET:+--taskset "$TASKSET"})
"${compare[@]}" --runs "$RUNS" "${trees[@]}"

if [ "${COLD:-1}" = 1 ]; then
  if [ -w /proc/sys/vm/drop_caches ]; then
    modes=()
    [ "${MODES:-0}" = 1 ] && modes=(--modes "$BUILD_DIR/bench/scan/scan-modes")
    "${compare[@]}" --cold --runs "$COLD_RUNS" "${modes[@]}" "${trees[@]}"
  else
    echo "cold runs left out: dropping the page cache needs root"
  fi
fi
"$BUILD_DIR/bench/scan/write-scan-json" 1000000 5
