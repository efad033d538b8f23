// moduledata.h — the record of one bus module: its 419 parameter items, flags, identity and devices.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/modulepassword.h"
#include "common/timeouttimer.h"
#include "database/iport/iportdevicedata.h"
#include "database/itemtable.h"
#include "database/moduleareas.h"
#include "database/moduleflags.h"
#include "database/moduleitem.h"
#include "database/timedkeyslots.h"
#include "protocol/sendrequestitem.h"
#include "protocol/telegram.h"
#include "telegramtexts/moduleidentity.h"

struct AfterUnlock;
struct TransferSlot;

inline constexpr int kDeviceSlotCount = 5;

// What an answer to an item was: stored (Received, Double, Late) or dropped.
enum class ItemAnswer { Received, Double, Echo, Missing, Late, Unwanted, Dropped };
// A module's comment store at its largest, with room for its end mark.
inline constexpr int kCommentStoreSize = 1021;
using ModulePassword = ModulePasswordBytes;

// Bit 15 of a reported setpoint word: the status window shows such a setpoint in parentheses.
inline constexpr std::uint16_t kSetpointInParenthesesBit = 0x8000;

// Live states a module reports besides its parameter items.
struct LiveStates {
    std::array<std::uint16_t, 2> indexedValues{0xFFFF, 0xFFFF};
    // Source codes reported by sensor values, filled from the start; 0xFF = free.
    std::array<std::uint8_t, 12> detectedSources{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::array<std::uint8_t, 4> outputStates{};     // outputs 1..4
    std::array<std::uint8_t, 2> furtherStates{};
    std::array<std::uint8_t, 16> stateRow{};
    // First bytes of (channel 1, group 0), (1, 1), (2, 0), (2, 1), then their second bytes.
    std::array<std::uint8_t, 8> scaleBytes{};
    std::array<float, 8> scaleFactors{};            // in the order of the scale bytes
    std::array<std::uint8_t, 2> statusPair{};
};

// Every member expects the caller to hold the model mutex; pointers into the record
// (devices, transfer slot) stay valid only while it is held. The members are bodied by concern:
// moduledata.cpp and the moduledata*.cpp files beside it, each parameter area in the file named
// after its records (moduledataoutputs.cpp for moduleoutputs.h ...), the comment store in
// commentstore.cpp.
struct ModuleData {
    enum class PasswordKind { Current, New };
    enum class StampKind { Own = 0, Last = 1, Previous = 2 };

    ModuleData() = default;
    ModuleData(const ModuleData&) = delete;
    ModuleData& operator=(const ModuleData&) = delete;
    ModuleData& operator=(ModuleData&&) = default;
    // Records made with `new` share large blocks of memory (modulerecordpool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* record) noexcept;

    void Init(std::uint32_t segmentId, std::uint32_t id);
    void Reset();
    void ResetStates(std::uint8_t mask);
    // ORs or clears mask in items first..last; last 419 means 418; nothing outside 0..418 or when last < first.
    void SetItemStatusBits(int first, int last, std::uint16_t mask);
    void ClearItemStatusBits(int first, int last, std::uint16_t mask);
    // True when some item carries a bit of mask.
    bool AnyItemHas(std::uint16_t mask) const;
    ModuleIdentity* GetIdentity();
    bool GetLiveValueBlock(std::span<std::uint8_t, 24> out) const;

    bool GetName(std::string& utf8) const;
    void SetName(const std::string& utf8);
    bool GetComment(std::string& utf8) const;
    void SetComment(const std::string& utf8);
    bool GetChangeStamp(StampKind which, std::string& userUtf8, std::uint32_t& time) const;
    bool FormatChangeStamp(StampKind which, bool withLabel, std::string& text) const;
    void SetChangeStamp(bool clear);

    void SetPassword(const ModulePassword& value, PasswordKind which);
    void PostPendingAction();
    // The request the pending action stands for, cleared from the record; none for no action.
    // Callers that post after releasing the model mutex use this instead of PostPendingAction.
    std::optional<SendRequestItem> TakePendingAction();
    // A login accepted within its time and not yet ended: programming mode needs no new telegram.
    bool IsLoginCurrent() const;

    int FindIPortDeviceSlot(std::uint8_t deviceType) const;
    int FindOrAddIPortDevice(std::uint8_t deviceType, bool initialise);
    bool SetIPortDevice(int slot, std::uint8_t deviceType);
    std::uint32_t GetProjectRecordSize() const;

    // ---- Parameter areas: raw items <-> plain records (moduleareas.h). Getters preset their
    // record, need the area's items known and return false otherwise; setters put the edit mark on
    // every item they write. Couplers have no parameter areas. A setter that gives a bool says
    // whether it wrote; the others write nothing where their area does not apply.
    bool GetFeatureNibble(std::uint8_t& nibbles);
    bool GetConfigWord(std::uint32_t& word);
    bool SetConfigWord(std::uint32_t word);
    // Option on = 60 Hz mains. A refusal adds its report to `reports` for posting after release.
    bool ApplyProjectOption(bool sixtyHz, bool severalSegments, std::vector<DeferredReport>& reports);
    // True when a key command of this module changed.
    bool AdaptKeyCommandsForTarget(int targetSegment, int targetModule, bool divide);
    bool GetOutputs(OutputRecord& record);
    bool SetOutputs(const OutputRecord& record);
    bool GetSettingsRecord(SettingsRecord& record);
    void SetSettingsRecord(const SettingsRecord& record);
    bool GetThresholdRegister(int reg, ThresholdRegisterRecord& record);
    bool SetThresholdRegister(int reg, const ThresholdRegisterRecord& record);
    bool GetLamp(int lamp, LampRecord& record);
    bool SetLamp(int lamp, const LampRecord& record);
    bool GetSums(SumsRecord& record);
    bool SetSums(const SumsRecord& record);
    bool GetTransponderCode(int code, TransponderCode& record);
    bool SetTransponderCode(int code, const TransponderCode& record);
    bool GetTimer(TimerRecord& record);
    bool SetTimer(const TimerRecord& record);
    int GetVariables(VariablesRecord& record);         // parts read, 0 when none
    bool SetVariables(const VariablesRecord& record);
    bool HoldsOldVariables();     // firmware with the older variables, or the clipboard
    bool GetVariablesOld(VariablesOldRecord& record);
    bool SetVariablesOld(const VariablesOldRecord& record);
    bool GetRegulators(RegulatorRecord& record);
    bool SetRegulators(const RegulatorRecord& record);
    bool GetSegmentCouplerSettings(CouplerSettings& record);
    void SetSegmentCouplerSettings(const CouplerSettings& record);
    bool GetPPortConfig(PPortRecord& record);
    void SetPPortConfig(const PPortRecord& record);
    bool GetStatusReceivers(StatusReceivers& record);
    void SetStatusReceivers(const StatusReceivers& record);
    bool GetPortConfig(PortRecord& record);
    void SetPortConfig(const PortRecord& record);
    bool GetIPortSettings(IPortSettings& record);
    void SetIPortSettings(const IPortSettings& record);
    void DeriveIPortDevicesFromSettings();
    // Key entries: table 0..9, key 0..7, action 0 (first) or 1 (second).
    bool GetKeyCommand(int table, int key, int action, KeyEntry& entry);
    bool SetKeyCommand(int table, int key, int action, const KeyEntry& entry);
    int GetKeyCommands(int table, int key, KeyCommandList& list);
    int SetKeyCommands(int table, int key, const KeyCommandList& list);
    void DeleteKeyCommands(int table, int key);
    bool ResetTimedKeySlots();
    void BuildTimedKeySlots();
    int FindTimedKeySlot(int table, int key);
    void FreeTimedKeySlot(int table, int key);
    int CountFreeTimedKeySlots();
    // Live answers; the telegram is the received frame (numbers big-endian).
    void StoreAnalogValues(std::span<const std::uint8_t, 20> telegram);
    void StoreCounters(std::span<const std::uint8_t, 20> telegram);
    // Shared by the areas.
    bool IsCoupler();
    std::int32_t Firmware();
    // The views' clipboard record: it carries whatever a view copies, whatever its identity's
    // firmware rules would refuse on a real module.
    bool IsClipboard() const;
    bool SupportsKeyLinks();      // non-coupler from kFirstWithKeyLinks on
    void MarkItemEdited(int item);
    // ---- end of the parameter areas

    // ---- Reading and programming over the bus: which items a module has, the read cascades,
    // the read pass, and the comment store.
    // Marks the items to program; without `all`, items whose content is empty are left out.
    void MarkForProgramming(bool all);
    // Marks the items to request for a read; false when the module is not in the plain present
    // state, or is a segment coupler while a module scan runs.
    bool MarkForRead(bool readScenesNow, bool scanRunning, bool readOption);
    // A module added without the bus: what its type and firmware have is edited, the rest not present.
    void MarkItemsForNewModule(const ModuleIdentity& id);
    bool PrepareFullRead();
    void MarkKeysToRead();
    // True when a light scene (or the scene mask) became to request.
    bool MarkLightScenesToRead(bool onDemand);
    bool ApplyLightSceneMask();
    void UpdateTransponderItems();
    bool UpdateTPortMappingItems();
    // Items the module sends on its own, taken even when nobody asked for them.
    bool IsUnsolicitedItem(int item) const;
    bool AreCascadesFinished() const;
    void MarkMissingItems();
    void MarkStaleItemsForWrite();
    // Whether any item is marked to write. The item found last is looked at first: the project
    // tree asks this of every row, and a module waiting for its programming then answers from
    // one item instead of a walk through the whole record.
    bool HasItemToWrite() const;
    // The segment byte of the module's telegrams and queue entries: 0 for the own segment.
    int QueueSegment() const;
    // The telegram texts' cached feature bits of the module are to be read again.
    void MarkFeaturesStale() const;
    // The request code an answer for the item carries (parameter 0xFF: any).
    ItemCode ExpectedItemCode(int item);
    // Stores an answer in its item when someone waited for it or the module sends it on its own;
    // says what the answer was. An item outside the table is dropped.
    ItemAnswer ReceiveItem(int item, std::span<const std::uint8_t> data);
    // Whether the module's segment is searched ahead of a read of it: the search's end marks
    // every module found for that read. Model mutex held.
    bool IsSegmentSearchedForRead() const;
    // An answer the item never comes as (cut short, padded, naming no item): its request is
    // over, the item stays unread and the read fails.
    void RefuseItemAnswer(int item);
    // The module's answers about its I-Port (telegram byte 6 selects); reports go into
    // `reports` for posting after the lock is released. True for the answer a diagnosis waits for.
    bool HandleIPortAnswer(const Telegram& telegram, std::vector<DeferredReport>& reports);
    // A request to the module got no answer after all repeats. Telegrams to queue once the lock
    // is released go into `toQueue`; true when the module's read state changed.
    bool HandleRequestTimeout(std::uint8_t command, std::uint8_t data0, const Telegram& telegram,
                              std::vector<Telegram>& toQueue, bool& segmentChanged);
    // Items asked for and left unanswered become stale: they are to be read again.
    void MarkAwaitedItemsStale();
    // Item 225 as the bus has it: 0 in step with the project, -1 differs, 1 otherwise.
    int CheckChangeStamp(std::span<const std::uint8_t, 14> answer, bool store);
    // 0 items outstanding, 1 a device still reading, 2 complete or not being read. Modules that
    // key tables address and the project lacks go into `identityTargets`.
    int CheckReadComplete(std::vector<std::pair<int, int>>& identityTargets);
    bool IsWriteComplete();
    // (segment, module) of the modules the key tables address that the project does not hold;
    // 255 for all tables or keys.
    std::vector<std::pair<int, int>> CollectKeyTargets(int table, int key);
    // The store's bytes up to its end mark; false when an item before the end is not known.
    bool ReadCommentStore(std::span<std::uint8_t, kCommentStoreSize> buffer, int& length) const;
    void WriteCommentStore(std::span<const std::uint8_t> store);
    // False when the store is not completely known; an element without a comment gives "".
    bool GetCommentById(std::uint8_t id, std::uint8_t second, std::string& utf8) const;
    // `set` false deletes. False when the store is not known or the text does not fit; nothing
    // changes then.
    bool SetCommentById(std::uint8_t id, std::uint8_t second, std::string_view utf8, bool set);
    // Elements by their coordinates; an element without an id has no comment. An empty text deletes.
    bool GetElementComment(int kind, int n, int a, int b, int c, std::string& utf8) const;
    bool SetElementComment(int kind, int n, int a, int b, int c, std::string_view utf8);
    // Hands the element's current comment to the view's undo list `key`, so a discard of the view
    // can put it back after a change.
    void BackupElementComment(int kind, int n, int a, int b, int c, int key) const;
    // The comments of a key and of its commands.
    void DeleteKeyComments(int table, int key);
    // Device transfers through the model's transfer slots: at most one bound per module.
    // Frees the bound slot and unbinds it from its device.
    void FreeTransferSlot();
    // Frees the bound slot, then lets the model start a transfer that waited for one.
    void ReleaseTransferSlot();
    // Picks the next device after the slot's current one and starts its read or write; true then.
    bool PrepareNextDeviceTransfer(TransferSlot& slot);
    void AttachTransferSlot(TransferSlot& slot);
    // Sends the bound transfer's next part; true when one was composed.
    bool ContinueTransfer(int answerKind);
    // An answer of the bound transfer: kind 2 acknowledgements, 14 data records. Reports and
    // answers for the request queue go into `after`, to run once the lock is released.
    void HandleTransferAnswer(std::span<const std::uint8_t> answer, int kind, AfterUnlock& after);
    // ---- end of reading and programming over the bus

    std::uint32_t flags = 0;
    mutable std::uint16_t toWriteHint = 0;          // an item marked to write when last looked; only a hint
    ModuleIdentity identity;
    std::int32_t pendingAction = 0;                 // 0 none, 1..12
    TimeoutTimer loginTimer;                        // runs from the accepted login
    std::int64_t pollDueTime = 0;                   // seconds, 0 = not scheduled
    std::int32_t pollInterval = 1;                  // seconds
    std::array<std::uint16_t, 12> liveValues{};     // the block of measured values
    std::array<std::uint8_t, 14> ownStamp{};        // item 225 as last seen on the bus
    std::uint32_t segment = 0;
    std::uint32_t moduleId = 0;
    std::array<ModuleItem, kItemCount> items{};
    ModulePassword password{};
    std::uint8_t pendingParam = 0xFF;
    ModulePassword newPassword{};
    std::array<std::unique_ptr<IPortDeviceData>, kDeviceSlotCount> devices;
    TransferSlot* transferSlot = nullptr;           // not owned
    class AllModuleData* owner = nullptr;           // the model that holds the record; continues its transfers
    std::uint32_t transferOption = 0x10000;
    TimedKeySlotTable timedKeySlots;

    // ---- Live values of the parameter areas (never saved).
    struct AnalogChannel {
        std::uint16_t word = 0xFFFF;
        std::array<std::uint16_t, 5> values{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    };
    std::array<AnalogChannel, 4> analogChannels{};
    std::array<std::uint32_t, 24> counters{};       // 4..11 counter block A, 12..19 counter block B
    // ---- end of the live values

    LiveStates live;                                 // what the status windows show (never saved)

    // ---- I-Port status answers of the module (never saved).
    struct IPortStatus {
        std::array<std::uint8_t, 6> status{};       // code 122
        std::array<std::uint8_t, 12> channels{};    // code 123 set 1: levels A, B and ramp code of four outputs
        std::array<std::uint8_t, 12> channelValues{};  // code 123 set 2: values D and E of four outputs, same stride
        std::int64_t clockMs = 0;                   // code 125: the module's clock in milliseconds
        std::array<std::uint8_t, 4> clockExtra{};   // code 125: the bytes beside it, as they came
        std::array<std::uint8_t, 12> states{};      // code 126: twelve two-bit states
        std::array<std::uint8_t, 4> stateWord{};    // code 126: bytes 11..14 as they came
        std::array<std::uint8_t, 2> stateShort{};   // code 126: bytes 15..16 as they came
    };
    IPortStatus iportStatus;
    // ---- end of the I-Port status answers
};

// Whether a bus session is up; the connection manager installs its query. Without one: false.
void SetBusConnectedQuery(bool (*query)());
bool IsBusConnected();
