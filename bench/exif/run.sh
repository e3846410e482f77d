#!/usr/bin/env bash
# Image dates over 10,000 small camera-like JPEGs: get_image_dates against
# exiv2 and exiftool reading DateTimeOriginal from the same files, warm page
# cache:
#
#   bench/exif/run.sh
#
# FILES (default exif-jpegs in the benchmark data folder, see bench/common.sh)
# holds the files, written by make_jpegs.py when missing or when COUNT
# (default 10000) or the generator changed; BUILD_DIR (default build-bench) holds a Release build; RUNS
# (default 5) timed runs per tool after one warm-up, the best reported.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/common.sh
FILES=${FILES:-$BENCH_DATA/exif-jpegs}
COUNT=${COUNT:-10000}
BUILD_DIR=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-5}

install_debian_packages exiv2 libimage-exiftool-perl imagemagick
build_invoke
cmake --build "$BUILD_DIR" --target dates-in-tree >/dev/null

stamp="$COUNT $(sha256sum bench/exif/make_jpegs.py | cut -c1-16)"
if [ "$(cat "$FILES/.stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$FILES" && mkdir -p "$FILES/files"
  convert -size 160x120 gradient:steelblue-khaki -quality 80 -strip "$FILES/base.jpg"
  python3 bench/exif/make_jpegs.py "$FILES/base.jpg" "$FILES/files" "$COUNT"
  echo "$stamp" >"$FILES/.stamp"
fi
python3 bench/exif/compare.py --runs "$RUNS" --files "$FILES" --build "$BUILD_DIR"
