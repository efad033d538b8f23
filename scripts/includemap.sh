#!/usr/bin/env bash
# Prints the include picture: for every room (a top folder, or a subfolder of one that has rooms),
# the rooms its files include and how many include lines point there. `--room ROOM` prints only the
# arrows that leave ROOM and those that reach it.
set -euo pipefail
cd "$(dirname "$0")/.."

only=""
[ "${1:-}" = "--room" ] && only="${2:?--room needs a room, e.g. ui/views}"

folders=(platform protocol common telegramtexts database buscommunication kivelements ui)

# A file's room: its folder below the top folder when it stands in one, else the top folder.
grep -rnE --include='*.cpp' --include='*.h' '^#include "[a-z]+/' "${folders[@]}" main.cpp | awk -v only="$only" '
  function room(path,   n, parts) {
    n = split(path, parts, "/")
    return n > 2 ? parts[1] "/" parts[2] : (n == 2 ? parts[1] : "main.cpp")
  }
  {
    file = $0; sub(/:.*/, "", file)
    match($0, /#include "[^"]*"/); target = substr($0, RSTART + 10, RLENGTH - 11)
    from = room(file); to = room(target)
    if (from != to && (only == "" || from == only || to == only)) count[from " -> " to]++
  }
  END { for (arrow in count) printf "%s (%d)\n", arrow, count[arrow] }' | sort
