// kivelementstexts.h — the numbers of the language texts that kivelements/ alone uses, named after
// their English wording (its tests may use them too); a text that another room starts to use moves
// to common/textnumbers.h.
#pragma once

namespace Text {

inline constexpr int kPleaseWait = 383;
inline constexpr int kChoose = 2214;
inline constexpr int kWaiting = 2243;
inline constexpr int kRecorded = 2252;

}  // namespace Text
