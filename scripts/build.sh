#!/usr/bin/env bash
# Configures and builds the whole suite into $QV_BUILD_DIR (default: build/).
# With CI=1 (or QV_WERROR=1, which the test command sets) warnings are errors; the setting then stays in
# the build's cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-$root/.ccache}
options=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "${CI:-}${QV_WERROR:-}" in
  *1*|*true*) options+=(-DQV_WERROR=ON) ;;
esac
cmake -S "$root" -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j "${QV_JOBS:-$(nproc)}"
