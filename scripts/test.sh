#!/usr/bin/env bash
# Installs, builds and runs every test: starts a throwaway PostgreSQL cluster and a D-Bus session bus,
# runs ctest offscreen, and stops both afterwards, also on failure. ctest's summary is the last output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
# Warnings are errors here, so new code is held to it.
QV_WERROR=1 "$root/scripts/build.sh"

# The cluster (stopped on exit) and the test environment.
source "$root/scripts/testenv.sh"
jobs=${QV_JOBS:-$(( $(nproc) > 2 ? $(nproc) : 2 ))}
set +e
dbus-run-session -- ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900 "$@"
rc=$?
set -e
exit "$rc"
