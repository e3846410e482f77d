#!/usr/bin/env bash
# The duplicate search against jdupes, rdfind, rmlint and fdupes on one
# corpus, warm page cache:
#
#   bench/duplicates/run.sh
#
# CORPUS (default /work/bench-data/dupes-corpus) is written by make_corpus.py
# when missing; BUILD_DIR (default build-bench) holds a Release build; RUNS
# (default 5) timed runs per tool after one warm-up, medians reported.
set -euo pipefail
cd "$(dirname "$0")/../.."
CORPUS=${CORPUS:-/work/bench-data/dupes-corpus}
BUILD_DIR=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-5}

source bench/common.sh
install_debian_packages jdupes rdfind rmlint fdupes
build_invoke
cmake --build "$BUILD_DIR" --target find-duplicates-in-tree >/dev/null

if [ ! -d "$CORPUS" ] || [ -z "$(ls -A "$CORPUS")" ]; then
  python3 bench/duplicates/make_corpus.py "$CORPUS"
fi
python3 bench/duplicates/compare.py --runs "$RUNS" --corpus "$CORPUS" --build "$BUILD_DIR"
