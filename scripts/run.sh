#!/usr/bin/env bash
# Installs, builds and starts the suite on its embedded database (SQLite under the data root).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
# Only what the suite needs to run (no tests), in the tree and with the settings of the test command, so a
# later `make test` builds just the rest.
QV_WERROR=1 "$root/scripts/build.sh" QvSuite
# In the installer's place: this machine runs the demonstration.
"$root/scripts/demo-settings.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "Não há ecrã (DISPLAY/WAYLAND_DISPLAY não definidos): o programa precisa de uma sessão gráfica." >&2
  echo "Em servidores sem ecrã: xvfb-run -a make run" >&2
  exit 1
fi
# The starter returns once the launcher runs; stay until the launcher leaves the bus, so a bus or
# display started for this command outlives the session.
session() {
  "$build/bin/QvKickoff" || return $?
  while dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.quorvel.QvLauncher 2>/dev/null | grep -q 'boolean true'; do
    sleep 1
  done
}
export -f session
export build
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- bash -c session
fi
session
