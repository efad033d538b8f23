#!/usr/bin/env bash
# Fails when a folder includes a project header from a floor above its own. The floors, lowest
# first; a folder may include its own floor and those below (README, "Map").
set -euo pipefail
cd "$(dirname "$0")/.."

floors=(platform protocol common telegramtexts database buscommunication kivelements ui)

# One pass over every include line: "file:line:text", the folder is the file's first component.
if grep -rnE '^#include "[a-z]+/' "${floors[@]}" | awk -v floors="${floors[*]}" '
  BEGIN { n = split(floors, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i }
  {
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    folder = file; sub(/\/.*/, "", folder)
    match(text, /"[a-z]+\//); target = substr(text, RSTART + 1, RLENGTH - 2)
    if ((target in rank) && rank[target] > rank[folder]) {
      printf "%s:%s: %s includes %s: %s\n", file, line, folder, target, text
      bad = 1
    }
  }
  END { exit bad }'; then
  echo "floors: no folder includes a higher one"
else
  exit 1
fi
