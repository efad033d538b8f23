// servicestexts.h — the numbers of the language texts that ui/services/ alone uses, named after
// their English wording (its tests may use them too); a text that another room starts to use moves
// to common/textnumbers.h.
#pragma once

namespace Text {

inline constexpr int kSaveFilterList = 28;
inline constexpr int kMessages = 1718;

}  // namespace Text
