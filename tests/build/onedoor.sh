#!/usr/bin/env bash
# Fails when code outside the data layer (platform/db) names QSqlQuery: statements go through qv::db, whose
# calls report every failure to their caller.
#   onedoor.sh SOURCE_DIR      checks the tree
#   onedoor.sh --self-test     checks itself on a small tree with a planted use
set -uo pipefail

check() {
  local root=$1 found
  # sources of the tree, not a build folder at its top
  found=$(cd "$root" && find . \( -path ./.git -o -path './build*' -o -path ./.ccache \) -prune -o -type f \
            \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 \
          | xargs -0 -r grep -lwI QSqlQuery | sed 's#^\./##' | grep -v '^platform/db/' | sort)
  if [ -n "$found" ]; then
    echo "QSqlQuery fora de platform/db (use qv::db::Connection, PreparedStatement ou RowStream):"
    echo "$found"
    return 1
  fi
  return 0
}

if [ "${1:-}" = --self-test ]; then
  tree=$(mktemp -d) || exit 1
  trap 'rm -rf "$tree"' EXIT
  mkdir -p "$tree/platform/db" "$tree/backroom/engine" "$tree/build/x" "$tree/tests/build"
  printf '#include <QSqlQuery>\nQSqlQuery q;\n' >"$tree/platform/db/inside.cpp"
  printf '// generated\nQSqlQuery q;\n' >"$tree/build/x/moc_a.cpp"
  printf 'int QSqlQueryLike = 0;\n' >"$tree/backroom/engine/clean.cpp"
  if ! out=$(check "$tree"); then
    echo "self-test: a clean tree was refused:"; echo "$out"; exit 1
  fi
  printf '#include "connection.h"\nvoid f(QSqlDatabase d) { QSqlQuery q(d); }\n' >"$tree/backroom/engine/planted.cpp"
  printf 'QSqlQuery q;\n' >"$tree/tests/build/planted.h"
  if out=$(check "$tree"); then
    echo "self-test: the planted use was not found"; exit 1
  fi
  if ! grep -qx 'backroom/engine/planted.cpp' <<<"$out" || ! grep -qx 'tests/build/planted.h' <<<"$out"; then
    echo "self-test: the planted file was not named:"; echo "$out"; exit 1
  fi
  echo "self-test: ok"
  exit 0
fi

check "$(cd "${1:?onedoor.sh SOURCE_DIR | --self-test}" && pwd)"
