// moduleidentity.h — a module's serial number, firmware date and hardware type, decoded from item 0.
// TODO: stand-in with the fields and the few rules the model uses; replaced by the full rule set.
#pragma once

#include <array>
#include <cstdint>

struct ModuleIdentity {
    std::uint8_t dateRejectCount = 0;
    std::array<std::uint8_t, 6> serial{};
    std::int32_t firmwareDate = 0;
    std::uint32_t serialDate = 0;
    std::uint8_t hardwareType = 0;

    // answer: the 14 data bytes of item 0 (at least 12 are read).
    bool Decode(const std::uint8_t* answer)
    {
        for (int i = 0; i < 6; ++i)
            serial[i] = answer[1 + i];
        serialDate = static_cast<std::uint32_t>(answer[1] << 16 | (answer[2] & 0x0F) << 8 | answer[3]);
        firmwareDate = answer[0] == 0xFD ? 0 : (answer[7] << 16 | (answer[8] & 0x0F) << 8 | answer[9]);
        if (firmwareDate == 0x010101)
            firmwareDate = 0;
        if (firmwareDate == 0)
            firmwareDate = static_cast<std::int32_t>(serialDate);
        hardwareType = (static_cast<std::uint32_t>(firmwareDate) >= 0x03070A || serialDate >= 0x03070A) ? answer[11] : 0;
        return IsSupportedModule();
    }
    std::int32_t GetFirmwareDate() const { return firmwareDate; }
    std::uint8_t GetEffectiveHardwareType() const
    {
        return hardwareType == 12 && firmwareDate >= 0x210B02 ? 212 : hardwareType;
    }
    bool IsCouplerOrInterface() const
    {
        return hardwareType == 12 || hardwareType == 16 || hardwareType == 33 || hardwareType == 34 ||
               hardwareType == 212;
    }
    bool IsSupportedModule() const
    {
        const int t = hardwareType;
        return (t == 4 || (t >= 6 && t <= 12) || (t >= 14 && t <= 34) || t == 212) && firmwareDate >= 0x080101;
    }
    bool SupportsIPortFragments() const
    {
        return !IsCouplerOrInterface() && hardwareType != 31 && firmwareDate >= 0x1E0801;
    }
};
