// moduleareas.h — the plain records that a module's parameter areas decode into and encode from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Numbers inside these records are in machine order; inside the items they are big-endian.
// Every layout is fixed byte by byte because views, exports and templates address the bytes.

struct OutputChannel {
    std::uint8_t curve = 0;
    std::uint8_t mode = 0;       // 0..4; 4 on outputs 0 and 1 of a motor pair
    std::uint8_t disabled = 0;
    std::uint8_t extra = 0;
};

struct OutputRecord {
    std::uint8_t kind = 0;          // 0 none, 1 outputs, 2 motor pair
    std::uint8_t dimmingCurve = 0;
    std::uint8_t flag = 0;
    std::uint8_t rampFlag = 0;
    std::uint8_t motorOption = 0;
    std::uint8_t motorMode = 0;
    std::uint8_t unused = 0;        // neither decoded nor encoded
    std::uint8_t extra = 0;
    std::array<OutputChannel, 4> outputs{};
    std::uint8_t optionFlag = 0;
    std::array<std::uint8_t, 2> optionValues{};
};
static_assert(sizeof(OutputRecord) == 27 && offsetof(OutputRecord, outputs) == 8 && offsetof(OutputRecord, optionFlag) == 24);

// Packed records hold their multi-byte arrays as plain arrays: the compiler then knows every
// element may sit on any address.
#pragma pack(push, 1)
// Layout 0 (current firmware) uses four limits and the nibbles of four bytes; layout 1 (older
// firmware) uses five limits, five flags in `high` and the numbers 0..4 in `low`.
struct ThresholdRegisterRecord {
    std::uint8_t layout = 0;
    std::uint16_t limits[5];
    std::uint8_t mode;
    std::uint16_t values[3];
    std::array<std::uint8_t, 5> high;
    std::array<std::uint8_t, 5> low;
    std::array<std::uint8_t, 4> unused;
};
#pragma pack(pop)
static_assert(sizeof(ThresholdRegisterRecord) == 32 && offsetof(ThresholdRegisterRecord, mode) == 11 &&
              offsetof(ThresholdRegisterRecord, high) == 18 && offsetof(ThresholdRegisterRecord, low) == 23);

struct LampRecord {
    std::uint8_t mode = 0xFF;
    std::array<std::uint8_t, 2> command{0xFF, 0xFF};
    std::array<std::uint8_t, 2> unused{0xFF, 0xFF};
    std::array<std::uint8_t, 3> states{0xFF, 0xFF, 0xFF};   // 2-bit fields
};
static_assert(sizeof(LampRecord) == 8 && offsetof(LampRecord, states) == 5);

inline constexpr int kSumCountMax = 6;
struct SumsRecord {
    std::array<std::uint8_t, kSumCountMax> operations{15, 15, 15, 15, 15, 15};
    std::array<std::uint16_t, kSumCountMax> ledMasks{4095, 4095, 4095, 4095, 4095, 4095};
};
static_assert(sizeof(SumsRecord) == 18);

struct TransponderCode {
    std::uint8_t used = 0;
    std::uint8_t kind = 0;          // 3 bits
    std::uint8_t number = 0;        // 4 bits
    std::array<char, 9> text{};     // 6 or 8 hex digits, terminated
};
static_assert(sizeof(TransponderCode) == 12);

struct TimerRecord {
    std::uint8_t enabled = 0;
    std::uint8_t keyTable = 0;
    std::uint8_t key = 0;
    std::uint8_t unused3 = 0;   // named so that records compare bytewise
    std::uint32_t timeMs = 0;
};
static_assert(sizeof(TimerRecord) == 8 && offsetof(TimerRecord, timeMs) == 4);

#pragma pack(push, 1)
struct VariableLimitBlock {
    std::uint32_t value;
    std::uint16_t second;
    std::uint16_t third;
    std::uint8_t last;
};
struct VariablesRecord {
    std::array<std::uint8_t, 12> item6;         // item 6 data bytes 2..13
    std::array<std::uint8_t, 12> item7;         // item 7 data bytes 2..13
    std::array<VariableLimitBlock, 2> limits;   // items 8 and 9
    std::array<std::uint8_t, 8> item10;         // item 10 data bytes 2..9
    std::uint8_t item10Byte10;
    std::array<std::uint8_t, 4> item11;         // item 11 data bytes 2..5
    std::uint8_t item12Byte2;
    std::uint16_t item12Values[3];              // item 12 data bytes 3..8
};
#pragma pack(pop)
static_assert(sizeof(VariableLimitBlock) == 9);
static_assert(sizeof(VariablesRecord) == 62 && offsetof(VariablesRecord, limits) == 24 &&
              offsetof(VariablesRecord, item10) == 42 && offsetof(VariablesRecord, item12Values) == 56);

struct VariablesOldRecord {
    std::uint8_t value = 0xFF;
    std::uint8_t bits45 = 0xFF;     // item 2 data byte 2 AND 0x30
    std::uint8_t bit6 = 0xFF;       // item 3 data byte 3 AND 0x40
    std::uint8_t low = 0xFF;        // item 3 data byte 3 AND 3 (AND 0x80 on early firmware)
};
static_assert(sizeof(VariablesOldRecord) == 4);

// One regulator, named by position: what the bytes mean is the business of the views that show
// them. Bytes that a layout does not use keep 0xFF.
struct RegulatorBlock {
    std::uint16_t value;
    std::uint8_t flag;
    std::uint8_t unused3;
    std::uint16_t time;             // the item holds it as a power-of-two code
    std::uint8_t active;
    std::uint8_t step;              // 0..15
    std::uint8_t byte8;
    std::uint8_t olderBits76;       // older layout only, also 9..13
    std::uint8_t olderBits54;
    std::uint8_t olderLocalByte;    // byte 8 again when the regulator drives its own module
    std::uint8_t targetModule;
    std::uint8_t targetSegment;
    std::uint16_t value2;           // current layout only, also 16..17 and 24..27
    std::uint16_t value3;
    std::uint8_t byte18;
    std::uint8_t flag19;
    std::uint8_t byte20;
    std::uint8_t flag21;
    std::uint8_t nibble22;
    std::uint8_t byte23;
    std::uint8_t byte24;
    std::uint8_t optionKind;        // 1, 2 or 0xFF
    std::array<std::uint8_t, 2> optionValues;
};
static_assert(sizeof(RegulatorBlock) == 28 && offsetof(RegulatorBlock, value2) == 14 &&
              offsetof(RegulatorBlock, byte18) == 18 && offsetof(RegulatorBlock, optionKind) == 25);

inline constexpr int kRegulatorCount = 2;
struct RegulatorRecord {
    std::uint8_t layout;            // 1 for the current layout
    std::uint8_t unused;
    std::array<RegulatorBlock, kRegulatorCount> regulators;
};
static_assert(sizeof(RegulatorRecord) == 58 && offsetof(RegulatorRecord, regulators) == 2);

struct CouplerSettings {
    std::uint8_t enabled = 0;
    std::uint8_t couplerId = 0;
    std::uint8_t mode = 0;
    std::uint8_t option = 0;
    std::uint8_t byte4 = 0;
    std::uint8_t flag5 = 0;
};
static_assert(sizeof(CouplerSettings) == 6);

struct PPortRecord {
    std::uint8_t sensorPart = 0;
    std::uint8_t relayPart = 0;
    std::uint8_t sensorKind = 0;
    std::uint8_t unused3 = 0;
    std::uint32_t sensorOption = 0;
    std::uint8_t shutterMode1To4 = 0;
    std::uint8_t shutterMode5To8 = 0;
    std::uint8_t olderRelayFlag = 0;
    std::uint8_t relayOption = 3;       // 0..7
    std::uint8_t motorPositioning = 0;
    std::uint8_t timeLimit = 0;
    std::uint8_t switchDelay = 3;       // 0..3
    std::uint8_t unused15 = 0;
};
static_assert(sizeof(PPortRecord) == 16 && offsetof(PPortRecord, shutterMode1To4) == 8 &&
              offsetof(PPortRecord, switchDelay) == 14);

// Item 53 holds a receiver id in each of its data bytes 2..13.
inline constexpr int kStatusReceiverMax = 12;
struct StatusReceivers {
    std::uint8_t validCount = 0;
    std::uint8_t count = 0;
    std::array<std::uint8_t, kStatusReceiverMax> ids{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};
static_assert(sizeof(StatusReceivers) == 14);

#pragma pack(push, 1)
struct PortRecord {
    std::uint8_t portType = 0;
    std::uint8_t flag = 0;
    std::array<std::uint8_t, 3> flags{};
    std::uint32_t modeBits = 192;
    std::uint8_t mask = 0;
    std::uint8_t extraFlag = 0;
    std::array<std::uint8_t, 2> extraValues{};
};
#pragma pack(pop)
static_assert(sizeof(PortRecord) == 13 && offsetof(PortRecord, modeBits) == 5 && offsetof(PortRecord, mask) == 9);

inline constexpr int kSettingsGroupMax = 12;
struct SettingsRecord {
    std::uint8_t groupCount = 0;
    std::uint8_t byte1 = 0x0C;
    std::array<std::uint8_t, kSettingsGroupMax> groups{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};
static_assert(sizeof(SettingsRecord) == 14);

struct KeyCommand {
    std::uint8_t code = 0xFF;
    std::uint8_t param1 = 0xFF;
    std::uint8_t param2 = 0xFF;

    friend bool operator==(const KeyCommand&, const KeyCommand&) = default;
};

// One command entry of a key. The preset is the empty entry of a command list.
struct KeyEntry {
    std::uint8_t valid = 0;
    std::uint8_t groupFlag = 0;
    std::uint8_t targetSegment = 0xFF;  // 0 = own segment
    std::uint8_t target = 0xFF;         // module or group; 0 = the module itself
    std::array<KeyCommand, 3> commands{};
    std::uint8_t linkFlag = 0;
    std::uint8_t linkTable = 0xFF;
    std::uint8_t linkKey = 0xFF;

    friend bool operator==(const KeyEntry&, const KeyEntry&) = default;
};
static_assert(sizeof(KeyEntry) == 16 && offsetof(KeyEntry, linkFlag) == 13);

inline constexpr int kKeyTableMax = 10;
inline constexpr int kKeysPerTable = 8;
inline constexpr int kKeyListLength = 12;   // entries of one key's command list
using KeyCommandList = std::array<KeyEntry, kKeyListLength>;

// The item of key table t, key k and action a (0 first, 1 second).
constexpr int KeyEntryItem(int table, int key, int action)
{
    return 59 + 16 * table + 8 * action + key;
}
static_assert(sizeof(KeyCommandList) == 192);

struct IPortSettings {
    std::uint8_t mode = 15;
    std::array<std::uint8_t, 5> options{};  // mode 2: three, mode 3: one, mode 5: one
    std::array<std::uint8_t, 9> flags{};
};
static_assert(sizeof(IPortSettings) == 15);

// A report an operation made while the model mutex was held; the caller posts it after release.
struct DeferredReport {
    int severity = 0;
    int category = 0;
    int code = 0;
    std::string text;
    int value = 0;
};
