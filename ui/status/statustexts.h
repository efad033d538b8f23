// statustexts.h — the numbers of the language texts that ui/status/ alone uses, named after their
// English wording (its tests may use them too); a text that another room starts to use moves to
// common/textnumbers.h.
#pragma once

namespace Text {

inline constexpr int kStatisticsBlocks = 14;
inline constexpr int kModules_277 = 277;
inline constexpr int kSetpoint = 287;
inline constexpr int kTelegrams = 356;
inline constexpr int kAddressCount = 357;
inline constexpr int kRunTime = 358;
inline constexpr int kArrivalTime = 359;
inline constexpr int kBlockState = 360;
inline constexpr int kErrors = 361;
inline constexpr int kRepeats = 362;
inline constexpr int kMemoryState = 363;
inline constexpr int kCounter_390 = 390;
inline constexpr int kThreshold_394 = 394;
inline constexpr int kDiagnosis = 1722;
inline constexpr int kStatusOf = 1758;
inline constexpr int kChooseTarget = 1771;
inline constexpr int kCommandEditor = 1772;
inline constexpr int kGroups_2000 = 2000;
inline constexpr int kSource_2375 = 2375;
inline constexpr int kMode_2376 = 2376;
inline constexpr int kValue_2377 = 2377;
inline constexpr int kKeys_2378 = 2378;
inline constexpr int kRunningTime = 2379;
inline constexpr int kRelay_2380 = 2380;
inline constexpr int kMotor_2381 = 2381;
inline constexpr int kUp_2382 = 2382;
inline constexpr int kDown_2383 = 2383;
inline constexpr int kStop_2384 = 2384;
inline constexpr int kStep_2385 = 2385;
inline constexpr int kInterval_2386 = 2386;
inline constexpr int kLevelA = 2433;
inline constexpr int kLevelB = 2434;
inline constexpr int kChannelInverted = 2588;

}  // namespace Text
