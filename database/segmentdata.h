// segmentdata.h — one bus segment: its module slots, placeholder coupler, components and id checks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "database/moduledata.h"
#include "database/moduleflags.h"
#include "database/iport/transferslot.h"

class AllModuleData;

inline constexpr int kFirstSegmentId = 5;
inline constexpr int kLastSegmentId = 127;
// Segment 128 is no bus segment: it holds the project's two modules of its own.
inline constexpr int kPseudoSegmentId = 128;
// Its module 0 is the view clipboard: what a view copies or cuts, and what a paste into a view reads.
inline constexpr int kViewClipboardModuleId = 0;
// Its module 1 is the template module: a loaded template, or a whole module copied in the tree.
inline constexpr int kTemplateModuleId = 1;
inline constexpr int kFirstModuleId = 5;
inline constexpr int kLastModuleId = 254;
inline constexpr int kPlaceholderId = 255;
inline constexpr bool IsModuleOrPlaceholderId(int id)
{
    return id >= kFirstModuleId && id <= kPlaceholderId;
}
inline constexpr int kModuleSlotCount = kLastModuleId - kFirstModuleId + 1;

// A component that answered on the bus but is not programmed. Bytes 0..20 are stored in
// the project file as they are; byte 21, how far its login got, lives only in memory.
struct UnprogComponent {
    static constexpr int kStoredSize = 21;
    // The bits of byte 21.
    static constexpr std::uint8_t kLoginAsked = 0x1;
    static constexpr std::uint8_t kLoginAnswered = 0x2;
    static constexpr std::uint8_t kWantsPassword = 0x4;
    static constexpr std::uint8_t kPlanned = 0x10;   // made offline as a placeholder, never on the bus
    std::array<std::uint8_t, 22> bytes{};

    std::uint8_t ModuleId() const { return bytes[0]; }
    std::uint8_t State() const { return bytes[1]; }
    bool IsPlanned() const { return (bytes[21] & kPlanned) != 0; }
    std::span<const std::uint8_t, 14> Answer() const { return std::span<const std::uint8_t, 14>(bytes.data() + 2, 14); }
    std::span<const std::uint8_t, 6> Serial() const { return std::span<const std::uint8_t, 6>(bytes.data() + 3, 6); }
};
static_assert(sizeof(UnprogComponent) == 22);

// One component seen under a disputed module id during the duplicate-id check.
struct IdCheckRecord {
    std::uint16_t state = 0;
    std::array<std::uint32_t, 2> lastRequestTime{};
    std::uint8_t moduleId = 0;
    std::uint8_t attempt = 0;
    std::array<std::int32_t, 5> attemptStates{};
    std::array<std::uint8_t, 16> answer{};   // bytes 7..12 are the six serial bytes
    std::uint32_t tail = 0;

    void InitFromAnswer(std::span<const std::uint8_t, 20> telegram);
    // Keeps the telegram's bytes 0..15 as the answer and 16..19 as the tail; nothing else changes.
    void StoreAnswer(std::span<const std::uint8_t, 20> telegram);
    void InitFromId(std::uint8_t id, std::span<const std::uint8_t, 6> serial);
};

// Every member expects the caller to hold the model mutex.
struct SegmentData {
    SegmentData() = default;
    SegmentData(const SegmentData&) = delete;
    SegmentData& operator=(const SegmentData&) = delete;

    // The record of a module id 5..255 (255 = the placeholder coupler), null when none.
    ModuleData* Module(int id) const;
    std::unique_ptr<ModuleData>& Slot(int id);

    TransferSlot* AllocTransferSlot(int moduleId);
    void ReleaseTransferSlots();
    void SetPasswords(const ModulePassword& value, ModuleData::PasswordKind which);
    void ResetModuleStates(std::uint8_t mask);
    // The first module other than skipId whose known item 0 carries this serial; 255 when none.
    int FindModuleBySerial(std::span<const std::uint8_t, 5> serial, int skipId, bool& received) const;
    bool AddIdCheckRecord(const IdCheckRecord& record);
    // ---- Marking the segment's modules for reading and programming (ids 5..254 ascending).
    // Segment flags lose 0xC00 and gain 0x104 when a module was marked; true then.
    bool MarkModulesForRead(bool readScenesNow, bool scanRunning, bool readOption);
    bool MarkModulesLightScenes();
    // Modules that differ from the project; the segment gains 0x2004 in any case.
    void MarkModulesForWrite(bool all);
    // ---- end of marking
    // Applies the mains option to the modules in id order and stops at the first that refuses
    // (its report goes into `reports`); false then.
    bool ApplyProjectOption(bool sixtyHz, bool severalSegments, std::vector<DeferredReport>& reports);

    std::uint32_t flags = 0;
    std::uint32_t id = 0;
    std::array<TransferSlot, kTransferSlotCount>* transferTable = nullptr;   // the model's, not owned
    std::int32_t couplerId = 0;        // 0 unknown, 5..254 a real coupler, 255 the placeholder
    std::array<std::unique_ptr<ModuleData>, kModuleSlotCount> modules;
    std::unique_ptr<ModuleData> placeholder;
    std::vector<UnprogComponent> components;
    std::vector<IdCheckRecord> idChecks;
};
