#!/usr/bin/env bash
# Fails when a folder includes a project header from a floor above its own, or a room of ui/ one
# that is not below it. The floors, lowest first; a folder may include its own floor and those
# below (README, "Map").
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

# Inside ui/ the rooms include one way too: the shell (ui/ itself) assembles every room, and a
# room includes the kit, the shell's service headers and only the rooms listed for it here.
declare -A roomIncludes=(
  [kit]=""
  [busmonitor]="kit shell"
  [commandeditor]="kit shell"
  [dialogs]="kit shell"
  [status]="kit shell"
  [projecttree]="kit shell dialogs status"
  [views]="kit shell commandeditor dialogs projecttree"
  [iport]="kit shell commandeditor views displayeditor"
  [displayeditor]="kit shell commandeditor iport"
)
allowed=""
for room in "${!roomIncludes[@]}"; do
  [ -d "ui/$room" ] || { echo "rooms: ui/$room is listed but missing"; exit 1; }
  for target in $room ${roomIncludes[$room]}; do allowed+="$room>$target "; done
done
for dir in ui/*/; do
  room=$(basename "$dir")
  [ -n "${roomIncludes[$room]+set}" ] || { echo "rooms: ui/$room has no line in scripts/checkfloors.sh"; exit 1; }
done
if grep -rnE '^#include "ui/' ui --include='*.cpp' --include='*.h' | awk -v allowed="$allowed" '
  BEGIN { n = split(allowed, pairs, " "); for (i = 1; i <= n; i++) ok[pairs[i]] = 1 }
  {
    file = $0; sub(/:.*/, "", file)
    if (split(file, parts, "/") < 3) next
    match($0, /#include "ui\/[^"]*"/); path = substr($0, RSTART + 10, RLENGTH - 11)
    target = split(path, tparts, "/") > 2 ? tparts[2] : "shell"
    if (!((parts[2] ">" target) in ok)) { printf "%s: room %s includes room %s: %s\n", file, parts[2], target, path; bad = 1 }
  }
  END { exit bad }'; then
  echo "rooms: every room includes only the rooms below it"
else
  exit 1
fi
