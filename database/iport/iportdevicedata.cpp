// iportdevicedata.cpp — the plain I-Port device: header from the type table, states, usage, file entry.
#include "database/iport/iportdevicedata.h"

#include <fmt/format.h>

#include "common/textnumbers.h"
#include "database/iport/iportdevicetypes.h"
#include "common/languagetext.h"
#include "database/codecs/projectfilestream.h"

// Fills a plain device's header from its type's table row and supplies the base behaviour that
// devices with a memory image override. There is no image here, so the state calls only move bits
// in the shared state word, the record getters and setters refuse, and loading skips the data
// bytes. Usage lines take two steps: DescribeUsage maps type and key to a line number, and
// AddUsageLine turns that number into text.
IPortDeviceData::IPortDeviceData(std::uint8_t type) : type(type)
{
    const DeviceTypeRow* row = FindDeviceTypeRow(type);
    // An unknown type keeps its type byte, while the counts, lengths and settings bits stay at
    // their zero initializers.
    if (!row) {
        state = DeviceState::kUnknownType;
        return;
    }
    state = row->state;
    optionMask = row->optionMask;
    settingsBits = row->settingsBits;
    outputCount = row->outputCount;
    inputCount = row->inputCount;
    keyCount = row->keyCount;
    ledFieldCount = row->ledFieldCount;
    dataLength = row->dataLength;
    fragmentCount = row->fragmentCount;
    statusLength = row->statusLength;
}

void IPortDeviceData::ResetStates(std::uint8_t mask)
{
    // The shift puts mask bit 0 on kPresent and bit 7 on kEditMark; mask 0x30, for example, gives
    // 0xC0 and clears kFailed and kRejected. The done, complete and running bits go whatever the
    // mask is.
    state &= ~(static_cast<std::uint32_t>(mask) << 2 | DeviceState::kDone | DeviceState::kWriteComplete |
                                          DeviceState::kReadComplete | DeviceState::kWriteRunning |
                                          DeviceState::kReadRunning);
}

int IPortDeviceData::GetReadState()
{
    // Asking changes the state: with no image to transfer, a read counts as done at once.
    state |= DeviceState::kDone;
    return 1;
}

int IPortDeviceData::GetWriteState()
{
    state |= DeviceState::kDone;
    return 1;
}

void IPortDeviceData::AcceptProjectImage()
{
    // Unlike MarkPresent, this doesn't make a device present; without kPresent the state stays as
    // it was.
    if (state & DeviceState::kPresent)
        state |= DeviceState::kDone;
}

void IPortDeviceData::MarkPresent()
{
    state |= DeviceState::kPresent | DeviceState::kDone;
}

void IPortDeviceData::AbortTransfer()
{
    // kToRead and kToWrite stay set, so a pending request outlives the abort.
    state &= ~(DeviceState::kReadRunning | DeviceState::kWriteRunning | DeviceState::kWaitingForDevice);
    state |= DeviceState::kFailed;
}

bool IPortDeviceData::GetSettings(bool, IPortSettingsRecord&) { return false; }
bool IPortDeviceData::SetSettings(const IPortSettingsRecord&) { return false; }
bool IPortDeviceData::GetPanelEntry(bool, int, IPortPanelEntryRecord&) { return false; }
bool IPortDeviceData::SetPanelEntry(int, const IPortPanelEntryRecord&) { return false; }
bool IPortDeviceData::GetChannel(bool, int, IPortChannelRecord&) { return false; }
bool IPortDeviceData::SetChannel(int, const IPortChannelRecord&) { return false; }
bool IPortDeviceData::GetDisplayPage(bool, int, IPortPageRecord&) { return false; }
bool IPortDeviceData::SetDisplayPage(int, const IPortPageRecord&) { return false; }
bool IPortDeviceData::GetExtraRecord(bool, IPortExtraRecord&) { return false; }
bool IPortDeviceData::SetExtraRecord(const IPortExtraRecord&) { return false; }
bool IPortDeviceData::GetExtendedBlock(bool, IPortExtendedBlockRecord&) { return false; }
bool IPortDeviceData::SetExtendedBlock(const IPortExtendedBlockRecord&) { return false; }
bool IPortDeviceData::GetExtSettings(bool, IPortExtSettingsRecord&) { return false; }
bool IPortDeviceData::SetExtSettings(const IPortExtSettingsRecord&) { return false; }

int IPortDeviceData::AddUsageLine(int n, std::string_view name, std::vector<std::string>* lines)
{
    std::string text;
    // The number selects the form: 0 is the bare name, 1 to 99 a panel key, above 100 a binary
    // input numbered from 101. 100 and negative numbers give no line.
    if (n == 0)
        text = fmt::format("{} ({}, {})", name, LangText(Text::kPressed), LangText(Text::kReleased));
    else if (n >= 1 && n <= 99)
        text = fmt::format("{} {} {}", name, LangText(Text::kPanelKey), n);
    else if (n > 100)
        text = fmt::format("{} {} {} ({}, {})", name, LangText(Text::kBinaryInput), n - 100, LangText(Text::kPressed), LangText(Text::kReleased));
    else
        return 0;
    // Without a list the line still counts, so callers can ask for the number alone.
    if (lines)
        lines->push_back(std::move(text));
    return 1;
}

int IPortDeviceData::DescribeUsage(int keyTable, int key, std::string_view name, std::vector<std::string>* lines)
{
    if (keyTable != 1)
        return 0;
    switch (type) {
    case 42:
        return key == 1 || key == 2 ? AddUsageLine(key + 100, name, lines) : 0;
    case 80:
        // Keys 5 to 7 become 101 to 103, which are binary inputs 1 to 3.
        return key >= 5 && key <= 7 ? AddUsageLine(key + 96, name, lines) : 0;
    case 84:
        return key >= 3 && key <= 6 ? AddUsageLine(key + 98, name, lines) : 0;
    case 88:
    case 89:
    case 90:
    case 91:
        // Each of these types answers to one key: 88 to key 3, up to 91 to key 6.
        return key == type - 85 ? AddUsageLine(0, name, lines) : 0;
    default:
        return 0;
    }
}

int IPortDeviceData::SaveToProject(ProjectFileWriter& out) const
{
    out.U8(type);
    // A zero length follows the type byte, as there are no data bytes to store.
    out.U16(0);
    return 3;
}

int IPortDeviceData::LoadFromProject(ProjectFileReader& in, int length, std::uint8_t, std::uint8_t)
{
    in.Skip(static_cast<std::uint64_t>(length), "device data");
    return 0;
}
