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

# The core floors telegramtexts/ and database/ are split into rooms as well: each subfolder is a
# room, and the folder itself is the room its subfolders stand on. Lowest first, each room with the
# rooms of its own floor it may include besides itself; a room names only rooms listed before it,
# so the rooms include one way. Every .cpp of these rooms stands beside a header of its name, or
# bodies by concern members of a class too large for one file and is named after that class's
# header (moduledatareadcascades.cpp holds ModuleData's read cascades, ModuleData being declared
# in database/moduledata.h). The texts in telegramtexts/ itself are the exception: one file per
# command family or name table, declared together in the lists their translator reads
# (commandfamilytexts.h, nametables.h).
coreRooms=(
  "telegramtexts:"
  "telegramtexts/monitor:telegramtexts"
  "database/codecs:"
  "database/iport:database/codecs"
  "database:database/codecs database/iport"
  "database/access:database database/iport"
  "database/queries:database database/access"
  "database/comments:database database/codecs database/queries"
  "database/exports:database"
  "database/search:database database/queries"
  "database/projectfiles:database database/codecs database/access database/exports"
)
declare -A coreListed=()
coreAllowed=""
for entry in "${coreRooms[@]}"; do
  room=${entry%%:*}
  [ -d "$room" ] || { echo "core rooms: $room is listed but missing"; exit 1; }
  for target in ${entry#*:}; do
    [ -n "${coreListed[$target]+set}" ] || { echo "core rooms: $room names $target, which is not listed before it"; exit 1; }
    coreAllowed+="$room>$target "
  done
  coreAllowed+="$room>$room "
  coreListed[$room]=1
done
for dir in telegramtexts/*/ database/*/; do
  room=${dir%/}
  [ -n "${coreListed[$room]+set}" ] || { echo "core rooms: $room has no line in scripts/checkfloors.sh"; exit 1; }
done
if grep -rnE '^#include "(telegramtexts|database)/' telegramtexts database --include='*.cpp' --include='*.h' | awk -v allowed="$coreAllowed" '
  BEGIN { n = split(allowed, pairs, " "); for (i = 1; i <= n; i++) ok[pairs[i]] = 1 }
  {
    file = $0; sub(/:.*/, "", file)
    room = file; sub(/\/[^\/]*$/, "", room)
    match($0, /#include "[^"]*"/); path = substr($0, RSTART + 10, RLENGTH - 11)
    target = path; sub(/\/[^\/]*$/, "", target)
    split(room, rparts, "/"); split(target, tparts, "/")
    if (rparts[1] != tparts[1]) next
    if (!((room ">" target) in ok)) { printf "%s: room %s includes room %s: %s\n", file, room, target, path; bad = 1 }
  }
  END { exit bad }'; then
  echo "core rooms: every room of telegramtexts/ and database/ includes only the rooms below it"
else
  exit 1
fi
# The classes whose members a file bodies: the names before "::" on its definition lines.
bodiedClasses() { grep -oE '^[A-Za-z][^(;=]*[ *&]([A-Z][A-Za-z0-9]*)::~?[A-Za-z0-9]+\(' "$1" | sed -E 's/.*[ *&]([A-Z][A-Za-z0-9]*)::.*/\1/' | sort -u; }
# True when the file is named after the header of a class whose members it bodies.
namedAfterItsClass() {
  local source=$1 name header base class
  name=${source##*/}; name=${name%.cpp}
  for header in $(find "${source%%/*}" -name '*.h'); do
    base=${header##*/}; base=${base%.h}
    [[ $name == "$base"?* ]] || continue
    for class in $(bodiedClasses "$source"); do
      grep -qE "^(struct|class) $class\b" "$header" && return 0
    done
  done
  return 1
}
headerless=$(for entry in "${coreRooms[@]}"; do
  [ "${entry%%:*}" = telegramtexts ] && continue
  for source in "${entry%%:*}"/*.cpp; do
    [ -f "${source%.cpp}.h" ] || namedAfterItsClass "$source" || echo "$source"
  done
done)
if [ -n "$headerless" ]; then
  echo "$headerless" | sed 's/$/: no header of its name beside it, nor named after the header of the class it bodies/'
  exit 1
fi
echo "core rooms: every .cpp stands beside a header of its name or is named after the class it bodies"
