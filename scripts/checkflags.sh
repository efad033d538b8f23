#!/usr/bin/env bash
# Fails where a fact that has one home is written again elsewhere; reads every .cpp and .h file of
# the program. Names that are not what a rule looks for are listed with their reason in
# scripts/flagallow.txt as "file:name".
# - Flag bits and masks have one home, the header of their word (database/moduleflags.h, the state
#   and status namespaces beside their records). A .cpp defines no constexpr std::uint16_t,
#   std::uint32_t, unsigned or int constant with a hex value; a header writes a mask (a hex value of
#   several bits) as a combination of its bit names.
# - Firmware dates that gate features are named beside the identity rules (kFirstWith... in
#   telegramtexts/moduleidentity.h): nowhere else is a firmware date a number, neither a
#   std::int32_t constant of six hex digits nor a six-digit hex literal in a comparison, and no named
#   date is written again as its number.
# - Coupler kinds are asked through IsSegmentCouplerType, IsCouplerOrInterfaceType and
#   IsTypeWithoutIPort beside the identity rules: outside telegramtexts/moduleidentity.* no
#   comparison with type 212, no case 212 and no list that ends "33, 212" or "34, 212".
# - Comment kinds have one name each, in database/comments/commentlines.h; the screen says CommentKind::.
# - The fields an I-Port device's records have are the SettingsBit:: names beside the device record
#   (database/iport/iportdevicedata.h): no number is applied to settingsBits, nor to partFlags, the
#   device view's copy of it, so a field's bit is written once.
set -euo pipefail
cd "$(dirname "$0")/.."

folders=(protocol common telegramtexts database buscommunication kivelements ui)
identity=telegramtexts/moduleidentity.h
allowed=$(grep -vE '^[[:space:]]*(#|$)' scripts/flagallow.txt | awk '{print $1}' || true)
status=0

# Lines of the program's sources that match the pattern, as file:line:text, except allowed names.
find_unallowed() {
  local pattern=$1 include=$2
  while IFS=: read -r file line text; do
    name=$(sed -nE 's/.*[[:space:]](k[A-Za-z0-9_]*)[[:space:]]*=.*/\1/p' <<< "$text")
    if [ -z "$name" ] || ! grep -qxF "$file:$name" <<< "$allowed"; then
      echo "$file:$line:$text"
    fi
  done < <(grep -rnE --include="$include" "$pattern" "${folders[@]}" main.cpp || true)
}

constant='^[[:space:]]*(static[[:space:]]+)?(inline[[:space:]]+)?constexpr[[:space:]]+(std::)?(uint16_t|uint32_t|unsigned|unsigned int|int)[[:space:]]+k[A-Za-z0-9_]*[[:space:]]*=[[:space:]]*~?\(?[[:space:]]*0[xX][0-9A-Fa-f]+'
found=$(find_unallowed "$constant" '*.cpp')
if [ -n "$found" ]; then
  echo "$found"
  echo "flags: the flag constants above are defined in a source file; name them in the header of their word"
  status=1
fi
masks=$(find_unallowed "$constant" '*.h' | while IFS= read -r hit; do
  value=$(sed -E 's/.*=[[:space:]]*~?\(?[[:space:]]*(0[xX][0-9A-Fa-f]+).*/\1/' <<< "$hit")
  if [[ $hit =~ =[[:space:]]*~ ]] || (( (value & (value - 1)) != 0 )); then echo "$hit"; fi
done)
if [ -n "$masks" ]; then
  echo "$masks"
  echo "flags: the masks above are written as numbers in a header; combine their bit names"
  status=1
fi
[ $status -eq 0 ] && echo "flags: every flag bit is named in the header of its word, every mask by its bit names"

date_status=0
datecode='constexpr[[:space:]]+(std::)?int32_t[[:space:]]+k[A-Za-z0-9_]*[[:space:]]*=[[:space:]]*0[xX][0-9A-Fa-f]{6}\b|[<>]=?[[:space:]]*0[xX][0-9A-Fa-f]{6}\b'
found=$(find_unallowed "$datecode" '*.[ch]*' | grep -v "^$identity:" || true)
if [ -n "$found" ]; then
  echo "$found"
  echo "firmware dates: the dates above are numbers; use or add a kFirstWith... name in $identity"
  date_status=1
fi
dates=$(grep -oE 'kFirstWith[A-Za-z0-9]*[[:space:]]*=[[:space:]]*0[xX][0-9A-Fa-f]+' "$identity" | sed -E 's/.*=[[:space:]]*//' | paste -sd'|' -)
if [ -n "$dates" ] && grep -rnwiE "$dates" "${folders[@]}" main.cpp --include='*.cpp' --include='*.h' | grep -v "^$identity:"; then
  echo "firmware dates: use the name in $identity instead of the number above"
  date_status=1
fi
[ $date_status -eq 0 ] && echo "firmware dates: every date that gates a feature is named once, beside the identity rules"
[ $date_status -eq 0 ] || status=1

couplers='[!=]=[[:space:]]*212\b|\bcase[[:space:]]+212[[:space:]]*:|\b3[34][[:space:]]*,[[:space:]]*212\b'
if grep -rnE "$couplers" "${folders[@]}" main.cpp --include='*.cpp' --include='*.h' | grep -v '^telegramtexts/moduleidentity\.'; then
  echo "coupler kinds: ask IsSegmentCouplerType, IsCouplerOrInterfaceType or IsTypeWithoutIPort ($identity) instead of the type sets above"
  status=1
else
  echo "coupler kinds: every set of coupler types is asked through the predicates beside the identity rules"
fi

if grep -rnE '^[[:space:]]*(static[[:space:]]+)?(inline[[:space:]]+)?constexpr[[:space:]]+int[[:space:]]+k[A-Za-z0-9_]*Comment(Kind)?[[:space:]]*=[[:space:]]*[0-9]+[[:space:]]*;' \
  kivelements ui --include='*.cpp' --include='*.h'; then
  echo "comment kinds: use CommentKind:: from database/comments/commentlines.h instead of the constants above"
  status=1
else
  echo "comment kinds: the screen names them through CommentKind::"
fi
settings='(settingsBits|partFlags)[[:space:]]*[&|^]=?[[:space:]]*~?\(?[[:space:]]*0[xX]|0[xX][0-9A-Fa-f]+[[:space:]]*\)?[[:space:]]*[&|^][[:space:]]*\(?[[:space:]]*[A-Za-z_.>-]*(settingsBits|partFlags)\b'
if grep -rnE "$settings" "${folders[@]}" main.cpp --include='*.cpp' --include='*.h'; then
  echo "I-Port settings bits: name the bits above through SettingsBit:: in database/iport/iportdevicedata.h"
  status=1
else
  echo "I-Port settings bits: every test of a device's settings bits names its bits"
fi
exit $status
