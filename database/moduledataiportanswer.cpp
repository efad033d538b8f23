// moduledataiportanswer.cpp — a module's answers about its I-Port: the device list and the status values.
#include <algorithm>

#include <fmt/format.h>

#include "database/iport/iportdevicetypes.h"
#include "database/moduledata.h"
#include "protocol/commandcodes.h"

namespace {

// Decodes the status telegrams a module sends about its I-Port, choosing the layout by the code in
// byte 6. Most results land directly in iportStatus, while diagnosis and statistics are repackaged
// as 14 data bytes and go through ReceiveItem like ordinary items. A device list updates the
// module's device slots and may queue reports for the caller. The handler returns true for the two
// statistics codes only.
constexpr int kStatisticsItemIndex = 417;
constexpr int kDiagnosisItemIndex = 418;

// Types the list carries that are no devices of their own.
bool IsSkippedType(std::uint8_t type)
{
    return type == 96 || type == 98 || type == 152;
}

// A listed device with one of these states is only marked present; without them it goes through
// FindOrAddIPortDevice again.
constexpr std::uint32_t kSettledDevice =
    DeviceState::kFailed | DeviceState::kReadComplete | DeviceState::kUnknownType | DeviceState::kDone;

int TelegramLength(const Telegram& telegram)
{
    switch (telegram.bytes[1] & kHeaderLengthMask) {
    case kLengthBits6: return 6;
    case kLengthBits8: return 8;
    case kLengthBits12: return 12;
    default: return 20;
    }
}

// The module's device list: known devices are present again, new ones are added.
void TakeDeviceList(ModuleData& module, const Telegram& telegram, std::vector<DeferredReport>& reports)
{
    const auto& t = telegram.bytes;
    // The list runs from byte 8 to the first 0 or 0xFF, or to the end of the telegram. Skipped
    // types do not end it.
    for (std::size_t at = 8; at < t.size(); ++at) {
        const std::uint8_t type = t[at];
        if (type == 0 || type == 0xFF)
            break;
        if (IsSkippedType(type))
            continue;
        const int slot = module.FindIPortDeviceSlot(type);
        if (slot >= 0) {
            IPortDeviceData& device = *module.devices[static_cast<std::size_t>(slot)];
            device.MarkPresent();
            if (device.state & kSettledDevice)
                continue;
        } else if (!FindDeviceTypeRow(type) &&
                   std::ranges::any_of(module.devices, [](const auto& d) {
                       return d && d->type == 0 && (d->state & DeviceState::kUnknownType);
                   })) {
            // A type the table does not know is kept as a plain device without its type byte;
            // finding it again must neither add a second one nor report it again.
            continue;
        }
        const int found = module.FindOrAddIPortDevice(type, true);
        if (found >= 0 && (module.devices[static_cast<std::size_t>(found)]->state & DeviceState::kUnknownType))
            reports.push_back({3, 203, 240, fmt::format("S{} M{} IpDevID {}", module.segment, module.moduleId, type), 0});
    }
    // Set for an empty list too, so the flag tells that an answer came, not that devices exist.
    module.flags |= ModuleFlag::kIPortListReceived;
}

}  // namespace

bool ModuleData::HandleIPortAnswer(const Telegram& telegram, std::vector<DeferredReport>& reports)
{
    const auto& t = telegram.bytes;
    IPortStatus& s = iportStatus;
    switch (t[6]) {
    case StatusCode::kDeviceList:
        TakeDeviceList(*this, telegram, reports);
        break;
    case StatusCode::kStatusBytes:
        std::copy_n(t.begin() + 7, s.status.size(), s.status.begin());
        break;
    case StatusCode::kChannelSet:
        if (t[7] == 1) {
            std::copy_n(t.begin() + 8, s.channels.size(), s.channels.begin());
        } else if (t[7] == 2) {
            // Each channel takes three bytes, of which the first two are copied: channel 2 reads
            // bytes 14 and 15 into values 6 and 7. Value 8, the third of its group, keeps what it
            // had.
            for (std::size_t c = 0; c < 4; ++c) {
                s.channelValues[3 * c] = t[8 + 3 * c];
                s.channelValues[3 * c + 1] = t[9 + 3 * c];
            }
        }
        break;
    // Only bytes 6 to 11 are kept, the status code included. The rest of the item is filled with
    // 0xFF, whatever the telegram carried there.
    case StatusCode::kDiagnosis: {
        std::array<std::uint8_t, 14> data;
        std::copy_n(t.begin() + 6, data.size(), data.begin());
        std::fill(data.begin() + 6, data.end(), std::uint8_t{0xFF});   // telegram bytes 12..19
        ReceiveItem(kDiagnosisItemIndex, data);
        break;
    }
    case StatusCode::kClock:
        // A 128 in byte 9, which no count of seconds reaches, selects seconds and hundredths: 12
        // and 34 give 12340 ms. Otherwise bytes 7 and 8 are minutes and byte 9 seconds: 1, 4, 30
        // give 260 minutes 30 seconds, or 15630000 ms.
        if (t[9] == 128) {
            s.clockMs = (std::int64_t{t[7]} * 100 + t[8]) * 10;
        } else {
            const std::int64_t minutes = std::int64_t{t[7]} * 256 + t[8];
            s.clockMs = (minutes * 60 + t[9]) * 1000;
        }
        if (TelegramLength(telegram) == 20) {
            std::copy_n(t.begin() + 10, 4, s.clockExtra.begin());
        } else {
            // Shorter telegrams fill three of the bytes, so clockExtra[3] keeps its earlier value.
            s.clockExtra[0] = t[9];
            s.clockExtra[1] = t[10];
            s.clockExtra[2] = t[11];
        }
        break;
    case StatusCode::kStates:
        // Each state is two bits wide, the upper from bytes 7 and 9, the lower from bytes 8 and
        // 10. State 9 uses bit 1 of bytes 7 and 8: 0x02 and 0x00 there give 2. The top four bits
        // of bytes 7 and 8 are not used.
        for (int i = 0; i < 12; ++i) {
            const unsigned high = (t[7] * 256u + t[9]) >> i & 1;
            const unsigned low = (t[8] * 256u + t[10]) >> i & 1;
            s.states[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(high * 2 + low);
        }
        std::copy_n(t.begin() + 11, 4, s.stateWord.begin());
        std::copy_n(t.begin() + 15, 2, s.stateShort.begin());
        break;
    case StatusCode::kStatistics:
    case StatusCode::kStatisticsOld: {
        std::array<std::uint8_t, 14> data;
        std::copy_n(t.begin() + 6, data.size(), data.begin());
        ReceiveItem(kStatisticsItemIndex, data);
        return true;
    }
    default:
        break;
    }
    return false;
}
