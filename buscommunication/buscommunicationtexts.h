// buscommunicationtexts.h — the numbers of the language texts that buscommunication/ alone uses,
// named after their English wording (its tests may use them too); a text that another room starts
// to use moves to common/textnumbers.h.
#pragma once

namespace Text {

inline constexpr int kReadingIPortList = 385;
inline constexpr int kOverheatingDetected = 1234;
inline constexpr int kSegmentWasDeletedCompletely = 2021;

}  // namespace Text
