// programmingbuilders.cpp — the write telegrams of every item kind, SendData and SendAllData.
#include "buscommunication/programmingbuilders.h"

#include <algorithm>
#include <bitset>
#include <mutex>
#include <optional>
#include <vector>

#include "buscommunication/commandgenerator.h"
#include "buscommunication/iportbuilders.h"
#include "buscommunication/ownstampwrites.h"
#include "buscommunication/requestqueue.h"
#include "common/byteorder.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/ownsender.h"
#include "database/allmoduledata.h"
#include "database/iport/iportdevicedata.h"
#include "database/itemtable.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/modellivevalues.h"
#include "database/moduleflags.h"
#include "protocol/commandframe.h"
#include "protocol/sendrequestkind.h"

namespace {

// Module flags of the programming bookkeeping.
// Cleared when a programming starts.
constexpr std::uint32_t kWriteResults = ModuleFlag::kInStep | ModuleFlag::kWriteComplete;
// SendAllData clears this wider set because it has already picked its modules by kHasItemsToWrite.
// Login::Enter needs only the narrower one, since SendData has taken that mark away before its
// first item.
constexpr std::uint32_t kAllWriteResults = kWriteResults | ModuleFlag::kHasItemsToWrite;
constexpr std::uint32_t kReadMarks = ModuleFlag::kHasItemsToWrite | ModuleFlag::kMarkedForRead;
constexpr std::uint32_t kCouplerMoveMarks = ModuleFlag::kWriting | ModuleFlag::kLoggedIn;

constexpr std::uint8_t kHeaderWrite = kLengthBits20 | kHeaderAnswerWanted;

// Gives the own segment one spelling, so that both ways of naming it reach the same entry. With
// own segment 5, the ids 0 and 5 both give 0, while 7 stays 7.
int SegmentForQueue(int segment)
{
    return segment == LiveModel().OwnSegment() ? 0 : segment;
}

// A 20-byte write: command bytes 5..7, then `rest` from byte 8 on and 0xFF after it.
Telegram Write20(int segment, int module, std::uint8_t command, std::uint8_t sub, std::uint8_t param,
                 std::span<const std::uint8_t> rest)
{
    Telegram t = CommandFrame(OwnSender(), segment, module, kHeaderWrite, {command, sub, param});
    std::fill(t.bytes.begin() + 8, t.bytes.end(), std::uint8_t{0xFF});
    // Behind the first eight bytes there is room for 20 - 8 = 12. A longer rest is cut there, and
    // a shorter one leaves the 0xFF filling in the remaining bytes.
    PutBytes(t, 8, rest.first(std::min<std::size_t>(rest.size(), 12)));
    return t;
}

// Data bytes d2..d13 of an item.
std::span<const std::uint8_t> Tail(std::span<const std::uint8_t, 14> data)
{
    return data.subspan(2, 12);
}

// Takes the telegram by value and finalises that copy, so every byte must be in place before the
// call. Writes that do not need programming mode pass 0 as flags, as the light scene items do.
void AppendWrite(Telegram t, std::uint16_t flags = RequestFlag::kNeedsProgMode)
{
    FinaliseTelegram(t);
    GlobalRequestQueue().Append(t, MatchMode::kAck, 0, flags, 0);
}

// 78 sub 00 n v 00: one byte of a configuration item.
void SendConfigByte(int segment, int module, std::uint8_t sub, int n, std::span<const std::uint8_t, 14> data)
{
    // The number sent counts from 1 and the array from 0: n = 2 sends data[1] under the number 2.
    // So n must lie in 1..14.
    const std::array<std::uint8_t, 3> bytes{Byte(n), data[static_cast<std::size_t>(n - 1)], 0x00};
    AppendWrite(Write20(segment, module, 0x78, sub, 0x00, bytes));
}

void SendConfigBytes(int segment, int module, std::uint8_t sub, std::initializer_list<int> bytes,
                     std::span<const std::uint8_t, 14> data)
{
    for (const int n : bytes)
        SendConfigByte(segment, module, sub, n, data);
}

// ---- Writes not yet confirmed, per module.
struct UnconfirmedWrites {
    int segment = 0;   // 0 for the own segment
    int module = 0;
    std::bitset<kItemCount> items;
};

// SendData calls RememberWrites while it holds the model lock, so the order is model lock first,
// then this mutex. Code that holds this mutex must release it before it takes the model lock, as
// the functions below do; the other order could deadlock.
std::mutex unconfirmedMutex;
std::vector<UnconfirmedWrites> unconfirmed;
// Modules whose programming a lost link broke off (segment 0 for the own segment), guarded by
// unconfirmedMutex.
std::vector<std::pair<int, int>> toResume;

// Puts the marks of the items back and the module's mark that it has items to write.
bool MarkToWriteAgain(int segment, int module, const std::bitset<kItemCount>& items);

// Keeps one entry per module and merges new items into it. SendData hands over its growing set
// after each item, and the OR makes the repeated bits harmless.
void RememberWrites(int segment, int module, const std::bitset<kItemCount>& items)
{
    if (items.none())
        return;
    const int s = SegmentForQueue(segment);
    std::lock_guard lock(unconfirmedMutex);
    auto it = std::ranges::find_if(unconfirmed, [&](const auto& u) { return u.segment == s && u.module == module; });
    if (it == unconfirmed.end())
        unconfirmed.push_back({s, module, items});
    else
        it->items |= items;
}

// Segment couplers and bus interfaces carry no parameter items: only the coupler's own records
// and the texts go to them. Items a module's read found missing are not written either.
bool IsWriteAdmitted(const ModuleData& module, const ModuleIdentity& identity, int item)
{
    if (module.items[static_cast<std::size_t>(item)].status & ItemStatus::kNotPresent)
        return false;
    if (!identity.IsCouplerOrInterface())
        return true;
    const bool texts = item >= Item::kNameFirst && item <= Item::kCommentStoreLast;
    const int type = identity.hardwareType;
    const bool segmentCoupler = IsSegmentCouplerType(type);
    // A bus interface fails this test even for items 37 and 38, so it is left with the texts
    // alone.
    const bool couplerRecords = (item == 37 || item == 38) && segmentCoupler;
    return texts || couplerRecords;
}

// What SendData reads about the module before its item loop. All telegrams of one programming are
// built from this copy, even if the module's record changes meanwhile.
struct ItemWrite {
    int segment;
    int module;
    ModuleIdentity identity;
    ModuleSerial serial;
    ModulePassword password;
};

// The telegrams of one item; true when the item was of a configuration kind whose write
// makes the module leave programming mode with its serial.
bool SendItem(const ItemWrite& w, int item, std::span<const std::uint8_t, 14> d)
{
    const ItemCode& code = ItemTable[static_cast<std::size_t>(item)];
    const int s = w.segment;
    const int m = w.module;
    const std::uint8_t p1 = code.param1;
    if (item >= Item::kLightSceneFirst && item <= Item::kSceneMask) {
        const auto table = Byte(code.subCommand | 0x80);
        if (w.identity.firmwareDate >= kFirstWithThreeSceneOutputs) {
            AppendWrite(Write20(s, m, 0x10, table, p1, Tail(d)), 0);
        } else {
            // Older firmware gets a 12-byte telegram: the data starts at byte 7, where the newer
            // form carries p1, and only d2..d6 fit into bytes 7..11.
            Telegram t = CommandFrame(OwnSender(), s, m, kLengthBits12 | kHeaderAnswerWanted, {0x10, table});
            PutBytes(t, 7, d.subspan(2, 5));
            AppendWrite(t, 0);
        }
        return false;
    }
    switch (item) {
    case 1: SendConfigWord(s, m, w.identity.firmwareDate, d); return true;
    case 2: SendPortConfig(s, m, d); return true;
    case 3: SendIPortSettings(s, m, d); return true;
    case 4: SendPPortSettings(s, m, d, w.identity.firmwareDate); return true;
    case 5: SendConfigByte(s, m, 0xF7, 2, d); return true;
    case 36: AppendWrite(Write20(s, m, 0x78, 0xED, 0xF0, Tail(d))); return false;
    case 37:
        // d[1] is the segment id the coupler is to take, with 0xFF for none given; the twelve
        // bytes after it are its record. The programming mode telegram may follow only after this
        // call, which can itself queue a reboot and wait for it.
        SendCouplerSettings(s, m, d[1], std::span<const std::uint8_t, 12>(d.subspan(2, 12)));
        SendProgModeTelegram(s, m, w.serial, w.password, 1, false);
        return false;
    case 38:
    case 39: AppendWrite(Write20(s, m, 0x78, code.subCommand, 0x00, Tail(d))); return false;
    case 53: AppendWrite(Write20(s, m, 0x78, 0xE7, 0x00, Tail(d))); return true;
    case Item::kSettingsRecord: SendModuleSettings(s, m, std::span<const std::uint8_t, 12>(d.subspan(2, 12))); return false;
    default: break;
    }
    if ((item >= 6 && item <= 31) || item == 54) {
        // 78 F6, F5, F4, F0, EE and E6 carry their parameter and the twelve bytes.
        AppendWrite(Write20(s, m, 0x78, code.subCommand, p1, Tail(d)));
        return false;
    }
    if (item >= 32 && item <= 35) {
        // The twelve bytes go as three telegrams of four: d2..d5 under p1, d6..d9 under p1 + 1 and
        // d10..d13 under p1 + 2. Write20 fills the rest of each with 0xFF.
        for (int k = 0; k < 3; ++k)
            AppendWrite(Write20(s, m, 0x78, 0xED, Byte(p1 + k), d.subspan(2 + 4 * static_cast<std::size_t>(k), 4)));
        return false;
    }
    if (item >= Item::kTransponderFirst && item < Item::kTransponderEnable) {
        // Each code goes in two halves; the second byte of each half is always 0.
        for (int half = 0; half < 2; ++half) {
            // Half 0 starts at d2 and half 1 at d8, sent under p1 and p1 + 1. The values in d3 and
            // d9 are therefore not sent.
            const std::size_t first = 2 + 6 * static_cast<std::size_t>(half);
            const std::array<std::uint8_t, 6> bytes{d[first], 0x00, d[first + 2], d[first + 3], d[first + 4], d[first + 5]};
            AppendWrite(Write20(s, m, 0x78, 0xE9, Byte(p1 + half), bytes));
        }
        return false;
    }
    if (item >= 49 && item <= 52) {
        AppendWrite(Write20(s, m, 0x78, 0xE8, p1, Tail(d)));
        return true;
    }
    if (item == 55 || item == 56) {
        // One telegram carries two neighbouring records of four bytes. With d[1] = 4, the
        // parameter 4 stands before d2..d5, and the 5 in the middle stands before d6..d9.
        const std::array<std::uint8_t, 9> bytes{d[2], d[3], d[4], d[5], Byte(d[1] + 1), d[6], d[7], d[8], d[9]};
        AppendWrite(Write20(s, m, 0x78, 0xE4, d[1], bytes));
        return false;
    }
    if (item >= Item::kKeyMaskFirst && item <= Item::kKeyLast) {
        // The complement is taken before the shift, so the low nibble of the sub command arrives
        // inverted in the high nibble: 3 gives 0xC0. The low nibble of the result is 0.
        AppendWrite(Write20(s, m, 0x7A, Byte(~code.subCommand << 4), p1, Tail(d)));
        return false;
    }
    if (item >= Item::kNameFirst && item <= Item::kCommentStoreLast) {
        const Telegram t = Write20(s, m, 0x7E, 0xFC, p1, Tail(d));
        AppendWrite(t);
        // Only the last stamp item is noted. OwnStampAwaitsAnswer later looks for this write in
        // the queue by its command and data bytes, 7E FC and p1.
        if (item == Item::kStampLast)
            NoteOwnStampQueued(t);
        return false;
    }
    if (item >= 312 && item <= 315) {
        // The low three bits of p1 move into the sub command, so 10 gives 0x82, and the parameter
        // byte is always 0xFF.
        AppendWrite(Write20(s, m, 0x7E, Byte(0x80 | (p1 & 7)), 0xFF, Tail(d)));
        return false;
    }
    return false;   // the identity, the transponder enable record and the status items are never written
}

// Puts off the login until something is really to be written. SendData and SendDevices share one
// object, so the module is logged in at most once, and entered tells SendData at the end whether a
// leave is due.
struct Login {
    bool entered = false;
    void Enter(int segment, int module)
    {
        if (entered)
            return;
        entered = true;
        SendEnterProgMode(segment, module, 0, false);
        AllModuleData& model = LiveModel();
        {
            auto lock = model.Lock();
            if (ModuleData* m = model.GetModuleUnlocked(segment, module)) {
                m->flags &= ~kWriteResults;
                m->flags |= ModuleFlag::kWriting;
            }
        }
        MarkModuleChanged(model, segment, module);
    }
};

// The devices marked to write: fragments, the DALI gateway's settings, or one block transfer.
// True when a block transfer was started: it leaves programming mode itself when done.
bool SendDevices(const ItemWrite& w, Login& login)
{
    AllModuleData& model = LiveModel();
    std::optional<int> blockSlot;
    for (int slot = 0; slot < kDeviceSlotCount; ++slot) {
        std::uint32_t stateBits = 0;   // the type's look-up gives only some of the state bits
        const auto type = Byte(GetIPortDeviceState(model, w.segment, w.module, slot, stateBits));
        std::uint32_t state = 0;
        {
            // The state is read afresh from the device record. A module or device that has gone
            // gives 0, which skips the slot.
            auto lock = model.Lock();
            const ModuleData* m = model.GetModuleUnlocked(w.segment, w.module);
            const IPortDeviceData* device = m ? m->devices[static_cast<std::size_t>(slot)].get() : nullptr;
            state = device ? device->state : 0;
        }
        int fragments = 0;
        if (!(state & DeviceState::kToWrite) || GetIPortDeviceBlockInfo(model, w.segment, w.module, slot, fragments) == 0)
            continue;
        login.Enter(w.segment, w.module);
        // The count chooses the way. With support for fragments, 3 sends the fragments 1, 2 and 3;
        // 0, or a positive count without that support, needs a block transfer; a negative count
        // means the DALI settings.
        if (fragments > 0 && w.identity.SupportsIPortFragments()) {
            for (int f = 1; f <= fragments; ++f) {
                std::array<std::uint8_t, 14> g{};
                // A fragment that cannot be had is passed over and the others still go. g[1] is
                // its parameter, g[2]..g[13] its twelve bytes.
                if (!GetIPortFragment(model, w.segment, w.module, type, f, g))
                    continue;
                Telegram t = CommandFrame(OwnSender(), w.segment, w.module, kHeaderWrite, {0x78, 0xE5, g[1]});
                PutBytes(t, 8, std::span(g).subspan(2, 12));
                AppendWrite(t);
            }
        } else if (fragments >= 0) {
            // Only the first such slot is kept. The loop runs on, so the fragments and settings of
            // later slots are queued before the transfer starts.
            if (!blockSlot)
                blockSlot = slot;
        } else {
            IPortExtSettingsRecord settings;
            model.GetIPortDeviceExtSettings(w.segment, w.module, type, false, settings);
            SendDaliTunnelSettings(w.segment, w.module, std::span<const std::uint8_t, 13>(settings.bytes.data(), 13));
        }
    }
    if (!blockSlot)
        return false;
    TransferRecord first{};
    // If the transfer cannot start, false makes SendData queue the leave itself; otherwise the
    // module would be left in programming mode.
    if (!StartDeviceTransfer(model, w.segment, w.module, *blockSlot, 3, &first))
        return false;
    SendIPortBlockCommand(w.segment, w.module, first, 3, 0, 255);
    return true;
}

}  // namespace

void SendConfigWord(int segment, int module, std::int32_t firmware, std::span<const std::uint8_t, 14> data)
{
    SendConfigBytes(segment, module, 0xFC, {2, 3}, data);
    if (firmware >= kFirstWithConfigWordTail)
        SendConfigByte(segment, module, 0xFC, 4, data);
}

void SendPortConfig(int segment, int module, std::span<const std::uint8_t, 14> data)
{
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(LiveModel(), segment, module);
    // A module whose identity is unknown is treated like one with all extras, so both optional
    // bytes go out. Hardware type 7 does not get byte 2.
    if (!identity || identity->hardwareType != 7)
        SendConfigByte(segment, module, 0xFA, 2, data);
    SendConfigBytes(segment, module, 0xFA, {3, 4, 5}, data);
    if (!identity || identity->firmwareDate >= kFirstWithPortExtras)
        SendConfigByte(segment, module, 0xFA, 6, data);
}

void SendIPortSettings(int segment, int module, std::span<const std::uint8_t, 14> data)
{
    // Numbers 3 and 5 are left out; their values in the item are not sent by this function.
    SendConfigBytes(segment, module, 0xF9, {2, 4, 6}, data);
}

void SendPPortSettings(int segment, int module, std::span<const std::uint8_t, 14> data, std::int32_t firmware)
{
    SendConfigBytes(segment, module, 0xF8, {2, 3}, data);
    if (firmware >= kFirstWithPPortTail)
        SendConfigByte(segment, module, 0xF8, 4, data);
}

void SendCouplerSettings(int segment, int module, std::uint8_t newSegment, std::span<const std::uint8_t, 12> data)
{
    RequestQueue& queue = GlobalRequestQueue();
    // Without a new id the coupler's module number serves as the segment id: module 5 with 0xFF
    // leads to segment 5, with 12 to segment 12.
    const int target = newSegment != 0xFF ? newSegment : module;
    {
        // The coupler's table answers to its old and its new segment id from now on. Table 0
        // serves every segment outside per-segment mode and is never re-keyed.
        auto lock = queue.Lock();
        // Done before the write is queued, so that an answer under the new id already finds its
        // table. The lock ends with this block, ahead of the Append.
        SegmentRequestTable& table = queue.GetSegmentTable(segment);
        if (&table != &queue.GetSegmentTable(0)) {
            table.secondId = static_cast<std::uint32_t>(segment);
            table.segmentId = static_cast<std::uint32_t>(target);
        }
    }
    const int answerSegment = SegmentForQueue(segment) == 0 ? 0 : target;
    Telegram t = Write20(segment, module, 0x78, 0xEC, newSegment, data);
    FinaliseTelegram(t);
    queue.Append(t, MatchMode::kOtherSegment, Byte(answerSegment), RequestFlag::kNeedsProgMode, 0);
    // Reboot and status question are needed only when the answers move to another id. Segment 7
    // becoming 9 goes on; 7 staying 7 stops here, and so does the own segment, where both sides
    // are 0.
    if (SegmentForQueue(segment) == answerSegment)
        return;
    const std::uint16_t key = queue.NextRequestKey();
    Telegram reboot = CommandFrame(OwnSender(), segment, module, kLengthBits8, {0x79, 0xAA, 0x55});
    FinaliseTelegram(reboot);
    queue.Append(reboot, MatchMode::kHoldAfterEcho, 20, 0, key);
    // Marked before the status question is queued, so the item is already awaited when the answer
    // arrives.
    SetItemStatusBits(LiveModel(), segment, module, Item::kStatus, ItemStatus::kAwaited);
    Telegram status = CommandFrame(OwnSender(), answerSegment, module, kLengthBits8, {0x6E, 0xFF, 0x00});
    FinaliseTelegram(status);
    queue.Append(status, MatchMode::kDataByte6Sub, 0, RequestFlag::kSilentTimeout,
                 static_cast<std::uint16_t>(key | kLastOfKeyBit));
    // The shared key covers the reboot and the status question asked under the new id. The writing
    // and login marks are cleared only after this wait, because the restarted coupler is no longer
    // logged in.
    queue.WaitForKey(key);
    ClearModuleFlags(LiveModel(), segment, module, kCouplerMoveMarks);
}

void SendModuleSettings(int segment, int module, std::span<const std::uint8_t, 12> data)
{
    const auto command = [&](std::uint8_t sub, std::uint8_t value) {
        AppendWrite(CommandFrame(OwnSender(), segment, module, kLengthBits8 | kHeaderAnswerWanted, {0x7B, sub, value}));
    };
    command(0xFD, 0x00);
    bool sent = false;
    // Entries of 0xFF are skipped. Data of 3, 0xFF, 7 and then only 0xFF gives three telegrams: 7B
    // FD 00, 7B FB 03 and 7B FB 07.
    for (const std::uint8_t e : data) {
        if (e == 0xFF)
            continue;
        command(0xFB, e);
        sent = true;
    }
    AllModuleData& model = LiveModel();
    const int coupler = GetSegmentCouplerId(model, segment);
    // The coupler is asked for a programming only if at least one entry went out and the segment
    // has a coupler with a valid module id.
    if (!sent || coupler < kFirstModuleId || coupler > kLastModuleId)
        return;
    // The mailbox message carries the real segment id, so 0 is replaced by the own one. The
    // coupler's programming is only requested here and does not run inside this module's.
    const int segmentId = segment == 0 ? model.OwnSegment() : segment;
    SendRequestMailbox.Push({SendRequestKind::SendData, Byte(segmentId), Byte(coupler), 0, 0});
}

// Programs one module. It copies the identity, drops the marks of the work it takes over, then
// walks the items in index order: each marked value is taken under the model lock and its
// telegrams are queued after the lock is released. The first admitted item brings the login. The
// devices follow the items, then the leave, unless a block transfer does that, and last the
// SendComplete message.
void SendData(int segment, int module, int /*unused*/, bool leaveWithSerial)
{
    AllModuleData& model = LiveModel();
    ItemWrite w{segment, module, {}, {}, {}};
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(segment, module);
        if (!m)
            return;
        w.identity = *m->GetIdentity();
        w.serial = w.identity.serial;
        ClearSegmentFlagsUnlocked(model, segment, SegmentFlag::kProgrammingPending);
        // A read still marked gives way to the programming: the module's read mark goes here, and
        // the request marks of its items just below.
        m->flags &= ~kReadMarks;
        for (ModuleItem& item : m->items)
            item.status &= static_cast<std::uint16_t>(~ItemStatus::kToRequest);
    }
    GetModulePassword(model, segment, module, w.password, ModuleData::PasswordKind::Current);

    Login login;
    bool leaveWith = leaveWithSerial;
    std::bitset<kItemCount> written;
    for (int i = 0; i < kItemCount; ++i) {
        std::array<std::uint8_t, 14> data{};
        bool admitted = false;
        {
            // The lock is taken anew for each item, so the module can vanish between two of them.
            // The loop then ends, and a login already queued still gets its leave.
            auto lock = model.Lock();
            ModuleData* m = model.GetModuleUnlocked(segment, module);
            if (!m)
                break;
            ModuleItem& item = m->items[static_cast<std::size_t>(i)];
            if (!(item.status & ItemStatus::kToWrite))
                continue;
            admitted = IsWriteAdmitted(*m, w.identity, i);
            data = item.data;
            // The mark goes with the value taken here: an item switched again while this value
            // is being queued keeps the mark of its new value, which the next programming writes.
            // From here on the write stands among the unconfirmed ones, so a broken-off
            // programming marks it again.
            item.status &= static_cast<std::uint16_t>(~ItemStatus::kToWrite);
            if (admitted) {
                written.set(static_cast<std::size_t>(i));
                // Still under the model lock, so nobody who holds that lock can find the item
                // neither marked nor remembered.
                RememberWrites(segment, module, written);
            }
        }
        // The mark is already cleared and the item was not remembered, so later programmings do
        // not try it again unless it is marked anew.
        if (!admitted) {
            FILE_LOG->warn("Item {:d} of {:d} {:d} not written: the module does not have it", i, segment, module);
            continue;
        }
        login.Enter(segment, module);
        // Modules with I-ports get this query ahead of the last stamp write, behind the telegrams
        // of all earlier items.
        if (i == Item::kStampLast && w.identity.SupportsIPort()) {
            Telegram t = CommandFrame(OwnSender(), segment, module, kLengthBits8, {0x6E, 0xF8, 0x00});
            FinaliseTelegram(t);
            GlobalRequestQueue().Append(t, MatchMode::kDataByte6Sub, 0, 0, 0);
        }
        // A single configuration item is enough to make the leave carry the serial, whatever the
        // caller asked for.
        if (SendItem(w, i, data))
            leaveWith = true;
    }

    const bool blockTransfer = w.identity.SupportsIPort() && SendDevices(w, login);
    // No leave is sent when nothing was written, because the module was then never logged in here.
    if (login.entered && !blockTransfer)
        SendLeaveProgMode(segment, module, leaveWith);
    // Posted even if no item was marked, so the end of the run is announced either way.
    SendRequestMailbox.TryPush({SendRequestKind::SendComplete, Byte(segment),
                                Byte(module), 0, 0});
    ClearModuleFlags(model, segment, module, ModuleFlag::kDiffers);
    MarkModuleChanged(model, segment, module);
}

// Starts the programming of all modules that match, with -1 standing for every segment or every
// module. It writes no items itself: it marks what is to be programmed, collects the segments with
// pending work and queues a login for each module that has items to write.
void SendAllData(int segment, int module, bool all)
{
    AllModuleData& model = LiveModel();
    MarkForProgramming(model, segment, module, all);
    const int own = model.OwnSegment();
    // Treats 0 and the own id as one segment. With own segment 5, the pairs 0 and 5 or 5 and 0
    // match, 0 and 7 do not.
    const auto same = [own](int a, int b) { return a == b || (a == 0 && b == own) || (a == own && b == 0); };
    std::array<std::uint8_t, kLastSegmentId + 1> segments{};
    // The count is capped at the array's size, so the loop cannot read past its end.
    const int segmentCount =
        std::min<int>(GetSegmentIdsLocked(model, SegmentFlag::kProgrammingPending, segments), segments.size());
    for (int k = 0; k < segmentCount; ++k) {
        const int id = segments[static_cast<std::size_t>(k)];
        if (segment != -1 && !same(segment, id))
            continue;
        const int g = id == own ? 0 : id;
        std::array<std::uint8_t, kModuleSlotCount> modules{};
        int moduleCount = 0;
        {
            auto lock = model.Lock();
            // Cleared under the same lock that collects the modules. An edit made after it sets
            // the flag again and is not lost.
            ClearSegmentFlagsUnlocked(model, g, SegmentFlag::kProgrammingPending);
            moduleCount = std::min<int>(GetModuleIds(model, g, ModuleFlag::kHasItemsToWrite, 0, modules), modules.size());
        }
        for (int j = 0; j < moduleCount; ++j) {
            const int n = modules[static_cast<std::size_t>(j)];
            if (module != -1 && module != n)
                continue;
            {
                auto lock = model.Lock();
                if (ModuleData* m = model.GetModuleUnlocked(g, n)) {
                    m->flags &= ~kAllWriteResults;
                    m->flags |= ModuleFlag::kWriting;
                }
            }
            SendEnterProgMode(g, n, 2, false);
        }
    }
}

// Takes the module's entry out and marks its items to write again. False means that nothing was
// unconfirmed or that the module no longer exists. The mutex is released before MarkToWriteAgain
// takes the model lock.
bool RestoreUnconfirmedWrites(int segment, int module)
{
    const int s = SegmentForQueue(segment);
    std::bitset<kItemCount> items;
    {
        std::lock_guard lock(unconfirmedMutex);
        auto it = std::ranges::find_if(unconfirmed, [&](const auto& u) { return u.segment == s && u.module == module; });
        if (it == unconfirmed.end())
            return false;
        items = it->items;
        unconfirmed.erase(it);
    }
    return MarkToWriteAgain(segment, module, items);
}

void KeepBrokenOffProgramming()
{
    std::vector<UnconfirmedWrites> brokenOff;
    {
        std::lock_guard lock(unconfirmedMutex);
        // The swap empties the list in one step, so writes queued from now on start new entries
        // and are not mixed with the broken-off ones.
        brokenOff.swap(unconfirmed);
    }
    AllModuleData& model = LiveModel();
    for (const UnconfirmedWrites& u : brokenOff) {
        if (!MarkToWriteAgain(u.segment, u.module, u.items))
            continue;
        // The pending flag is what SendAllData looks for, so the segment is found even if the user
        // starts the programming before it is resumed.
        SetSegmentFlags(model, u.segment, SegmentFlag::kEdited | SegmentFlag::kProgrammingPending);
        std::lock_guard lock(unconfirmedMutex);
        toResume.emplace_back(u.segment, u.module);
    }
}

// Empties the list of broken-off modules and asks for a new login for each that still has items to
// write. A module whose mark has gone in the meantime is passed over.
void ResumeBrokenOffProgramming()
{
    std::vector<std::pair<int, int>> modules;
    {
        std::lock_guard lock(unconfirmedMutex);
        modules.swap(toResume);
    }
    AllModuleData& model = LiveModel();
    for (const auto& [segment, module] : modules)
        if (GetModuleFlags(model, segment, module, ModuleFlag::kHasItemsToWrite))
            SendRequestMailbox.Push({SendRequestKind::EnterProgMode, Byte(segment),
                                     Byte(module), 2, 0});
}

namespace {

bool MarkToWriteAgain(int segment, int module, const std::bitset<kItemCount>& items)
{
    AllModuleData& model = LiveModel();
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(segment, module);
        if (!m)
            return false;
        // Only the marks come back, not the values once sent. The next programming therefore
        // writes what each item holds by then.
        for (int i = 0; i < kItemCount; ++i)
            if (items.test(static_cast<std::size_t>(i)))
                m->items[static_cast<std::size_t>(i)].status |= ItemStatus::kToWrite;
        m->flags |= ModuleFlag::kHasItemsToWrite;
    }
    FILE_LOG->warn("Programming of {:d} {:d} not confirmed: {:d} items stay marked to write", segment, module,
                items.count());
    MarkModuleChanged(model, segment, module);
    return true;
}

}  // namespace

// Drops the module's entry, after which neither RestoreUnconfirmedWrites nor
// KeepBrokenOffProgramming marks those items again. Without an entry nothing happens.
void ForgetUnconfirmedWrites(int segment, int module)
{
    const int s = SegmentForQueue(segment);
    std::lock_guard lock(unconfirmedMutex);
    std::erase_if(unconfirmed, [&](const auto& u) { return u.segment == s && u.module == module; });
}
