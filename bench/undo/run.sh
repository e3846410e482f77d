#!/usr/bin/env bash
# The undo log's commands next to one batch of a million entries (listing,
# recording a one-file rename beside it, undoing a small batch at the end
# and in the middle, recording when the log is full, reverting the big
# batch itself against the floor of its file moves), then the speed of a
# smart move and a batch rename of BATCH files that record as they go:
#
#   bench/undo/run.sh
#
# DATA (default $BUILD_DIR/bench-data/undo) is emptied and filled, then
# removed; it needs room for ENTRIES empty files. ENTRIES (default
# 1000000), RUNS (default 3) runs of each figure, medians reported; BATCH
# (default 100000) files per batch; BUILD_DIR (default build-bench) a
# Release build.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build-bench}
DATA=${DATA:-$BUILD_DIR/bench-data/undo}
ENTRIES=${ENTRIES:-1000000}
RUNS=${RUNS:-3}
BATCH=${BATCH:-100000}

source bench/common.sh
build_invoke
cmake --build "$BUILD_DIR" --target undo-bench >/dev/null
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
"$BUILD_DIR/bench/undo/undo-bench" "$DATA" "$ENTRIES" "$RUNS" "$BATCH"
