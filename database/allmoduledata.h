// allmoduledata.h — the in-memory model of one project: segments, modules, pseudo modules, transfer slots.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "common/screenfirstmutex.h"
#include "database/diagnosticpendingset.h"
#include "database/moduledata.h"
#include "database/moduleflags.h"
#include "database/parameterrecords.h"
#include "database/segmentdata.h"
#include "database/iport/transferslot.h"

struct DkqBlockRecord;

// Addressing: segment 0 is the own segment; segments 5..127 exist when created; segment 128 holds
// the scratch module (0) and the template module (1); module 255 is a segment's placeholder coupler.
//
// One mutex guards everything but the model flags; the user-interface thread takes it first
// (screenfirstmutex.h). In the test builds it is a checked one: a second lock by the thread that
// holds it aborts and names both places. Members whose names end in Unlocked, and the free
// functions over the model so named in the concern headers (parameteraccess.h,
// modelbusoperations.h, ...), expect the caller to hold it (through Lock()) and their pointers are
// valid only until it is released; every other member or function takes it itself and must not be
// called with it held. Nothing waits on a mailbox or the bus while holding it.
class AllModuleData {
public:
    // The live model also publishes its own segment to the bus threads (OwnSegmentId).
    enum class Role { Live, Copy };
    explicit AllModuleData(Role role = Role::Copy);
    ~AllModuleData();
    AllModuleData(const AllModuleData&) = delete;
    AllModuleData& operator=(const AllModuleData&) = delete;

    [[nodiscard]] std::unique_lock<ScreenFirstMutex> Lock() { return std::unique_lock(mutex_); }
    // For the crash backup, which must not wait for a thread that died holding the mutex.
    [[nodiscard]] std::unique_lock<ScreenFirstMutex> TryLock() { return std::unique_lock(mutex_, std::try_to_lock); }

    // Segment 0 names the own segment; any other id stays as it is.
    int ResolveSegment(int segment) const;
    SegmentData* GetSegmentUnlocked(int segment) const;
    ModuleData* GetModuleUnlocked(int segment, int module) const;
    ModuleData* CreateModuleUnlocked(int segment, int module);
    std::atomic<std::uint32_t>& FlagsUnlocked() { return flags_; }
    // The number of existing segments.
    int CountSegmentsUnlocked() const;
    // The password entered once for all modules; first byte 0xFF = none. It lives in memory only.
    const ModulePassword& PasswordForAllUnlocked() const { return passwordForAll_; }
    void SetPasswordForAllUnlocked(const ModulePassword& value) { passwordForAll_ = value; }
    // The transfer slots the segments' modules share.
    std::array<TransferSlot, kTransferSlotCount>& TransferSlotsUnlocked() { return transferSlots_; }
    using SegmentSlots = std::array<std::unique_ptr<SegmentData>, kLastSegmentId - kFirstSegmentId + 1>;
    // Every segment id's slot in ascending order, empty where the segment does not exist.
    const SegmentSlots& SegmentsUnlocked() const { return segments_; }

    bool CreateSegment(int segment, int couplerId);
    void DeleteSegment(int segment);
    bool ModuleExists(int segment, int module);
    bool CreateModule(int segment, int module);
    bool HasPlaceholderCoupler();
    void SetSegmentCoupler(int segment, int couplerId);
    void SetDefaultSegmentCoupler(int couplerId);
    void DeleteModule(int segment, int module);
    bool ChangeModuleId(int segment, int oldId, int newId);
    // Deletes every segment and marks the model empty; the own segment, the pseudo modules, the
    // transfer slots and the other flags stay, so a copy reaches the next project.
    void Clear();
    // The model as constructed: what Clear keeps goes as well.
    void Reset();

    // The flags are read and changed without the mutex, so the tick never waits for a job that
    // holds it just to learn that nothing changed.
    std::uint32_t GetFlags(std::uint32_t mask) const { return flags_.load() & mask; }
    void SetFlags(std::uint32_t bits) { flags_.fetch_or(bits); }
    void ClearFlags(std::uint32_t bits) { flags_.fetch_and(~bits); }
    // Tests and clears bits in one step; returns the bits that were set.
    std::uint32_t TakeFlags(std::uint32_t bits) { return flags_.fetch_and(~bits) & bits; }
    int OwnSegment() const { return ownSegment_.load(); }
    // Takes ids 5..127 only.
    void SetOwnSegment(int segment);

    // Project and template files. Paths are UTF-8 and opened as they are.
    [[nodiscard]] bool SaveProjectFile(const std::string& path, const std::string& userName);
    [[nodiscard]] bool LoadProjectFile(const std::string& path, std::string* why = nullptr);
    [[nodiscard]] bool SaveTemplateFile(const std::string& path, const std::string& userName, int segment, int module);
    [[nodiscard]] bool LoadTemplateFile(const std::string& path, std::string* why = nullptr);
    // Adds one segment given as the bytes a project file of this program holds for it.
    [[nodiscard]] bool AddProjectSegment(std::span<const std::uint8_t> bytes);

    // The records of an I-Port device, reached through the first of the module's device slots that
    // holds a device of `type`; each call locks for one device operation. Getters give the device's
    // answer, false when the module or the device is missing. A setter the device took marks the
    // module and its segment edited; one it refused marks nothing.
    bool GetIPortDeviceSettings(int segment, int module, std::uint8_t type, bool defaults, IPortSettingsRecord& record);
    void SetIPortDeviceSettings(int segment, int module, std::uint8_t type, const IPortSettingsRecord& record);
    bool GetIPortDevicePanelEntry(int segment, int module, std::uint8_t type, int index, bool defaults, IPortPanelEntryRecord& record);
    void SetIPortDevicePanelEntry(int segment, int module, std::uint8_t type, int index, const IPortPanelEntryRecord& record);
    bool GetIPortDeviceChannel(int segment, int module, std::uint8_t type, int index, bool defaults, IPortChannelRecord& record);
    void SetIPortDeviceChannel(int segment, int module, std::uint8_t type, int index, const IPortChannelRecord& record);
    bool GetIPortDevicePage(int segment, int module, std::uint8_t type, int page, bool defaults, IPortPageRecord& record);
    void SetIPortDevicePage(int segment, int module, std::uint8_t type, int page, const IPortPageRecord& record);
    bool GetIPortDeviceExtraRecord(int segment, int module, std::uint8_t type, bool defaults, IPortExtraRecord& record);
    void SetIPortDeviceExtraRecord(int segment, int module, std::uint8_t type, const IPortExtraRecord& record);
    // The extended block has no defaults: it is always read from the image.
    bool GetIPortDeviceExtendedBlock(int segment, int module, std::uint8_t type, bool ignored, IPortExtendedBlockRecord& record);
    void SetIPortDeviceExtendedBlock(int segment, int module, std::uint8_t type, const IPortExtendedBlockRecord& record);
    // The record is zeroed first, so a missing device leaves zeros.
    bool GetIPortDeviceExtSettings(int segment, int module, std::uint8_t type, bool defaults, IPortExtSettingsRecord& record);
    void SetIPortDeviceExtSettings(int segment, int module, std::uint8_t type, const IPortExtSettingsRecord& record);
    // The raw block of a DKQ device; false for any other device.
    bool GetIPortDeviceBlock(int segment, int module, std::uint8_t type, DkqBlockRecord& record);
    void SetIPortDeviceBlock(int segment, int module, std::uint8_t type, const DkqBlockRecord& record);
    // Sets the device's clock to now; devices without a clock take it without change.
    void SetIPortDeviceClock(int segment, int module, std::uint8_t type);
    // Copies every record of the source module's first device of `type` (with `anyDisplay`, of
    // either display key panel type) into the target's device of `type`, adding that device when
    // missing. A record the source does not give is left as the target has it. The lock is taken
    // per step, so the copy is not atomic as a whole.
    void CopyIPortDeviceConfig(int sourceSegment, int sourceModule, int targetSegment, int targetModule,
                               std::uint8_t type, bool anyDisplay);
    // The record-by-record copy between two existing devices, for the device copy and templates.
    void CopyIPortDeviceRecords(int sourceSegment, int sourceModule, std::uint8_t sourceType, int targetSegment,
                                int targetModule, std::uint8_t targetType);

    // Guarded by the mutex like everything else.
    std::uint32_t clipboardKindMask = 0;
    std::uint8_t automaticProgramming = 0;
    std::array<std::vector<std::uint32_t>, 2> searchResults;
    // Modules a diagnosis sweep still waits for; their answer removes them.
    DiagnosticPendingSet diagnosticPending;

private:
    void StoreOwnSegment(int segment);
    void MakePlaceholderUnlocked(SegmentData& segment);
    bool LoadProjectBody(class ProjectFileReader& in, int segmentCount, const std::vector<int>& idMap);
    bool LoadProjectSegment(ProjectFileReader& in, const std::vector<int>& idMap, std::set<int>& segmentsSeen,
                            struct JobProgress* progress);

    const Role role_;
    ScreenFirstMutex mutex_;
    std::atomic<std::uint32_t> flags_{0};
    std::atomic<int> ownSegment_{0};
    SegmentSlots segments_;
    std::unique_ptr<ModuleData> scratch_;
    std::unique_ptr<ModuleData> template_;
    std::array<TransferSlot, kTransferSlotCount> transferSlots_{};
    ModulePassword passwordForAll_{};
};

// The live project that everybody uses, and the copy as last saved or opened.
AllModuleData& LiveModel();
AllModuleData& SavedModel();
