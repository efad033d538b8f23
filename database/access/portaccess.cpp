// portaccess.cpp — locked access to the T-Port and I-Port items and to the I-Port devices' versions.
#include <algorithm>

#include "database/iport/iportflashdevicedata.h"
#include "database/itembytes.h"
#include "database/itemtable.h"
#include "database/access/moduleaccess.h"
#include "database/access/portaccess.h"

namespace {

// Reads and writes the T-Port settings, the T-Port mapping and the I-Port codes as item bytes, and
// queries the I-Port flash devices of a module. Each function looks the module up under the model
// lock through WithModule or EditModule. The setters turn couplers away and mark each item they
// write; EditModule then marks the segment. The device queries read the device objects instead of
// items and change nothing.
constexpr int kIPortCodesItem = 31;
constexpr int kTPortSettingsItem = 54;
// Five items of 12 bytes each carry the 60 mapping bytes; the item at Item::kTPortLast holds the
// four bytes beside them.
constexpr int kMappingItems = 5;

// Null when no slot has this type or when the slot's object is not a flash device. The module
// keeps ownership, so the pointer is for use under the model lock only.
IPortFlashDeviceData* FirstFlashDevice(ModuleData& m, std::uint8_t type)
{
    const int slot = m.FindIPortDeviceSlot(type);
    return slot < 0 ? nullptr : dynamic_cast<IPortFlashDeviceData*>(m.devices[static_cast<std::size_t>(slot)].get());
}

bool HasTPortMapping(ModuleData& m)
{
    return !m.IsCoupler() && m.Firmware() >= kFirstWithTPortMapping;
}

}  // namespace

bool GetTPortSettings(AllModuleData& model, int segment, int module, TPortSettings& record)
{
    record = TPortSettings{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) {
        const ModuleItem& item = m.items[kTPortSettingsItem];
        if (!item.IsKnown())
            return false;
        const std::uint8_t d2 = item.data[2];
        // 0xFF marks settings that were never set: the call succeeds and the record keeps its
        // defaults.
        if (d2 == 0xFF)
            return true;
        // Byte 2 packs three fields: 0x85 gives value 5 with flag7 set and flag6 clear.
        record.value = d2 & 0x3F;
        record.flag7 = Bit(d2, 7);
        record.flag6 = Bit(d2, 6);
        record.number = ItemU16(item, 3);
        record.byte = item.data[5];
        return true;
    });
}

void SetTPortSettings(AllModuleData& model, int segment, int module, const TPortSettings& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        if (m.IsCoupler())
            return false;
        ModuleItem& item = m.items[kTPortSettingsItem];
        // The value 0xFF asks for unset settings, so bytes 2 to 5 all become 0xFF and the other
        // record fields are ignored.
        if (record.value == 0xFF) {
            std::fill_n(item.data.begin() + 2, 4, 0xFF);
        } else {
            // The value is not masked here; it must lie in 0..0x3F or it runs into the two flag
            // bits.
            item.data[2] = static_cast<std::uint8_t>(record.value | (record.flag7 ? 0x80 : 0) | (record.flag6 ? 0x40 : 0));
            PutItemU16(item, 3, record.number);
            item.data[5] = record.byte;
        }
        m.MarkItemEdited(kTPortSettingsItem);
        return true;
    });
}

bool GetTPortMapping(AllModuleData& model, int segment, int module, TPortMapping& record)
{
    record = TPortMapping{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) {
        if (!HasTPortMapping(m))
            return false;
        bool complete = true;
        // Copying stops at the first unknown item, and the mapping bytes after it stay at their
        // defaults.
        for (int i = 0; i < kMappingItems && complete; ++i) {
            const ModuleItem& item = m.items[Item::kTPortFirst + i];
            complete = item.IsKnown();
            if (complete)
                std::copy_n(item.data.begin() + 2, 12, record.mapping.begin() + 12 * i);
        }
        const ModuleItem& extra = m.items[Item::kTPortLast];
        if (!extra.IsKnown())
            return false;
        // These four bytes are delivered even when the mapping proves incomplete and the call then
        // returns false.
        record.byte2 = extra.data[2];
        record.bytes34[0] = extra.data[3];
        record.bytes34[1] = extra.data[4];
        record.byte5 = extra.data[5];
        if (!complete)
            return false;
        // The length is the position of the first zero byte: 5, 9, 0 gives 2. Without a zero in
        // the searched range it is kTPortMappingLength.
        const auto* end = std::find(record.mapping.begin(), record.mapping.begin() + kTPortMappingLength, 0);
        record.length = static_cast<std::int32_t>(end - record.mapping.begin());
        return true;
    });
}

void SetTPortMapping(AllModuleData& model, int segment, int module, const TPortMapping& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        if (!HasTPortMapping(m))
            return false;
        // The record is const, so the end mark goes into a copy.
        std::array<std::uint8_t, 60> mapping = record.mapping;
        // A shorter mapping ends in a zero byte; a length outside 0..29 leaves the bytes as given.
        if (record.length >= 0 && record.length < kTPortMappingLength)
            mapping[static_cast<std::size_t>(record.length)] = 0;
        for (int i = 0; i < kMappingItems; ++i) {
            // Item i takes bytes 12*i to 12*i+11, so the third item holds bytes 24 to 35.
            std::copy_n(mapping.begin() + 12 * i, 12, m.items[Item::kTPortFirst + i].data.begin() + 2);
            m.MarkItemEdited(Item::kTPortFirst + i);
        }
        auto& d = m.items[Item::kTPortLast].data;
        d[2] = record.byte2;
        d[3] = record.bytes34[0];
        d[4] = record.bytes34[1];
        d[5] = record.byte5;
        m.MarkItemEdited(Item::kTPortLast);
        return true;
    });
}

bool GetIPortCodes(AllModuleData& model, int segment, int module, IPortCodes& record)
{
    // Codes that cannot be read show as 0xFF and not as zero.
    record.fill(0xFF);
    return WithModule(model, segment, module, false, [&](ModuleData& m) {
        const ModuleItem& item = m.items[kIPortCodesItem];
        if (!item.IsKnown())
            return false;
        std::copy_n(item.data.begin() + 2, record.size(), record.begin());
        return true;
    });
}

void SetIPortCodes(AllModuleData& model, int segment, int module, const IPortCodes& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        if (m.IsCoupler())
            return false;
        std::copy(record.begin(), record.end(), m.items[kIPortCodesItem].data.begin() + 2);
        m.MarkItemEdited(kIPortCodesItem);
        return true;
    });
}

// On false both version outputs keep what the caller had in them; unlike the record getters this
// one presets nothing.
bool GetIPortDeviceVersion(AllModuleData& model, int segment, int module, std::uint8_t type, std::uint8_t& version,
                           std::uint8_t& subVersion)
{
    return WithModule(model, segment, module, false, [&](ModuleData& m) {
        const IPortFlashDeviceData* device = FirstFlashDevice(m, type);
        if (!device)
            return false;
        version = device->version;
        subVersion = device->subVersion;
        return true;
    });
}

std::uint32_t GetIPortDeviceKeyMask(AllModuleData& model, int segment, int module, std::uint8_t type)
{
    // WithModule deduces its result type from this argument, so the zero must be spelled as a
    // 32-bit value to keep the whole mask.
    return WithModule(model, segment, module, std::uint32_t{0}, [&](ModuleData& m) {
        IPortFlashDeviceData* device = FirstFlashDevice(m, type);
        return device ? device->GetKeyMask() : 0u;
    });
}

std::uint16_t GetIPortKeyMask(AllModuleData& model, int segment, int module)
{
    return WithModule(model, segment, module, std::uint16_t{0}, [](ModuleData& m) {
        std::uint32_t mask = 0;
        // The masks are joined bit by bit: 0x0101 and 0x0002 give 0x0103. An empty slot casts to
        // null and is passed over.
        for (const auto& device : m.devices)
            if (auto* flash = dynamic_cast<IPortFlashDeviceData*>(device.get()))
                mask |= flash->GetKeyMask();
        return static_cast<std::uint16_t>(mask);
    });
}
