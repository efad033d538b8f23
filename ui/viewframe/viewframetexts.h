// viewframetexts.h — the numbers of the language texts that ui/viewframe/ alone uses, named after
// their English wording (its tests may use them too); a text that another room starts to use moves
// to common/textnumbers.h.
#pragma once

namespace Text {

inline constexpr int kDockHere = 315;
inline constexpr int kNothingToCopyNoViewIs = 386;
inline constexpr int kNoViewIsOpen = 387;
inline constexpr int kDiscardChanges = 388;
inline constexpr int kSaveAndClose = 392;
inline constexpr int kCopy = 395;
inline constexpr int kPaste = 396;
inline constexpr int kCut = 397;
inline constexpr int kPrint = 398;
inline constexpr int kSaveChanges = 1970;

}  // namespace Text
