#!/usr/bin/env bash
# Thumbnails at 300 px: get_thumbnail against vipsthumbnail on the same
# files (a 4000 x 3000 JPEG, a 4000 x 3000 WebP, a 1200 x 900 PNG).
#
#   bench/thumbnails/run.sh
#
# Both sides make REPEAT thumbnails inside one process (larkhold-invoke
# takes a list of calls, vipsthumbnail a list of files), so process start-up
# is spread out; the figure is the best of RUNS runs divided by REPEAT. The
# REPEAT files are copies under distinct names: vipsthumbnail's operation
# cache would otherwise answer every repeat of one name from memory.
# BENCH_DIR (default thumbnails in the benchmark data folder, see
# bench/common.sh) holds the files, BUILD_DIR (default build-bench) a Release
# build.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/common.sh
BENCH_DIR=$(realpath -m "${BENCH_DIR:-$BENCH_DATA/thumbnails}")  # commands take absolute paths only
BUILD_DIR=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-9}
REPEAT=${REPEAT:-10}

# The peer tool and the picture generator, from Debian.
install_debian_packages libvips-tools imagemagick
build_invoke

# Photo-like content (a plasma fractal has detail at every scale).
mkdir -p "$BENCH_DIR/out"
if [ ! -s "$BENCH_DIR/photo.png" ]; then
  convert -seed 7 -size 4000x3000 plasma:fractal -blur 0x1 "$BENCH_DIR/master.png"
  vips copy "$BENCH_DIR/master.png" "$BENCH_DIR/photo.jpg[Q=90]"
  vips copy "$BENCH_DIR/master.png" "$BENCH_DIR/photo.webp[Q=85]"
  vips resize "$BENCH_DIR/master.png" "$BENCH_DIR/photo.png" 0.3
  rm -f "$BENCH_DIR/master.png"
fi
for ext in jpg webp png; do
  for ((i = 0; i < REPEAT; i++)); do cp -f "$BENCH_DIR/photo.$ext" "$BENCH_DIR/copy$i.$ext"; done
done

python3 - "$RUNS" "$REPEAT" "$INVOKE" "$BENCH_DIR" <<'PY'
import json, os, resource, subprocess, sys, time
runs, repeat, invoke, bench = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]

def cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime

# Best wall time and best CPU time (user + system, all threads) of the runs,
# per thumbnail; the two commands take turns so that both see the same load
# on a busy machine, where the CPU time is the steadier figure.
def one_run(cmd):
    t, c = time.perf_counter(), cpu()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - t, cpu() - c

def best_of_both(cmd_a, cmd_b):
    one_run(cmd_a), one_run(cmd_b)  # warm-up
    a, b = [], []
    for _ in range(runs):
        a.append(one_run(cmd_a))
        b.append(one_run(cmd_b))
    per = lambda rs: (min(r[0] for r in rs) * 1000 / repeat, min(r[1] for r in rs) * 1000 / repeat)
    return per(a), per(b)

print(f"300 px thumbnails, warm page cache, best of {runs} runs of {repeat} thumbnails per process, per thumbnail")
print(f"{'file':<22}{'get_thumbnail wall / cpu':>26}{'vipsthumbnail wall / cpu':>28}")
for ext, size in (("jpg", "4000x3000"), ("webp", "4000x3000"), ("png", "1200x900")):
    name = f"photo.{ext}"
    paths = [f"{bench}/copy{i}.{ext}" for i in range(repeat)]
    calls = [arg for p in paths for arg in ("get_thumbnail", json.dumps({"path": p, "maxPx": 300}))]
    out = subprocess.run([invoke] + calls[:2], capture_output=True, text=True).stdout
    assert out.strip().strip('"').startswith("data:image/jpeg;base64,"), out[:80]
    ours, theirs = best_of_both([invoke] + calls,
                                ["vipsthumbnail", "-s", "300", "-o", f"{bench}/out/%s.jpg[Q=75,strip]"] + paths)
    print(f"{name + ' ' + size:<22}{ours[0]:12.1f} ms /{ours[1]:7.1f} ms{theirs[0]:14.1f} ms /{theirs[1]:7.1f} ms")
PY
