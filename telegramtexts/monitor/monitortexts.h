// monitortexts.h — the numbers of the language texts that telegramtexts/monitor/ alone uses, named
// after their English wording (its tests may use them too); a text that another room starts to use
// moves to common/textnumbers.h.
#pragma once

namespace Text {

inline constexpr int kShowOnly = 29;
inline constexpr int kHide_30 = 30;
inline constexpr int kMarkCyan = 31;
inline constexpr int kMarkPink = 32;
inline constexpr int kMarkYellow = 33;
inline constexpr int kMarkGreen = 34;
inline constexpr int kReserved_637 = 637;
inline constexpr int kAllSegments = 1052;
inline constexpr int kAllModules = 1053;

}  // namespace Text
