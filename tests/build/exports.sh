#!/usr/bin/env bash
# Fails when a deliverable's plugin exports more than its factory entry and the published interfaces:
# every other symbol of the libraries it builds in must stay its own.
#   exports.sh PLUGIN.so...
set -uo pipefail
allowed='^(qt_plugin_instance|qt_plugin_query_metadata(_v[0-9]+)?|_init|_fini|__bss_start|_edata|_end|(typeinfo|typeinfo name|vtable) for qv::I[A-Z][A-Za-z]*)$'
status=0
for plugin in "$@"; do
  if [ ! -f "$plugin" ]; then
    echo "$plugin: não existe"; status=1; continue
  fi
  extra=$(nm -DC --defined-only "$plugin" | cut -c 20- | grep -Ev "$allowed")
  if [ -n "$extra" ]; then
    echo "$(basename "$plugin") exporta símbolos que não são seus para exportar:"
    printf '%s\n' "$extra" | head -20 | sed 's/^/  /'
    status=1
  fi
done
exit $status
