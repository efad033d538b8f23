#!/usr/bin/env bash
# Fails when a folder includes a project header from a floor above its own, or a room of ui/ the
# top of the shell or a room not listed below it. The floors, lowest first; a folder may include its own floor and those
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

# Inside ui/ the rooms include one way too. The top of the shell (the files in ui/ itself: the
# start-up, the main window, its menu and commands, the tick and the installation) assembles every
# room and no room includes it. Below the rooms, ui/services/ holds what any room may use (tool
# windows, long jobs, messages, the awake-event dispatcher and the named doors to the main
# window); below that the kit (ui/kit/). The view frame (ui/viewframe/) sits above the services,
# below every room that holds views. A room includes itself and only the rooms listed for it here.
declare -A roomIncludes=(
  [kit]=""
  [services]="kit"
  [viewframe]="kit services"
  [busmonitor]="kit services viewframe"
  [commandeditor]="kit services viewframe"
  [dialogs]="kit services viewframe"
  [status]="kit services viewframe"
  [projecttree]="kit services viewframe busmonitor dialogs status"
  [views]="kit services viewframe commandeditor dialogs projecttree"
  [displayeditor]="kit services viewframe commandeditor"
  [iport]="kit services viewframe commandeditor views displayeditor"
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
    if (split(path, tparts, "/") < 3) { printf "%s: room %s includes the top of the shell: %s\n", file, parts[2], path; bad = 1; next }
    if (!((parts[2] ">" tparts[2]) in ok)) { printf "%s: room %s includes room %s: %s\n", file, parts[2], tparts[2], path; bad = 1 }
  }
  END { exit bad }'; then
  echo "rooms: no room includes the top of ui/, and every room includes only the rooms listed below it"
else
  exit 1
fi
