// variablekind.cpp — value kinds of variables: by source code, through references, and by the older variables items.
#include "database/queries/variablekind.h"

#include <array>
#include <cstring>
#include <optional>

#include "common/variablevalues.h"
#include "database/allmoduledata.h"

namespace {

constexpr int kVariableCount = 12;
constexpr int kFollowsReference = -2;
constexpr int kMaxReferenceSteps = 10;

// Byte offsets in the variables record.
constexpr std::size_t kModuleReferences = 42;   // sources 16..18: variable, segment, module
constexpr std::size_t kLimitReferences = 24;    // sources 24, 25: a variable every 9 bytes
constexpr std::size_t kFirstPairReference = 51; // source 32
constexpr std::size_t kSecondPairReference = 53;// source 33

// Sources 96..99 take the kind from the extended settings of an I-Port sensor device.
constexpr std::uint8_t kFirstDeviceSource = 96;
constexpr std::uint8_t kLastDeviceSource = 99;
constexpr std::uint8_t kFirstSensorDevice = 100;   // sources 96, 97
constexpr std::uint8_t kSecondSensorDevice = 101;  // sources 98, 99

using VariableBytes = std::array<std::uint8_t, sizeof(VariablesRecord)>;

std::optional<VariableBytes> ReadVariables(AllModuleData& model, int segment, int module)
{
    ModuleData* record = model.GetModuleUnlocked(segment, module);
    VariablesRecord variables;
    if (!record || record->GetVariables(variables) == 0)
        return std::nullopt;
    VariableBytes bytes;
    std::memcpy(bytes.data(), &variables, bytes.size());
    return bytes;
}

int KindOfDeviceField(AllModuleData& model, int segment, int module, std::uint8_t source)
{
    const std::uint8_t device = source <= 97 ? kFirstSensorDevice : kSecondSensorDevice;
    const std::size_t field = source % 2 == 0 ? 0 : 4;
    IPortExtSettingsRecord settings;
    if (!model.GetIPortDeviceExtSettings(segment, module, device, false, settings))
        return 0;
    switch (settings.Get<std::uint32_t>(field)) {
    case 0:
        return 1;    // temperature
    case 1:
    case 2:
        return 11;   // current
    case 3:
        return 10;   // voltage
    default:
        return 0;
    }
}

struct Reference {
    int segment;
    int module;
    int variable;
    std::uint8_t source;   // of the variable reached
};

// Follows references while the model lock is held; the result is a kind, or a device source
// of the module asked about that must be read after the lock is released.
struct FollowResult {
    int kind = 0;
    std::optional<std::uint8_t> deviceSource;
};

FollowResult FollowReferences(AllModuleData& model, int segment, int module, const VariableBytes& start,
                              int index)
{
    VariableBytes bytes = start;
    Reference at{segment, module, index, bytes[static_cast<std::size_t>(index)]};
    for (int step = 0; step < kMaxReferenceSteps; ++step) {
        const std::uint8_t source = at.source;
        if (source >= kFirstDeviceSource && source <= kLastDeviceSource)
            return {0, source};
        int next;
        if (source >= 16 && source <= 18) {
            const std::size_t offset = kModuleReferences + 3 * static_cast<std::size_t>(source - 16);
            next = bytes[offset];
            if (bytes[offset + 1] != 0)
                at.segment = bytes[offset + 1];
            if (bytes[offset + 2] != 0)
                at.module = bytes[offset + 2];
            const std::optional<VariableBytes> other = ReadVariables(model, at.segment, at.module);
            if (!other)
                return {0, std::nullopt};
            bytes = *other;
        } else if (source == 24 || source == 25) {
            next = bytes[kLimitReferences + 9 * static_cast<std::size_t>(source - 24)];
        } else if (source == 32 || source == 33) {
            next = bytes[source == 32 ? kFirstPairReference : kSecondPairReference];
        } else {
            return {0, std::nullopt};
        }
        if (next >= kVariableCount)
            return {0, std::nullopt};
        at.variable = next;
        at.source = bytes[static_cast<std::size_t>(next)];
        const int kind = GetVariableKindOfSource(at.source);
        if (kind != kFollowsReference)
            return {kind, std::nullopt};
    }
    return {0, std::nullopt};
}

// Modules without the source codes keep a few fixed kinds in the bits of items 2 and 3.
int OlderVariableKind(ModuleData& record, int index)
{
    VariablesOldRecord old;
    if (!record.GetVariablesOld(old))
        return -1;
    const int r0 = old.value;
    const int r1 = old.bits45;
    const int r2 = old.bit6;
    const int r3 = old.low;
    const auto seventh = [&] { return r3 == 0 || r2 == 0 ? 0 : r0 == 0x26 ? 5 : 1; };
    switch (index) {
    case 1:
    case 2:
    case 3:
        return 6;
    case 5:
        if (r1 != 0x30)
            return seventh();
        if (r3 != 0 && r2 == 0)
            return (r0 & 0xC0) == 0xC0 ? 1 : 0;
        if ((r0 & 0xC0) == 0xC0)
            return -1;
        if ((r0 & 0x28) == 0x28 || (r0 & 0x18) == 0x18)
            return 10;
        return (r0 & 0x20) != 0 ? 5 : 0;
    case 7:
        return seventh();
    default:
        return 0;
    }
}

}  // namespace

int GetVariableKind(AllModuleData& model, int segment, int module, int index)
{
    if (index < 0 || index >= kVariableCount)
        return -1;
    FollowResult result;
    {
        auto lock = model.Lock();
        ModuleData* record = model.GetModuleUnlocked(segment, module);
        if (!record)
            return -1;
        const ModuleIdentity* identity = record->GetIdentity();
        if (!(record->flags & ModuleFlag::kIdentityDecoded))
            return -1;
        if (!identity->HasNewVariables())
            return OlderVariableKind(*record, index);
        const std::optional<VariableBytes> bytes = ReadVariables(model, segment, module);
        if (!bytes)
            return -1;
        const int kind = GetVariableKindOfSource((*bytes)[static_cast<std::size_t>(index)]);
        if (kind != kFollowsReference)
            return kind;
        result = FollowReferences(model, segment, module, *bytes, index);
    }
    // The device is the one on the module asked about, also when a reference led elsewhere.
    if (result.deviceSource)
        return KindOfDeviceField(model, segment, module, *result.deviceSource);
    return result.kind;
}

int GetVariableKind(int segment, int module, int index)
{
    return GetVariableKind(LiveModel(), segment, module, index);
}
