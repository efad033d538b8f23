// databasetexts.h — the numbers of the language texts that database/ alone uses, named after their
// English wording (its tests may use them too); a text that another room starts to use moves to
// common/textnumbers.h.
#pragma once

namespace Text {

inline constexpr int kChangeStamp = 280;

}  // namespace Text
