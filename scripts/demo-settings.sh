#!/usr/bin/env bash
# What an installer of the demonstration leaves in the machine's settings: IsDemo "1", so that the login
# form proposes the demonstration administrator. A value already stored (a real installation's "0") stays.
set -euo pipefail
root=${QV_DATA_ROOT:-$HOME/.local/share/Quorvel}
dir="$root/Zelt Software"
shadow="$dir/RegShadow.db"
line='HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\Contabilidade:IsDemo='
umask 077
mkdir -p "$dir"
if [ -f "$shadow" ] && grep -qF "$line" "$shadow"; then
  exit 0
fi
# The settings store reads the file as Windows-1252 lines ending in CR LF; it is readable by its owner only.
printf '%s1\r\n' "$line" >> "$shadow"
chmod 600 "$shadow"
