#!/usr/bin/env bash
# Fails when QvSuite, the target `make run` builds, misses a deliverable, the schema scripts or the
# shortcut bar's menu, or brings in a test or a benchmark (read from the commands ninja would run for it).
#   suitetarget.sh BUILD_DIR DELIVERABLE_FILE...
set -uo pipefail
build=$1; shift
commands=$(ninja -C "$build" -t commands QvSuite 2>&1) || { echo "ninja: $commands"; exit 1; }
status=0
for f in "$@" "$build/bin/Scripts/01_tables.sql" "$build/bin/Menu.mdb"; do
  rel=${f#"$build"/}
  if ! grep -qF -- "$rel" <<<"$commands"; then
    echo "QvSuite não constrói $rel"; status=1
  fi
done
extra=$(grep -oE '[^ ]*(tst_[A-Za-z0-9_]+|Qv[A-Za-z]*Bench|QvTestSupport|testplugins)[^ ]*' <<<"$commands" | sort -u | head -10)
if [ -n "$extra" ]; then
  echo "QvSuite constrói o que só os testes usam:"
  printf '%s\n' "$extra" | sed 's/^/  /'
  status=1
fi
exit $status
