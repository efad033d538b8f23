// iportdevicedata.h — a device on a module's I-Port: the base record and the factory by type byte.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/iport/iportdevicerecords.h"
#include "database/iport/iportdevicestate.h"

class ProjectFileReader;
class ProjectFileWriter;

// Which fields the device's records have (settingsBits).
namespace SettingsBit {
inline constexpr std::uint32_t kKeyMode = 0x1;          // general settings: the key mode choice
inline constexpr std::uint32_t kKeyOption = 0x2;
inline constexpr std::uint32_t kTwoWayOption = 0x4;
inline constexpr std::uint32_t kFunctionRows = 0x8;
inline constexpr std::uint32_t kHintOption = 0x10;
inline constexpr std::uint32_t kDebounce = 0x20;
inline constexpr std::uint32_t kSupply = 0x40;
inline constexpr std::uint32_t kInputMode = 0x80;
inline constexpr std::uint32_t kLateOption = 0x100;
inline constexpr std::uint32_t kInputOption = 0x200;
inline constexpr std::uint32_t kOptionBits = 0x400;
inline constexpr std::uint32_t kDimmingSteps = 0x800;    // byte 10 follows the configuration word
inline constexpr std::uint32_t kRadioOption = 0x1000;
inline constexpr std::uint32_t kGeneralSettings = 0x1FFF;
inline constexpr std::uint32_t kPanelKeyOption = 0x2000; // extended settings sections from here: a panel's key option
inline constexpr std::uint32_t kAnalogRanges = 0x4000;
inline constexpr std::uint32_t kOutputFrequency = 0x8000;
inline constexpr std::uint32_t kDmxChannels = 0x10000;
inline constexpr std::uint32_t kEventRows = 0x20000;
inline constexpr std::uint32_t kTimeZone = 0x40000;
inline constexpr std::uint32_t kDaliGateway = 0x80000;
inline constexpr std::uint32_t kValueSource = 0x100000;
inline constexpr std::uint32_t kThreeWay = 0x200000;
inline constexpr std::uint32_t kRadioDevices = 0x400000;
inline constexpr std::uint32_t kTwoNumbers = 0x800000;
inline constexpr std::uint32_t kDeviceCommands = 0x1000000;
inline constexpr std::uint32_t kFlashDump = 0x2000000;
inline constexpr std::uint32_t kExtSettings = 0x3FFE000;
inline constexpr std::uint32_t kExtendedBlock = 0x4000000;
}  // namespace SettingsBit

// Option-mask bits of the general settings' option check boxes (bytes 42-43).
namespace DeviceOption {
inline constexpr std::uint32_t kFirst = 0x1;
inline constexpr std::uint32_t kSecond = 0x2;
inline constexpr std::uint32_t kThird = 0x4;
inline constexpr std::uint32_t kFifth = 0x8;
inline constexpr std::uint32_t kFourth = 0x10;
}  // namespace DeviceOption

// A plain device: the header only, no memory image. Devices with an image derive from it.
// Every operation runs under the model mutex held by the caller. Getters return false when the
// device has no such record; setters return false and write nothing then.
class IPortDeviceData {
public:
    explicit IPortDeviceData(std::uint8_t type);
    virtual ~IPortDeviceData() = default;
    IPortDeviceData(const IPortDeviceData&) = delete;
    IPortDeviceData& operator=(const IPortDeviceData&) = delete;

    virtual void ResetStates(std::uint8_t mask);
    virtual int GetFragmentCount() const { return 0; }
    virtual int GetBlockCount() const { return 0; }
    virtual void ClearFragmentCount() { fragmentCount = 0; }
    virtual int GetReadState();
    virtual int GetWriteState();
    virtual void MarkForRead() {}
    virtual void MarkForWrite() {}
    virtual void AcceptProjectImage();
    virtual void KeepProjectImage() {}
    virtual void MarkPresent();
    virtual void AbortTransfer();
    virtual std::uint64_t GetTimeStamp() const { return 0; }
    virtual bool SetTimeStampNow() { return true; }
    virtual bool ClearTimeStamp() { return true; }
    // `defaults` asks for the record a new device would have instead of the image's content.
    virtual bool GetSettings(bool defaults, IPortSettingsRecord& out);
    virtual bool SetSettings(const IPortSettingsRecord& record);
    virtual bool GetPanelEntry(bool defaults, int index, IPortPanelEntryRecord& out);
    virtual bool SetPanelEntry(int index, const IPortPanelEntryRecord& record);
    virtual bool GetChannel(bool defaults, int index, IPortChannelRecord& out);
    virtual bool SetChannel(int index, const IPortChannelRecord& record);
    virtual bool GetDisplayPage(bool defaults, int page, IPortPageRecord& out);
    virtual bool SetDisplayPage(int page, const IPortPageRecord& record);
    virtual bool GetExtraRecord(bool defaults, IPortExtraRecord& out);
    virtual bool SetExtraRecord(const IPortExtraRecord& record);
    virtual bool GetExtendedBlock(bool defaults, IPortExtendedBlockRecord& out);
    virtual bool SetExtendedBlock(const IPortExtendedBlockRecord& record);
    virtual bool GetExtSettings(bool defaults, IPortExtSettingsRecord& out);
    virtual bool SetExtSettings(const IPortExtSettingsRecord& record);
    // The device's uses of key `key` (0..7) of key table `keyTable` (0 = A): returns how many
    // lines it found and, when `lines` is given, appends their texts. `name` is the device's
    // periphery name for the lines that show it.
    virtual int DescribeUsage(int keyTable, int key, std::string_view name, std::vector<std::string>* lines);
    // Writes the device's entry among the module's five device entries; returns the bytes written
    // without the two version bytes.
    virtual int SaveToProject(ProjectFileWriter& out) const;
    // Takes the entry's `length` data bytes after the reader took type, length and the version
    // bytes: reads them into the image, or skips them when they do not fit it, so the rest of the
    // file stays readable. Returns the bytes taken into the image; a plain device takes none.
    virtual int LoadFromProject(ProjectFileReader& in, int length, std::uint8_t version, std::uint8_t subVersion);

    std::uint32_t state = 0;
    std::uint32_t optionMask = 0;
    std::uint32_t settingsBits = 0;
    std::int32_t outputCount = 0;
    std::int32_t inputCount = 0;
    std::int32_t keyCount = 0;
    std::int32_t ledFieldCount = 0;
    std::int16_t dataLength = 0;       // length of the memory image, 0 for none
    std::int32_t fragmentCount = 0;
    std::int32_t statusLength = 0;
    std::uint8_t type = 0;

protected:
    // Appends one usage line of the common forms for line value n (see DescribeUsage).
    static int AddUsageLine(int n, std::string_view name, std::vector<std::string>* lines);
};
