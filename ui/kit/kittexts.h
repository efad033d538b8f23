// kittexts.h — the numbers of the language texts that ui/kit/ alone uses, named after their English
// wording (its tests may use them too); a text that another room starts to use moves to
// common/textnumbers.h.
#pragma once

namespace Text {

inline constexpr int kDesktop = 254;
inline constexpr int kDownloads = 255;
inline constexpr int kDocuments = 256;
inline constexpr int kFileName = 264;
inline constexpr int kFileType = 265;
inline constexpr int kAllFiles = 266;
inline constexpr int kNotValidTime = 304;
inline constexpr int kToggles = 310;
inline constexpr int kSensor1 = 2215;
inline constexpr int kSensor2 = 2216;
inline constexpr int kSensor3 = 2217;

}  // namespace Text
