#!/usr/bin/env bash
# Fails when a folder includes a project header from a floor above its own. The floors, lowest
# first; a folder may include its own floor and those below (README, "Map").
set -euo pipefail
cd "$(dirname "$0")/.."

floors=(platform protocol common telegramtexts database buscommunication kivelements ui)

rank() {
  local i
  for i in "${!floors[@]}"; do
    [ "${floors[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

status=0
for folder in "${floors[@]}"; do
  own=$(rank "$folder")
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<< "$text")
    above=$(rank "$target")
    if [ "$above" -gt "$own" ]; then
      echo "$file:$line: $folder includes $target: $text"
      status=1
    fi
  done < <(grep -rnE '^#include "[a-z]+/' "$folder" || true)
done
[ $status -eq 0 ] && echo "floors: no folder includes a higher one"
exit $status
