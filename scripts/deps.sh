#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, run and test, when any is missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ make ccache pkg-config
      qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev libssl-dev libsqlite3-dev libpq-dev
      postgresql-15 postgresql-contrib dbus dbus-daemon dbus-bin fonts-dejavu-core poppler-utils
      libx11-dev libxtst-dev xvfb python3-aiosmtpd python3-cryptography libsane-dev libtiff-dev sane-utils
      libxml2-utils openssl)
# The run-time part, which the installation check also reads (bin/Deploy/packages.txt).
mapfile -t runtime < <(grep -v '^#' "$(dirname "$0")/runtime-packages.txt")
pkgs+=("${runtime[@]}")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "A instalar pacotes em falta: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; elif command -v sudo >/dev/null; then sudo="sudo"; else
  echo "Faltam pacotes e não há permissões de administrador: ${missing[*]}" >&2; exit 1; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
