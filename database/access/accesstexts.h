// accesstexts.h — the numbers of the language texts that database/access/ alone uses, named after
// their English wording (its tests may use them too); a text that another room starts to use moves
// to common/textnumbers.h.
#pragma once

namespace Text {

inline constexpr int kNotEverythingInTemplateCouldBe = 607;
inline constexpr int kConfigurationWord = 1976;
inline constexpr int kPortConfiguration = 2052;
inline constexpr int kTPortMapping = 2061;
inline constexpr int kFurtherOutputSettings = 2118;
inline constexpr int kStatusReceivers = 2300;
inline constexpr int kCouplerInformation = 2345;

}  // namespace Text
