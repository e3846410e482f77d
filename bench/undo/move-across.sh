#!/usr/bin/env bash
# A smart move of one big file to another file system and the undo that
# brings it back, against GNU mv there and back (a copy, then the
# original removed):
#
#   bench/undo/move-across.sh
#
# SIZE_MB (default 1024) of random bytes in one file, moved from the
# benchmark data folder into TARGET and back, RUNS times (default 5), in
# turns with mv; medians reported. TARGET is a folder on another file system;
# by default, as root, an ext4 image of its own is made and loop-mounted
# under the benchmark data folder for the run. BUILD_DIR (default
# build-bench) a Release build.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build-bench}
SIZE_MB=${SIZE_MB:-1024}
RUNS=${RUNS:-5}

source bench/common.sh
build_invoke
work="$BENCH_DATA/move-across"
mkdir -p "$work"
mounted=""
cleanup() {
  [ -z "$mounted" ] || umount "$mounted"
  rm -rf "$work/home" "$work/in" "$work/ext4.img"
}
trap cleanup EXIT
if [ -z "${TARGET:-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "set TARGET to a folder on another file system, or run as root" >&2; exit 1; }
  truncate -s "$((SIZE_MB * 2 + 256))M" "$work/ext4.img"
  mkfs.ext4 -q -F "$work/ext4.img"
  mkdir -p "$work/target"
  mount -o loop "$work/ext4.img" "$work/target"
  mounted="$work/target"
  TARGET="$work/target"
fi
[ "$(stat -c %d "$work")" != "$(stat -c %d "$TARGET")" ] || { echo "$TARGET is on the same file system" >&2; exit 1; }

mkdir -p "$work/in" "$TARGET/Sorted"
file="$work/in/big.pdf"
head -c "$((SIZE_MB << 20))" /dev/urandom >"$file"
export XDG_DATA_HOME="$work/home"

now() { date +%s%N; }
ms() { echo $((($2 - $1) / 1000000)); }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores; $SIZE_MB MB to $(stat -f -c %T "$TARGET")"
moves=() undos=() mv_there=() mv_back=()
scan='{"path":"'"$work/in"'","opts":{"skip_system":true,"skip_hidden":true,"skip_temp":true,"extra_exclude":[]}}'
rules='{"rules":[{"category":"document","extensions":[],"destination":"'"$TARGET/Sorted"'"}],"dryRun":false}'
for ((r = 0; r < RUNS; r++)); do
  sync
  t0=$(now)
  "$INVOKE" scan_directory "$scan" smart_move "$rules" 2>/dev/null | grep -q '"moved":1'
  t1=$(now)
  "$INVOKE" undo_last 2>/dev/null | grep -q '"reverted":1,"errors":\[\]'
  t2=$(now)
  sync
  t3=$(now)
  mv "$file" "$TARGET/Sorted/big.pdf"
  t4=$(now)
  mv "$TARGET/Sorted/big.pdf" "$file"
  t5=$(now)
  moves+=("$(ms "$t0" "$t1")") undos+=("$(ms "$t1" "$t2")") mv_there+=("$(ms "$t3" "$t4")") mv_back+=("$(ms "$t4" "$t5")")
done
[ -f "$file" ] || { echo "the file did not come back" >&2; exit 1; }
printf 'smart_move there        %6d ms   (runs: %s)\n' "$(printf '%s\n' "${moves[@]}" | median)" "${moves[*]}"
printf 'undo_last back          %6d ms   (runs: %s)\n' "$(printf '%s\n' "${undos[@]}" | median)" "${undos[*]}"
printf 'mv there                %6d ms   (runs: %s)\n' "$(printf '%s\n' "${mv_there[@]}" | median)" "${mv_there[*]}"
printf 'mv back                 %6d ms   (runs: %s)\n' "$(printf '%s\n' "${mv_back[@]}" | median)" "${mv_back[*]}"
