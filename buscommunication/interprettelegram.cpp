// interprettelegram.cpp — presence, group-4 reports, components without id, acknowledgements and short answers.
#include "buscommunication/interprettelegram.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <fmt/format.h>

#include "buscommunication/buscommunicationtexts.h"
#include "buscommunication/busconnection.h"
#include "buscommunication/commandgenerator.h"
#include "buscommunication/interpretsteps.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/scanrequests.h"
#include "buscommunication/sessionbase.h"
#include "buscommunication/unusableanswers.h"
#include "common/errorpost.h"
#include "common/languagetext.h"
#include "common/mailboxes.h"
#include "common/ownsender.h"
#include "common/segmentprefix.h"
#include "common/settingsinifile.h"
#include "common/userinterface.h"
#include "common/viewkinds.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/modellivevalues.h"
#include "database/moduleflags.h"
#include "protocol/commandframe.h"
#include "telegramtexts/nametables.h"

namespace {

// Module flags.
constexpr std::uint32_t kLoginFlags = ModuleFlag::kLoginAsked | ModuleFlag::kLoggedIn;
// Set together when a module acknowledges with a code from 5 to 8, after its queued requests have
// been removed.
constexpr std::uint32_t kAckBlocked = ModuleFlag::kItemsLeft | ModuleFlag::kRequestFailed;

constexpr int kReportGroup = 4;
// The sender id of components without an own id. InterpretTelegram sends such telegrams to
// InterpretComponent before any length or item check.
constexpr int kUnaddressed = 255;

// Atomic, so the count can be read from another thread while telegrams are being interpreted.
std::atomic<std::uint64_t> droppedTelegrams{0};

// The table has four entries, so the masked header bits must be bits 2 and 3: a masked value of
// 0x08 gives index 2 and a length of 12 bytes.
int LengthOf(std::uint8_t header)
{
    static constexpr int kLengths[] = {6, 8, 12, 20};
    return kLengths[(header & kHeaderLengthMask) >> 2];
}

// Segment 0 lies outside the id range and is accepted on its own.
bool IsSegmentByte(int s)
{
    return s == 0 || (s >= kFirstSegmentId && s <= kLastSegmentId);
}

bool IsModuleId(int m)
{
    return m >= kFirstModuleId && m <= kLastModuleId;
}

// False when there is no session. The local shared_ptr keeps the session alive while its state is
// read.
bool SessionIs(std::uint32_t state)
{
    const std::shared_ptr<SessionBase> session = CurrentSession();
    return session && session->GetState() == state;
}

// Pushes without looking for an equal waiting event; the password query in InterpretAckCode makes
// that check itself.
void PushAwake(int code, std::array<std::uint8_t, 4> argument, std::uint8_t value = 0)
{
    AwakeEvent event;
    event.code = code;
    event.argument = argument;
    event.value = value;
    AwakeMailbox.Push(event);
}

// Lowest byte first: 0x11223344 becomes 44 33 22 11. The receiver of the event has to put the word
// together in the same order.
std::array<std::uint8_t, 4> WordBytes(std::uint32_t word)
{
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word >> 16),
            static_cast<std::uint8_t>(word >> 24)};
}

void PostNotice(int code, const std::string& text)
{
    PostErrorMessageWithText(1, 201, code, text, 0);
}

// Marks the sender present, creating the module first if the settings allow it. A module that is
// still not in the model afterwards is ignored.
void KeepPresence(const Received& r)
{
    AllModuleData& model = LiveModel();
    if (Settings().autoCreateExistingModules && !model.ModuleExists(r.s, r.m))
        model.CreateModule(r.s, r.m);
    if (!model.ModuleExists(r.s, r.m))
        return;
    // Has to run before kPresent is set below; otherwise no module would count as newly online and
    // the check would never start.
    if (Settings().autoCheckNewOnlines && GetModuleFlags(model, r.s, r.m, ModuleFlag::kPresent) == 0)
        CheckKnownModule(r.s, r.m, true);
    SetModuleFlags(model, r.s, r.m, ModuleFlag::kPresent);
    MarkModuleChanged(model, r.s, r.m);
}

// The 20-byte form holds sending for 1000 and posts the counters. The 8-byte form decides by the
// bits of byte 6, and the first match wins: 0x09 holds without a notice, 0x08 holds and posts byte
// 7, and 0x04 holds only when byte 7 is 0xFF.
void InterpretHoldReport(const Received& r)
{
    RequestQueue& queue = GlobalRequestQueue();
    if (r.length == 20) {
        queue.HoldSending(1000);
        PostNotice(230, fmt::format("{:3d} Reg: {:02X} {:02X} Flags: {:02X} U->L: {}/{:x} U->A {}/{:x} A->L {} L->A {}",
                                    r[7], r[8], r[9], r[10], r[12], r[13], r[14], r[15], r[18], r[19]));
        return;
    }
    const std::uint8_t flags = r[6];
    if ((flags & 3) || ((flags & 4) && r[7] == 0xFF)) {
        queue.HoldSending(300);
    } else if (flags & 8) {
        queue.HoldSending(300);
        PostNotice(230, fmt::format("{}.", r[7]));
    }
}

// Expects the segment byte already translated by InterpretTelegram, so r.s can be used directly as
// the model's segment. The length is tested first because a command is valid only in certain
// lengths; other combinations are ignored.
void InterpretGroupReport(const Received& r)
{
    AllModuleData& model = LiveModel();
    const std::uint8_t command = r[5];
    if (r.length == 8) {
        if (command == 0x28 || (command >= 0x40 && command <= 0x4B)) {
            StoreMeasuredValues(model, r.s, r.m, r.t);
        } else if (command == 0x51 || command == 0x52) {
            // The command selects the index: 0x51 gives 0 and 0x52 gives 1.
            StoreIndexedValue(model, r.s, r.m, command - 0x51, r.t);
        } else if (command == 0x64) {
            if (r[6] == 2) {
                PostNotice(231, fmt::format("{}M{} {}", SegmentText(r.s), r.m, LangText(Text::kOverheatingDetected)));
            } else if (r[6] == 4) {
                // The notice goes out only when AddDetectedSource returns true. The source name is
                // cut to 50 bytes.
                if (AddDetectedSource(model, r.s, r.m, r.t))
                    PostNotice(220, fmt::format("{}M{} {}", SegmentText(r.s), r.m,
                                                GetSensorSourceName(r.s, r.m, r[7]).substr(0, 50)));
            } else if (r[6] == 0x80) {
                // The option word fills the four argument bytes, so byte 7 travels separately in
                // the event's value.
                PushAwake(AwakeCode::kTeachInStep, WordBytes(TakeTransferOption(model, r.s, r.m)), r[7]);
            }
        } else if (command == 0x68) {
            StoreOutputStatus(model, r.s, r.m, r.t);
        } else if (command == 0x69) {
            if (Settings().openUnprogrammedKeys)
                Ui().OpenModuleView(r.s, r.m, kKeyViewKind, r[7]);
        } else if (command == 0xFE) {
            InterpretHoldReport(r);
        }
        return;
    }
    if (command == 0x67 && (r.length == 12 || r.length == 20))
        Ui().TakeTransponderCode(r.s, r.m, r.t.bytes, r.length);
    else if (command == 0xFE && r.length == 20)
        InterpretHoldReport(r);
}

void InterpretComponent(const Received& r)
{
    if (r.length != 20 || r[5] != 0x78 || r[6] != 0x7E || r[17] == 0x22 || r[17] == 0x10)
        return;
    AllModuleData& model = LiveModel();
    // Both spans have a fixed size and rely on the length check above: answer covers bytes 6 to
    // 19, serial bytes 7 to 11, which are answer[1] to answer[5].
    const std::span<const std::uint8_t, 14> answer(r.t.bytes.data() + 6, 14);
    const std::span<const std::uint8_t, 5> serial(r.t.bytes.data() + 7, 5);
    bool received = false;
    const int holder = FindModuleIdBySerial(model, r.s, serial, 0, received);
    int knownId = 0;
    // Asked before AddUnprogComponent enters this answer, so that known speaks of earlier answers.
    // Asked afterwards, the lookup could find the entry just made.
    const bool known = FindUnprogComponentId(model, answer, r.s, knownId);
    AddUnprogComponent(model, r.s, kUnaddressed, static_cast<std::uint8_t>(holder), answer);
    // While a search runs, an answer just renews the segment's time stamp, and the user interface
    // is not called for each component found.
    if (GetSegmentFlags(model, r.s, SegmentFlag::kSearchRunning)) {
        GlobalRequestQueue().StampSegmentTime(r.s);
        return;
    }
    bool automatic = false;
    {
        // The lock covers the reading of this one field and is released before the calls below, so
        // the user interface is not entered with the model locked.
        auto lock = model.Lock();
        automatic = model.automaticProgramming != 0;
    }
    // The description is opened for a component not known before, and only when it stands at index
    // 0 of the list.
    if (automatic && !known && IndexOfUnprogComponent(model, r.s, serial) == 0)
        Ui().DescribeNewModule(r.s);
}

// Changes the flag byte of the segment's components that answered under id m and carry `from`.
bool MarkComponents(int s, int m, std::uint8_t from, std::uint8_t set, bool replace)
{
    AllModuleData& model = LiveModel();
    // Held until the return, because seg and the component references point into the model's own
    // data.
    auto lock = model.Lock();
    SegmentData* seg = model.GetSegmentUnlocked(s);
    if (!seg)
        return false;
    bool found = false;
    for (UnprogComponent& component : seg->components) {
        std::uint8_t& flags = component.bytes[21];
        if (component.ModuleId() != m || !(flags & from))
            continue;
        // With from 0x01 and set 0x02, flags of 0x05 become 0x06 when replacing and 0x07
        // otherwise. Without replacing, the component still carries from and can be matched again
        // by a later answer.
        flags = static_cast<std::uint8_t>(replace ? (flags & ~from) | set : flags | set);
        found = true;
    }
    return found;
}

// A six-byte telegram answers a login if one was asked, for components as well as for the module.
// Without a pending login it still proves that a known module is there, which matters when the
// session is not online and KeepPresence has not run.
void InterpretPlainAck(const Received& r)
{
    MarkComponents(r.s, r.m, UnprogComponent::kLoginAsked, UnprogComponent::kLoginAnswered, true);
    AllModuleData& model = LiveModel();
    if (GetModuleFlags(model, r.s, r.m, ModuleFlag::kLoginAsked)) {
        AcceptModuleLogin(model, r.s, r.m);
    } else if (model.ModuleExists(r.s, r.m) && GetModuleFlags(model, r.s, r.m, ModuleFlag::kPresent) == 0) {
        SetModuleFlags(model, r.s, r.m, ModuleFlag::kPresent);
        MarkModuleChanged(model, r.s, r.m);
    }
}

// Item 0 is to be read again, with a serial-number request to the module.
void AskIdentityAgain(const Received& r, bool deferred)
{
    AllModuleData& model = LiveModel();
    // The item's status changes even without a connection; then the mark kToRequest stays while no
    // telegram is queued.
    ClearItemStatusBits(model, r.s, r.m, Item::kIdentity, ItemStatus::kKnown);
    SetItemStatusBits(model, r.s, r.m, Item::kIdentity, ItemStatus::kToRequest);
    if (!IsConnected())
        return;
    const Telegram t = FinalisedFrame8(OwnSender(), r.s, r.m, 0, 0x78, 0xFF, 0xFF);
    // Both ways queue the same frame with the same match mode; they differ in whether the request
    // is deferred or appended directly.
    if (deferred)
        GlobalRequestQueue().AddDeferred(t, MatchMode::kDataByte6Reply, 0, 0);
    else
        GlobalRequestQueue().Append(t, MatchMode::kDataByte6Reply, 0, 0, 0);
}

// Codes 5 to 8, 12, 13, 200 and 201 trigger an action first. Any code then reaches the message at
// the end, except a password query for which RegisterPasswordQuery wants no report.
void InterpretAckCode(const Received& r)
{
    AllModuleData& model = LiveModel();
    const int code = r[6];
    if (code == 12 || code == 13) {
        // Adds the password mark without taking kLoginAsked away, so a later plain acknowledgement
        // can still turn the component to kLoginAnswered.
        const bool found =
            MarkComponents(r.s, r.m, UnprogComponent::kLoginAsked, UnprogComponent::kWantsPassword, false);
        int pendingAction = 0;
        const bool report = RegisterPasswordQuery(model, r.s, r.m, pendingAction);
        AwakeEvent event;
        event.code = AwakeCode::kPasswordQuery;
        event.argument = {static_cast<std::uint8_t>(r.s), static_cast<std::uint8_t>(r.m),
                          static_cast<std::uint8_t>(pendingAction), static_cast<std::uint8_t>(found)};
        // A module may repeat its query while the first event still waits. Events with the same
        // segment, module, pending action and found mark are queued once.
        if (!AwakeMailbox.ContainsIf(IsSameAwakeEvent, event))
            AwakeMailbox.Push(event);
        if (!report)
            return;
    } else if (code == 200) {
        // The old login state is dropped before programming mode is requested anew.
        ClearModuleFlags(model, r.s, r.m, kLoginFlags);
        SendEnterProgMode(r.s, r.m, 0, true);
    } else if (code == 201) {
        if (model.ModuleExists(r.s, r.m))
            AskIdentityAgain(r, true);
    } else if (code >= 5 && code <= 8) {
        // Removal comes first: done later, it could also take out the identity request that
        // AskIdentityAgain appends below.
        GlobalRequestQueue().RemoveModuleRequests(r.s, r.m, -1);
        SetModuleFlags(model, r.s, r.m, kAckBlocked);
        AskIdentityAgain(r, false);
        SendModuleTextRequest(r.s, r.m, 6);
    }
    // The group bit of the header decides whether the number is shown as G or M. The message
    // number is 270 plus the code, so code 12 posts 282 and code 200 posts 470.
    const bool group = (r[1] & kHeaderGroupTarget) != 0;
    PostErrorMessageWithText(3, 202, 270 + code, fmt::format("{}{}{}", SegmentText(r.s), group ? "G" : "M", r.m), code);
}

// Takes answers read with a length of 8, so the two data bytes 6 and 7 are the payload. Commands
// without a case are ignored and not counted as dropped.
void InterpretAnswer8(const Received& r)
{
    AllModuleData& model = LiveModel();
    switch (r[5]) {
    case 0x00:
        InterpretAckCode(r);
        break;
    case 0x20:
        // A result of 0 means there is nothing to announce; any other value is passed on in the
        // event's four argument bytes.
        if (const std::uint32_t p = HandleType178DeviceAnswer(model, r.s, r.m, r.Data(), 2))
            PushAwake(AwakeCode::kBitTable, WordBytes(p));
        break;
    case 0x28:
        StoreMeasuredValues(model, r.s, r.m, r.t);
        break;
    case 0x6E:
        StoreStatusPair(model, r.s, r.m, r.t);
        break;
    case 0x78:
        // Byte 6 names the item here, so each range holds just that one item: 0x7C is item 1, 0x79
        // item 3 and 0x77 item 5.
        if (r[6] == 0x7C)
            StoreItemAnswer(r, 1, 1, 1);
        else if (r[6] == 0x79)
            StoreItemAnswer(r, 3, 3, 3);
        else if (r[6] == 0x77)
            StoreItemAnswer(r, 5, 5, 5);
        break;
    case 0x7C:
        ContinueTransfers(model, r.s, r.m, r.Data(), 2);
        break;
    default:
        break;
    }
}

}  // namespace

// Both ends are included, but the search stops at the telegram's length: for 8 bytes, a range of 6
// to 19 looks at bytes 6 and 7. first must not be negative.
bool Received::HasEndMark(int first, int last) const
{
    for (int i = first; i <= last && i < length; ++i)
        if (t.bytes[static_cast<std::size_t>(i)] == 0xFF)
            return true;
    return false;
}

bool StoreItemAnswer(const Received& r, int item, int first, int last)
{
    // The range is tested before anything else, so an index outside it reaches neither ReceiveItem
    // nor RefuseItemAnswer. The test against kItemCount also holds when a caller passes too wide a
    // range.
    if (item < first || item > last || item < 0 || item >= kItemCount) {
        CountDroppedTelegram();
        return false;
    }
    if (r.unusable) {
        RefuseItemAnswer(LiveModel(), r.s, r.m, item);
        NoteUnusableAnswer(r.s, r.m, UnusableCause::WrongLength);
        return false;
    }
    // Data() starts at byte 6 and follows the length: 2 bytes for a telegram of 8, 14 for one of
    // 20.
    ReceiveItem(LiveModel(), r.s, r.m, item, r.Data());
    return true;
}

void CountDroppedTelegram()
{
    ++droppedTelegrams;
}

std::uint64_t DroppedTelegramCount()
{
    return droppedTelegrams.load();
}

// The numbers are narrowed to bytes, so callers must keep them within 0 to 255; 300 would arrive
// as 44.
void PostFollowUp(SendRequestKind kind, int segment, int module, int p1, int p2)
{
    SendRequestMailbox.Push({kind, static_cast<std::uint8_t>(segment),
                             static_cast<std::uint8_t>(module), static_cast<std::uint8_t>(p1),
                             static_cast<std::uint8_t>(p2)});
}

std::string SegmentText(int segment)
{
    return FormatSegmentPrefix(segment, false, 0, false);
}

// The event's value is not compared, so two events that differ only there count as the same.
bool IsSameAwakeEvent(const AwakeEvent& queued, const AwakeEvent& given)
{
    return queued.code == given.code && queued.argument == given.argument;
}

void InstallTelegramInterpretation()
{
    SetReceivedTelegramHandler(InterpretTelegram);
}

// The checks run from general to special: presence, telegrams for other segments, group reports,
// components without id, plain acknowledgements, then answers by length. Each branch returns, so
// moving one changes which telegrams the later ones see.
void InterpretTelegram(const Telegram& telegram)
{
    const std::uint8_t header = telegram.bytes[1];
    const Received r{telegram, LengthOf(header), telegram.bytes[3], telegram.bytes[0]};
    // The stop item and anything from id 0 carries nothing.
    if (r.m == 0)
        return;
    // Done before the target checks below, so a telegram that is dropped there still shows that
    // its sender is present.
    if (SessionIs(SessionState::kOnline) && IsSegmentByte(r.s) && IsModuleId(r.m))
        KeepPresence(r);
    // Telegrams addressed across segments concern other segments, except the group-4 reports.
    if ((header & kHeaderTargetSegment) && r.s != kReportGroup)
        return;
    if ((header & kHeaderGroupTarget) && telegram.bytes[4] == kReportGroup) {
        // In a report, segment byte 4 stands for segment 0; other segment bytes are kept. The copy
        // leaves r unchanged.
        const Received report{telegram, r.length, r.s == kReportGroup ? 0 : r.s, r.m};
        // The program's own id may lie below the module ids. Its reports are accepted here, while
        // the check after this block drops such senders.
        const bool fromSelf = r.m < kFirstModuleId && r.m == OwnBusId();
        if (IsSegmentByte(report.s) && (IsModuleId(r.m) || fromSelf))
            InterpretGroupReport(report);
        return;
    }
    if (!IsSegmentByte(r.s) || r.m < kFirstModuleId)
        return;
    if (r.m == kUnaddressed) {
        InterpretComponent(r);
        return;
    }
    // Handled before the item length is looked up, since that reads byte 6 and a six-byte telegram
    // ends at byte 5.
    if (r.length == 6) {
        InterpretPlainAck(r);
        return;
    }
    // A module answering an item cut short or padded sends no usable data for it: the answer is
    // read as its item's length only to know which item it refuses.
    const int itemLength = ItemAnswerLength(r[5], r[6], r.length);
    // A 12-byte answer for an item of 20 is read as 20 and marked unusable, so it goes to
    // InterpretAnswer20 and is refused in StoreItemAnswer. An item length of 0 keeps the
    // telegram's own length and leaves it usable.
    const Received read{telegram, itemLength == 0 ? r.length : itemLength, r.s, r.m, itemLength != 0 && itemLength != r.length};
    switch (read.length) {
    case 8:
        InterpretAnswer8(read);
        break;
    case 12:
        InterpretAnswer12(read);
        break;
    default:
        InterpretAnswer20(read);
        break;
    }
}
