#!/usr/bin/env bash
# Checks the layering of the data folders: files in core/ include only core/;
# files in remote/, grid/ and solution/ include only core/, remote/, grid/
# and solution/. Every offending include is named with its file and line,
# and the check fails. Generated forms and moc files (ui_*.h, *.moc,
# moc_*.cpp) are allowed.
#
#   scripts/check-layers.sh [ROOT]     checks the tree at ROOT (default: this checkout)
#   scripts/check-layers.sh --self-test
set -euo pipefail

allowed_folders() {
  case "$1" in
    core) echo "core" ;;
    *) echo "core remote grid solution" ;;
  esac
}

# Prints the offending includes of the tree at $1; returns 1 when there are any.
check_tree() {
  local root="$1" failed=0 top file line text target rel first ok allowed
  for top in core remote grid solution; do
    [ -d "$root/$top" ] || continue
    allowed=$(allowed_folders "$top")
    while IFS= read -r -d '' file; do
      rel="${file#"$root"/}"
      while IFS=: read -r line text; do
        if [[ "$text" =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
          target="${BASH_REMATCH[1]}"
          case "$target" in
            ui_*.h | *.moc | moc_*.cpp) continue ;;
          esac
          if [[ "$target" == .* ]]; then
            # Relative to the including file's folder.
            target=$(realpath -m --relative-to="$root" "$(dirname "$file")/$target")
          elif [[ "$target" != */* ]]; then
            target="$(dirname "$rel")/$target"
          fi
        elif [[ "$text" =~ \#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
          # A system include that names a file of this tree.
          target="${BASH_REMATCH[1]}"
          [[ "$target" == */* && -e "$root/$target" ]] || continue
        else
          continue
        fi
        first="${target%%/*}"
        ok=0
        for a in $allowed; do
          [ "$first" = "$a" ] && ok=1
        done
        if [ "$ok" -eq 0 ]; then
          echo "$rel:$line: includes \"$target\"; $top/ may include only: $allowed" >&2
          failed=1
        fi
      done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
    done < <(find "$root/$top" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' \) -print0 | sort -z)
  done
  return $failed
}

self_test() {
  local scratch
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' RETURN
  mkdir -p "$scratch/core" "$scratch/grid" "$scratch/render"
  printf '#include "core/a.h"\n#include "ui_form.h"\n#include <QString>\n' > "$scratch/core/a.cpp"
  printf '#include "core/a.h"\n#include "solution/b.h"\n#include "c.h"\n' > "$scratch/grid/b.cpp"
  : > "$scratch/render/r.h"
  if ! check_tree "$scratch" 2>/dev/null; then
    echo "check-layers self-test: a clean tree was refused" >&2
    return 1
  fi
  local out
  for bad in '#include "render/r.h"' '#include "../render/r.h"' '#include <render/r.h>' '#  include "grid/x.h"'; do
    printf '%s\n' "$bad" >> "$scratch/core/a.cpp"
    if out=$(check_tree "$scratch" 2>&1); then
      echo "check-layers self-test: an upward include was accepted: $bad" >&2
      return 1
    fi
    if [[ "$out" != *"core/a.cpp:4:"* ]]; then
      echo "check-layers self-test: the report does not name file and line: $out" >&2
      return 1
    fi
    sed -i '$d' "$scratch/core/a.cpp"
  done
  echo "check-layers self-test passed."
}

if [ "${1:-}" = "--self-test" ]; then
  self_test
  exit $?
fi
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
if check_tree "$root"; then
  echo "Layering holds: core/, remote/, grid/ and solution/ include nothing above them."
else
  echo "Layering broken: see the includes above." >&2
  exit 1
fi
