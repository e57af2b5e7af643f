#!/usr/bin/env bash
# Installs, builds and runs every test: starts a throwaway PostgreSQL cluster and a D-Bus session bus,
# runs ctest offscreen, and stops both afterwards, also on failure. ctest's summary is the last output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
"$root/scripts/build.sh"

pgdir=$(mktemp -d /tmp/qvtest-pg.XXXXXX)
port=$((20000 + RANDOM % 20000))
cleanup() { "$root/scripts/pgcluster.sh" stop "$pgdir" >/dev/null 2>&1 || true; rm -rf "$pgdir"; }
trap cleanup EXIT
pw=$("$root/scripts/pgcluster.sh" start "$pgdir" "$port")
export QV_TEST_PG_HOST="$pgdir/sock" QV_TEST_PG_PORT="$port" QV_TEST_PG_USER=postgres QV_TEST_PG_PASSWORD="$pw"
export QT_QPA_PLATFORM=offscreen TZ=Europe/Lisbon LANG=C.UTF-8
jobs=${QV_JOBS:-$(( $(nproc) > 2 ? $(nproc) : 2 ))}
set +e
dbus-run-session -- ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900 "$@"
rc=$?
set -e
exit "$rc"
