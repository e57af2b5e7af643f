#!/usr/bin/env bash
# Fails when the map of the code (docs/ARCHITECTURE.md) is longer than a screenful or two, when a folder the
# map names has no README.md, or when a relative link in the map or in any README.md points at nothing.
#   docs.sh SOURCE_DIR [BUILD_DIR]
set -uo pipefail
root=$(cd "${1:?docs.sh SOURCE_DIR [BUILD_DIR]}" && pwd)
build=${2:-}
map="$root/docs/ARCHITECTURE.md"
limit=250
status=0

if [ ! -f "$map" ]; then
  echo "docs/ARCHITECTURE.md não existe"; exit 1
fi
lines=$(wc -l <"$map")
if [ "$lines" -gt "$limit" ]; then
  echo "docs/ARCHITECTURE.md tem $lines linhas (máximo $limit)"; status=1
fi

# Text outside fenced code blocks.
prose() { awk '/^[[:space:]]*(```|~~~)/ { fenced = !fenced; next } !fenced' "$1"; }

# Every folder the map names in backticks (`backroom/fiscal`, `platform/db/`) keeps its README.md.
while IFS= read -r name; do
  case "$name" in ''|.*|build|build/*|*' '*) continue ;; esac
  if [ -d "$root/$name" ] && [ ! -f "$root/$name/README.md" ]; then
    echo "docs/ARCHITECTURE.md: a pasta $name não tem README.md"; status=1
  fi
done < <(prose "$map" | grep -o '`[^`]*`' | tr -d '`' | sed -E 's#^\./##; s#/+$##' | sort -u)

# Relative links of the map and of every README.md: inline [text](target) and definitions [label]: target.
check_links() {
  local file=$1 dir rel target path
  dir=$(dirname "$file"); rel=${file#"$root"/}
  while IFS= read -r target; do
    target=${target%%#*}; target=${target%% *}; target=${target//%20/ }
    case "$target" in ''|[a-zA-Z]*:*) continue ;; esac
    if [ "${target:0:1}" = / ]; then path=$root$target; else path=$dir/$target; fi
    if [ ! -e "$path" ]; then
      echo "$rel: ligação partida ($target)"; status=1
    elif [ -d "$path" ] && [ ! -f "$path/README.md" ]; then
      echo "$rel: a pasta ligada $target não tem README.md"; status=1
    fi
  done < <(text=$(prose "$file" | sed 's/`[^`]*`//g')
           grep -oE '\]\([^)]+\)' <<<"$text" | sed -E 's/^\]\((.*)\)$/\1/'
           grep -oE '^ {0,3}\[[^]]+\]:[[:space:]]+[^[:space:]]+' <<<"$text" | sed -E 's/^[^]]*\]:[[:space:]]+//')
}

prune=(-path "$root/.git")
for d in "$root"/build*; do [ -d "$d" ] && prune+=(-o -path "$d"); done
[ -n "$build" ] && [ -d "$build" ] && prune+=(-o -path "$(cd "$build" && pwd)")
while IFS= read -r -d '' f; do
  check_links "$f"
done < <(find "$root" \( "${prune[@]}" \) -prune -o -name README.md -type f -print0)
check_links "$map"

exit $status
