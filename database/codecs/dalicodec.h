// dalicodec.h — the DALI command: one forward frame (address byte, data byte) built from an address, a command group and a command, or taken raw.
#pragma once

#include <cstdint>
#include <optional>

#include "database/codecs/commandrecord.h"

namespace DaliAddressKind {
inline constexpr int kShort = 0;       // one control gear, 1-64
inline constexpr int kGroup = 1;       // a group, 1-16
inline constexpr int kBroadcast = 2;
}  // namespace DaliAddressKind

namespace DaliGroup {
inline constexpr int kLevel = 0;      // arc power and the plain commands
inline constexpr int kScenes = 1;     // reset, level to the DTR, scenes, terminate
inline constexpr int kStore = 2;      // the data transfer register and what is stored from it
inline constexpr int kRaw = 3;
}  // namespace DaliGroup

inline constexpr int kDaliCommandsPerGroup[3] = {11, 4, 8};

struct DaliSettings {
    int addressKind = DaliAddressKind::kShort;
    int address = 1;
    int group = DaliGroup::kLevel;
    int command = 0;
    double level = 0;    // percent: direct arc power
    // A decoded level's own byte. Its percentage is shown rounded to hundredths, which read
    // back would often give the byte below; while it is shown unchanged the byte is kept.
    int levelByte = -1;
    int value = 0;       // the data transfer register's value
    int scene = 0;       // 0-15
    int raw1 = 0;
    int raw2 = 0;
    friend bool operator==(const DaliSettings&, const DaliSettings&) = default;
};

// The level byte whose percentage lies nearest the typed one (0-100 %), and a byte's percentage.
int NearestDaliLevelByte(double percent);
double DaliLevelPercent(int levelByte);

// Whether the typed address names a gear (1-64) or a group (1-16); broadcast needs none.
bool DaliAddressValid(int addressKind, int address);
// Nothing for an address out of range: no frame goes to a gear or group the user did not name.
std::optional<CommandRecord> EncodeDali(const DaliSettings& settings);
// The address, then the first command the frame matches; frames no command has stay raw.
DaliSettings DecodeDali(const CommandRecord& record);
