#!/usr/bin/env bash
# check-layers.sh: every include of the game's code runs down the layer list
# (README, "Layers") or stays within its own folder. An include that runs up, or
# across to another folder of the same layer, fails the check with its file and
# line, unless scripts/layers-known.txt lists it as one still to be undone;
# a listed include that is gone must leave the list too, so the list only shrinks.
set -euo pipefail
cd "$(dirname "$0")/.."

# Bottom to top. Folders on one line share a layer and may not include each other.
layers=(
  "platform"
  "server"
  "core/content"
  "core/state"
  "services"
  "backend"
  "online"
  "gameplay"
  "editor"
  "menu"
  "content"
  "app"
)

# The layer number of a path's folder, or nothing for code outside the list.
rank_of() {
  local path="$1" i folder
  for i in "${!layers[@]}"; do
    for folder in ${layers[$i]}; do
      case "$path" in "$folder"/*) echo "$i $folder"; return ;; esac
    done
  done
}

known="scripts/layers-known.txt"
found="$(mktemp)"
trap 'rm -f "$found"' EXIT
status=0
while IFS= read -r file; do
  read -r from_rank from_folder <<<"$(rank_of "$file")" || true
  [ -n "${from_rank:-}" ] || continue
  while IFS=: read -r line include; do
    include="${include#*\"}"
    include="${include%%\"*}"
    read -r to_rank to_folder <<<"$(rank_of "$include")" || true
    [ -n "${to_rank:-}" ] || continue
    [ "$to_folder" = "$from_folder" ] && continue
    [ "$to_rank" -lt "$from_rank" ] && continue
    entry="$file -> $include"
    echo "$entry" >> "$found"
    if ! grep -qxF "$entry" "$known"; then
      how="runs up"
      [ "$to_rank" -eq "$from_rank" ] && how="runs across"
      echo "$file:$line: includes \"$include\", which $how from $from_folder/ to $to_folder/ (see the layers in the README)"
      status=1
    fi
  done < <(grep -n '^#include "' "$file" || true)
done < <(git ls-files '*.h' '*.cpp' | grep -vE '^(tests|bench|tools)/')

while IFS= read -r entry; do
  [ -z "$entry" ] || [ "${entry:0:1}" = "#" ] && continue
  if ! grep -qxF "$entry" "$found"; then
    echo "$known: \"$entry\" no longer occurs: take it off the list"
    status=1
  fi
done < "$known"

if [ $status -eq 0 ]; then
  echo "layers: every include runs down the list ($(grep -cv '^#' "$known" || true) known ones still to be undone)"
fi
exit $status
