#!/usr/bin/env bash
# Fails when the map of the code (docs/ARCHITECTURE.md) is longer than a screenful or two, when a folder the
# map names has no README.md, when a relative link in the map or in any README.md points at nothing, or when a
# name in backticks there that reads as a path or a C++ name is not in the tree.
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

# Names in backticks of the map and of every README.md that read as a path or as a C++ name must be in the tree.
#   C++ name: an identifier chain that holds "::" or ends in "()" (an argument list is allowed after it); its
#     last identifier must appear in some source file.
#   path: holds "/" or ends in one of the extensions below; it must exist relative to the note's folder or the
#     root (a test named by its target, "tests/tst_x", as its tst_x.cpp). A bare file name ("modfiles.h") may
#     be anywhere in the tree, or, a file the code itself writes, held as a string by a source file ("ca.pem").
# Not names, skipped: anything with a space (commands, phrases), URLs ("x://"), placeholders and globs (any of
# < > * [ { $), an extension alone (.json), escapes (\), absolute or home paths (/..., ~/...), a capitalised
# placeholder first segment (DIR/bin), D-Bus names (org.…/1), and the build output (bin/..., build/...), which a
# clean tree does not hold.
exts='cpp|h|c|sql|md|py|txt|ini|sh|cmake|json|csv|xml|ui|qrc|eml|doc|pem|in'
tree=$(cd "$root" && find . \( "${prune[@]/#$root/.}" \) -prune -o -print | sed 's#^\./##')
words=$(cd "$root" && find . \( "${prune[@]/#$root/.}" \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \
          -o -name '*.c' -o -name '*.h.in' \) -print0 | xargs -0 grep -ohE '[A-Za-z_~][A-Za-z0-9_]*' | sort -u)
idchain='^~?[A-Za-z_][A-Za-z0-9_]*(::~?[A-Za-z_][A-Za-z0-9_]*)*'
check_names() {
  local file=$1 dir rel name bare last
  dir=$(dirname "$file"); rel=${file#"$root"/}
  while IFS= read -r name; do
    bare=$(sed -E "s/(${idchain})\(.*\)\$/\1/" <<<"$name")
    if [[ $bare != "$name" || $name == *::* ]] && [[ $bare =~ ${idchain}$ ]] &&
       [[ $bare == *::* || $name == *'()' ]]; then
      last=${bare##*::}; last=${last#\~}
      if ! grep -qxF -- "$last" <<<"$words"; then
        echo "$rel: nome \`$name\` não existe no código"; status=1
      fi
      continue
    fi
    case "$name" in *' '*|*://*|*'<'*|*'>'*|*'*'*|*'['*|*'{'*|*'$'*|*'\'*|/*|'~'*|bin/*|build|build/*|./build*) continue ;; esac
    [[ $name =~ ^[A-Z_]+/ || $name =~ ^(org|com|net)\. || $name =~ ^\.[a-z]+$ ]] && continue
    [[ $name == */* || $name =~ \.(${exts})$ ]] || continue
    local p=${name#./}; p=${p%/}
    [ -e "$dir/$p" ] || [ -e "$root/$p" ] || [ -e "$dir/$p.cpp" ] || [ -e "$root/$p.cpp" ] && continue
    if [[ $p != */* ]]; then
      grep -qE "(^|/)$(sed 's/[.[\^$*+?(){}|]/\\&/g' <<<"$p")(\.cpp)?\$" <<<"$tree" && continue
      (cd "$root" && find . \( "${prune[@]/#$root/.}" \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
         xargs -0 grep -qF -- "\"$p\"") && continue
    fi
    echo "$rel: caminho \`$name\` não existe na árvore"; status=1
  done < <(prose "$file" | grep -o '`[^`]*`' | tr -d '`' | sort -u)
}
while IFS= read -r -d '' f; do
  check_names "$f"
done < <(find "$root" \( "${prune[@]}" \) -prune -o -name README.md -type f -print0)
check_names "$map"

exit $status
