// codecstexts.h — the numbers of the language texts that database/codecs/ alone uses, named after
// their English wording (its tests may use them too); a text that another room starts to use moves
// to common/textnumbers.h.
#pragma once

#include "common/textnumbers.h"

namespace Text {

inline constexpr int kOutputFlicker = 1261;
inline constexpr int kOutputRelative = 1262;
inline constexpr int kDynamicGroups = 1263;
inline constexpr int kMotorAndShutter = 1266;
inline constexpr int kBeep_1267 = 1267;
inline constexpr int kRelayTimer = 1268;
inline constexpr int kStatusCommands = 1269;
inline constexpr int kStatusMessages = 1270;
inline constexpr int kFreeCommand = 1271;
inline constexpr int kSendKeyDelayed = 1272;
inline constexpr int kLockKeys = 1273;
inline constexpr int kLockWithTime = 1274;
inline constexpr int kCountingAndArithmetic = 1276;
inline constexpr int kDALI = 1277;
inline constexpr int kKeyTable_1278 = 1278;
inline constexpr int kPeriphery_1279 = 1279;
inline constexpr int kService = 1280;

// Runs of texts picked by an offset; offset 0 is the first.
inline constexpr TextRange kThresholdRegisters{2442, 4};        // status command kinds 1-4

}  // namespace Text
