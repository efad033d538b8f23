// fuzzdevicetransferinput.h — the input of the device-transfer fuzz target, shared with the seed
// writer that records the program's own transfers in it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "database/allmoduledata.h"
#include "database/modellivevalues.h"
#include "database/moduledata.h"

inline constexpr int kFuzzTransferSegment = 5;   // the own segment
inline constexpr std::uint8_t kFuzzTransferModule = 20;

// Bytes 0-1: the device type, and in bit 0 a write (else a read).
struct FuzzTransferSetup {
    std::uint8_t deviceType = 0;
    bool write = false;
};
inline constexpr std::size_t kFuzzTransferSetupBytes = 2;

enum class FuzzTransferStepKind : std::uint8_t {
    kAcknowledgement,  // the module's 8-byte answer: its first two data bytes
    kDataRecord,       // the module's 20-byte answer: a record of 14 bytes
    kFragment,         // a fragment of a device read in fragments
    kIPortAnswer,      // an I-Port status answer (device list, status bytes, clock ...) of any length
    kTick,             // no answer: the transfers go on by themselves
};
inline constexpr std::uint8_t kFuzzTransferStepKinds = 5;

// Then steps of 15 bytes each: the kind (bits 0-5 modulo 5) with the answer's length bits in bits
// 6-7 (0, 4, 8 or 12 once shifted), then 14 data bytes. A partial step at the end is left out.
struct FuzzTransferStep {
    FuzzTransferStepKind kind = FuzzTransferStepKind::kTick;
    std::uint8_t lengthBits = 0;
    std::array<std::uint8_t, 14> data{};
};
inline constexpr std::size_t kFuzzTransferStepBytes = 15;

inline FuzzTransferSetup ReadFuzzTransferSetup(std::span<const std::uint8_t> input)
{
    FuzzTransferSetup setup;
    if (input.size() >= kFuzzTransferSetupBytes) {
        setup.deviceType = input[0];
        setup.write = (input[1] & 1) != 0;
    }
    return setup;
}

template <typename Visit>
void ForEachFuzzTransferStep(std::span<const std::uint8_t> input, Visit visit)
{
    for (std::size_t at = kFuzzTransferSetupBytes; at + kFuzzTransferStepBytes <= input.size(); at += kFuzzTransferStepBytes) {
        FuzzTransferStep step;
        const std::uint8_t head = input[at];
        step.kind = static_cast<FuzzTransferStepKind>((head & 0x3F) % kFuzzTransferStepKinds);
        step.lengthBits = static_cast<std::uint8_t>((head >> 4) & 0x0C);
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(at) + 1, step.data.size(), step.data.begin());
        visit(step);
    }
}

inline std::vector<std::uint8_t> EncodeFuzzTransferSetup(const FuzzTransferSetup& setup)
{
    return {setup.deviceType, static_cast<std::uint8_t>(setup.write ? 1 : 0)};
}

inline void AppendFuzzTransferStep(std::vector<std::uint8_t>& input, const FuzzTransferStep& step)
{
    input.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(step.kind) | (step.lengthBits << 4)));
    input.insert(input.end(), step.data.begin(), step.data.end());
}

// A fresh model with one module that holds one device of the setup's type, its transfer started
// as the setup asks (a type without a transfer just stays).
inline void StartFuzzTransfer(AllModuleData& model, const FuzzTransferSetup& setup)
{
    model.Clear();
    model.SetOwnSegment(kFuzzTransferSegment);
    model.CreateSegment(kFuzzTransferSegment, 255);
    model.CreateModule(kFuzzTransferSegment, kFuzzTransferModule);
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(kFuzzTransferSegment, kFuzzTransferModule);
        m->identity.hardwareType = 20;
        m->identity.firmwareDate = 0x210101;
        m->flags |= ModuleFlag::kPresent | ModuleFlag::kIdentityDecoded;
        if (!m->SetIPortDevice(0, setup.deviceType))
            return;
        if (setup.write)
            m->devices[0]->MarkForWrite();
        else
            m->devices[0]->MarkForRead();
    }
    StartDeviceTransfer(model, kFuzzTransferSegment, kFuzzTransferModule, 0, setup.write ? 3 : 2);
}
