#!/usr/bin/env bash
# Fails on a flag constant defined in a source file. Flag bits and masks have one home, the
# header of their word (database/moduleflags.h, the state and status namespaces beside their
# records); a .cpp names its masks as combinations of those bits. The rule: a constexpr
# std::uint16_t, std::uint32_t, unsigned or int constant in a .cpp file whose value is a hex
# literal. Hex values that are no flags (magic numbers, "none" values, dates) are listed with
# their reason in scripts/flagallow.txt as "file:name". Also fails on a firmware date named beside the
# identity rules and written again as a number.
set -euo pipefail
cd "$(dirname "$0")/.."

folders=(protocol common telegramtexts database buscommunication kivelements ui)
pattern='^[[:space:]]*(static[[:space:]]+)?(inline[[:space:]]+)?constexpr[[:space:]]+(std::)?(uint16_t|uint32_t|unsigned|unsigned int|int)[[:space:]]+k[A-Za-z0-9_]*[[:space:]]*=[[:space:]]*~?\(?[[:space:]]*0[xX][0-9A-Fa-f]+'
allowed=$(grep -vE '^[[:space:]]*(#|$)' scripts/flagallow.txt | awk '{print $1}' || true)

status=0
while IFS=: read -r file line text; do
  name=$(sed -E 's/.*[[:space:]](k[A-Za-z0-9_]*)[[:space:]]*=.*/\1/' <<< "$text")
  if ! grep -qxF "$file:$name" <<< "$allowed"; then
    echo "$file:$line: flag constant defined in a source file: $text"
    status=1
  fi
done < <(grep -rnE --include='*.cpp' "$pattern" "${folders[@]}" main.cpp || true)
[ $status -eq 0 ] && echo "flags: every flag bit is named in the header of its word"

# A firmware date named beside the identity rules (kFirstWith...) is not restated as a number.
identity=telegramtexts/moduleidentity.h
dates=$(grep -oE 'kFirstWith[A-Za-z0-9]*[[:space:]]*=[[:space:]]*0[xX][0-9A-Fa-f]+' "$identity" | sed -E 's/.*=[[:space:]]*//' | paste -sd'|' -)
if [ -n "$dates" ]; then
  if grep -rnwiE "$dates" "${folders[@]}" main.cpp --include='*.cpp' --include='*.h' | grep -v "^$identity:"; then
    echo "firmware dates: use the name in $identity instead of the number above"
    status=1
  else
    echo "firmware dates: every date named beside the identity rules is used by its name"
  fi
fi
# Comment kinds have one name each, in database/comments/commentlines.h; the screen says CommentKind::.
if grep -rnE '^[[:space:]]*(static[[:space:]]+)?(inline[[:space:]]+)?constexpr[[:space:]]+int[[:space:]]+k[A-Za-z0-9_]*Comment(Kind)?[[:space:]]*=[[:space:]]*[0-9]+[[:space:]]*;' \
  kivelements ui --include='*.cpp' --include='*.h'; then
  echo "comment kinds: use CommentKind:: from database/comments/commentlines.h instead of the constants above"
  status=1
else
  echo "comment kinds: the screen names them through CommentKind::"
fi
exit $status
