// iportdevicedata.h — a device on a module's I-Port: the base record and the factory by type byte.
#pragma once

#include <cstdint>
#include <memory>

class ProjectFileReader;
class ProjectFileWriter;

namespace DeviceState {
inline constexpr std::uint32_t kEdited = 0x2;
inline constexpr std::uint32_t kPresent = 0x4;
inline constexpr std::uint32_t kUnreachable = 0x8;
inline constexpr std::uint32_t kReadRunning = 0x10;
inline constexpr std::uint32_t kWriteRunning = 0x20;
inline constexpr std::uint32_t kFailed = 0x40;
inline constexpr std::uint32_t kRejected = 0x80;
inline constexpr std::uint32_t kToRead = 0x100;
inline constexpr std::uint32_t kReadComplete = 0x400;
inline constexpr std::uint32_t kToWrite = 0x800;
inline constexpr std::uint32_t kWriteComplete = 0x1000;
inline constexpr std::uint32_t kUnknownType = 0x10000;
inline constexpr std::uint32_t kDone = 0x20000;
inline constexpr std::uint32_t kWaitingForDevice = 0x100000;
}  // namespace DeviceState

// A plain device: the header only, no memory image. Devices with an image derive from it.
// Every operation runs under the model mutex held by the caller.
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
};

// The device object for a type byte, or null for a kind this build cannot hold yet.
// TODO: the devices with a memory image (flash kinds, display key panels, radio, DALI) come with
// their own classes; until then the factory knows the plain kinds and types without a kind.
std::unique_ptr<IPortDeviceData> CreateIPortDevice(std::uint8_t type);
