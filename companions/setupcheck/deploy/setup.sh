#!/usr/bin/env bash
# Installs the Debian packages the suite needs to run (bin/Deploy/packages.txt beside this folder tree).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list="$here/../../../bin/Deploy/packages.txt"
if [ ! -r "$list" ]; then
  echo "Não foi encontrada a lista de pacotes: $list" >&2; exit 1
fi
mapfile -t pkgs < <(grep -v '^#' "$list" | grep -v '^[[:space:]]*$')
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "Todos os pacotes necessários estão instalados."
else
  echo "A instalar: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; elif command -v pkexec >/dev/null; then sudo="pkexec"; else sudo="sudo"; fi
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
# The data folder of the suite.
mkdir -p "${QV_DATA_ROOT:-$HOME/.local/share/Quorvel}"
if [ -t 0 ]; then read -r -p "Prima Enter para fechar." _; fi
