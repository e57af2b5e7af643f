#!/usr/bin/env bash
# Fails when QvSuite, the target `make run` builds, misses a deliverable, the schema scripts or the
# shortcut bar's menu, or brings in a test or a benchmark.
#   suitetarget.sh BUILD_DIR DELIVERABLE_FILE...
set -uo pipefail
build=$1; shift
inputs=$(ninja -C "$build" -t inputs QvSuite 2>&1) || { echo "ninja: $inputs"; exit 1; }
status=0
for f in "$@" "$build/bin/Scripts/" "$build/bin/Menu.mdb"; do
  rel=${f#"$build"/}
  if ! grep -qF -- "$rel" <<<"$inputs"; then
    echo "QvSuite não constrói $rel"; status=1
  fi
done
extra=$(grep -E '(^|/)(tst_[A-Za-z0-9_]+|Qv[A-Za-z]*Bench|libQvTestSupport[^/]*|[^/]*testplugins/[^ ]*)$' <<<"$inputs" | head -10)
if [ -n "$extra" ]; then
  echo "QvSuite constrói o que só os testes usam:"
  printf '%s\n' "$extra" | sed 's/^/  /'
  status=1
fi
exit $status
