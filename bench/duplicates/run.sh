#!/usr/bin/env bash
# The duplicate search against jdupes, rdfind, rmlint and fdupes on one
# corpus, then on 300,000 tiny files of one size against the floor of
# reading and hashing them; warm page cache:
#
#   bench/duplicates/run.sh
#
# CORPUS (default dupes-corpus in the benchmark data folder, see
# bench/common.sh) is written by make_corpus.py and TINY (default dupes-tiny
# there) by make_tiny_corpus.py when missing; BUILD_DIR (default build-bench)
# holds a Release build; RUNS (default 5) timed runs per tool after one
# warm-up, medians reported.
# TASKSET=0,1 runs the tiny-files comparison on two cores only.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/common.sh
CORPUS=${CORPUS:-$BENCH_DATA/dupes-corpus}
TINY=${TINY:-$BENCH_DATA/dupes-tiny}
BUILD_DIR=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-5}

install_debian_packages jdupes rdfind rmlint fdupes
build_invoke
cmake --build "$BUILD_DIR" --target find-duplicates-in-tree hash-files >/dev/null

if [ ! -d "$CORPUS" ] || [ -z "$(ls -A "$CORPUS")" ]; then
  python3 bench/duplicates/make_corpus.py "$CORPUS"
fi
python3 bench/duplicates/compare.py --runs "$RUNS" --corpus "$CORPUS" --build "$BUILD_DIR"

if [ ! -d "$TINY" ] || [ -z "$(ls -A "$TINY")" ]; then
  python3 bench/duplicates/make_tiny_corpus.py "$TINY"
fi
python3 bench/duplicates/compare_tiny.py --runs "$RUNS" --corpus "$TINY" --build "$BUILD_DIR" ${TASKSET:+--taskset "$TASKSET"}
