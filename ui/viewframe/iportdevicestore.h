// iportdevicestore.h — the records of an I-Port device in the shape a view store takes them:
// (model, segment, module, device type[, index], record), read as the device holds them, without defaults.
#pragma once

#include <cstdint>

#include "database/allmoduledata.h"
#include "database/iport/iportdevicerecords.h"

// Wraps pointers to AllModuleData's getters and setters in stateless function objects, so that
// code written against one call shape can read and write different records of an I-Port device.
// The getter or setter is a template argument, so the constants hold no model and the caller
// passes one with each call. A read fills the caller's record and returns the getter's bool; a
// write returns nothing.
template <auto Get>
struct DeviceRecordGet {
    template <typename Record>
    bool operator()(AllModuleData& model, int segment, int module, std::uint8_t type, Record& record) const
    {
        return (model.*Get)(segment, module, type, false, record);
    }
    // Chosen when the call carries an index, six arguments instead of five. A body is compiled
    // only when it is called, so a getter that fits just one of the two shapes can still be
    // wrapped.
    template <typename Record>
    bool operator()(AllModuleData& model, int segment, int module, std::uint8_t type, int index, Record& record) const
    {
        return (model.*Get)(segment, module, type, index, false, record);
    }
};

template <auto Set>
struct DeviceRecordSet {
    // One pack covers writes with and without an index. Whatever follows the module is handed on
    // in the same order, so it must stand as the setter expects it.
    template <typename... Rest>
    void operator()(AllModuleData& model, int segment, int module, const Rest&... rest) const
    {
        (model.*Set)(segment, module, rest...);
    }
};

inline constexpr DeviceRecordGet<&AllModuleData::GetIPortDeviceSettings> GetDeviceSettings{};
inline constexpr DeviceRecordSet<&AllModuleData::SetIPortDeviceSettings> SetDeviceSettings{};
inline constexpr DeviceRecordGet<&AllModuleData::GetIPortDeviceExtSettings> GetDeviceExtSettings{};
inline constexpr DeviceRecordSet<&AllModuleData::SetIPortDeviceExtSettings> SetDeviceExtSettings{};
inline constexpr DeviceRecordGet<&AllModuleData::GetIPortDeviceExtendedBlock> GetDeviceExtendedBlock{};
inline constexpr DeviceRecordSet<&AllModuleData::SetIPortDeviceExtendedBlock> SetDeviceExtendedBlock{};
inline constexpr DeviceRecordGet<&AllModuleData::GetIPortDeviceChannel> GetDeviceChannel{};
inline constexpr DeviceRecordSet<&AllModuleData::SetIPortDeviceChannel> SetDeviceChannel{};
inline constexpr DeviceRecordGet<&AllModuleData::GetIPortDevicePanelEntry> GetDevicePanelEntry{};
inline constexpr DeviceRecordSet<&AllModuleData::SetIPortDevicePanelEntry> SetDevicePanelEntry{};
inline constexpr DeviceRecordGet<&AllModuleData::GetIPortDevicePage> GetDevicePage{};
inline constexpr DeviceRecordSet<&AllModuleData::SetIPortDevicePage> SetDevicePage{};
inline constexpr DeviceRecordGet<&AllModuleData::GetIPortDeviceExtraRecord> GetDeviceExtraRecord{};
inline constexpr DeviceRecordSet<&AllModuleData::SetIPortDeviceExtraRecord> SetDeviceExtraRecord{};
inline constexpr DeviceRecordSet<&AllModuleData::SetIPortDeviceBlock> SetDeviceBlock{};
