#!/usr/bin/env bash
# Configures and builds the suite into $QV_BUILD_DIR (default: build/): every target, or only the targets
# named as arguments (scripts/run.sh builds QvSuite, what running the suite needs).
# With CI=1 (or QV_WERROR=1, which the test and run commands set) warnings are errors; the setting then
# stays in the build's cache. A tree configured already is not configured again (ninja re-runs CMake
# itself when a CMakeLists.txt changes), unless warnings must now be errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-$root/.ccache}
options=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
werror=
case "${CI:-}${QV_WERROR:-}" in
  *1*|*true*) options+=(-DQV_WERROR=ON); werror=1 ;;
esac
cache="$build/CMakeCache.txt"
if [ ! -f "$cache" ] || ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$cache" \
   || { [ -n "$werror" ] && ! grep -q '^QV_WERROR:BOOL=ON$' "$cache"; }; then
  cmake -S "$root" -B "$build" "${options[@]}" >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "${QV_JOBS:-$(nproc)}" "${targets[@]}"
