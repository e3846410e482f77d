# Shared by the benchmark scripts (sourced from the repository root).

# Where the benchmarks keep the trees and corpora they make, between runs:
# $LARKHOLD_BENCH_DATA, or larkhold-bench in the XDG cache folder.
BENCH_DATA=${LARKHOLD_BENCH_DATA:-${XDG_CACHE_HOME:-$HOME/.cache}/larkhold-bench}

# Installs the Debian packages named that are not installed yet.
install_debian_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    local sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# A Release build of larkhold-invoke in $BUILD_DIR, configured with the
# benchmark drivers; sets INVOKE.
build_invoke() {
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLARKHOLD_BUILD_SHELL=OFF -DLARKHOLD_BUILD_TESTS=OFF \
    -DLARKHOLD_BUILD_BENCH=ON >/dev/null
  cmake --build "$BUILD_DIR" --target larkhold-invoke >/dev/null
  INVOKE=$BUILD_DIR/tools/larkhold-invoke
}
