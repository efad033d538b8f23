// testmodules.h — module records with a chosen identity, and the transfer limits of the settings, for model tests.
#pragma once

#include <cstdint>
#include <memory>

#include "common/settingsinifile.h"
#include "database/moduledata.h"

// A present module of segment 7, id 21, whose identity is decoded as `type` and `firmware`;
// item 0 carries a serial number, every other item is as after a reset.
inline std::unique_ptr<ModuleData> MakeTestModule(std::uint8_t type, std::int32_t firmware)
{
    auto module = std::make_unique<ModuleData>();
    module->Init(7, 21);
    module->identity.hardwareType = type;
    module->identity.firmwareDate = firmware;
    module->items[Item::kIdentity].data[1] = 0x12;
    module->flags |= ModuleFlag::kIdentityDecoded | ModuleFlag::kPresent;
    return module;
}

// An identity of the hardware type and firmware date alone.
inline ModuleIdentity MakeTestIdentity(std::uint8_t type, std::int32_t firmware)
{
    ModuleIdentity identity;
    identity.hardwareType = type;
    identity.firmwareDate = firmware;
    return identity;
}

// Sets the two transfer limits of the settings for one test and restores them after.
struct TransferLimits {
    TransferLimits(int global, int perSegment)
        : global_(Settings().iPortGlobal.exchange(global)), perSegment_(Settings().iPortSegment.exchange(perSegment))
    {
    }
    ~TransferLimits()
    {
        Settings().iPortGlobal = global_;
        Settings().iPortSegment = perSegment_;
    }
    TransferLimits(const TransferLimits&) = delete;
    TransferLimits& operator=(const TransferLimits&) = delete;
    int global_, perSegment_;
};
