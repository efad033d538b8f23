// commandgenerator.cpp — programming mode, id changes, delete, reboot, clear, password, status and key tests.
#include "buscommunication/commandgenerator.h"

#include <algorithm>
#include <optional>

#include "buscommunication/requestqueue.h"
#include "common/byteorder.h"
#include "common/logging.h"
#include "common/ownsender.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "protocol/commandframe.h"

namespace {

// The item SendRequestIPortList marks as awaited for modules that do not support the IPort
// request.
constexpr int kPortItem = 3;


// Marks the key of the telegram that closes a sequence. Key 0 means no sequence and must stay 0,
// otherwise an unkeyed telegram would carry the bare marker bit; SendDeleteModuleTelegrams relies
// on this when it does not wait.
std::uint16_t Last(std::uint16_t key)
{
    return key != 0 ? static_cast<std::uint16_t>(key | kLastOfKeyBit) : 0;
}

// Runs fn on the module under the model mutex; false when the module is missing.
template <typename Fn>
bool WithModule(int segment, int module, Fn fn)
{
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    ModuleData* record = model.GetModuleUnlocked(segment, module);
    if (!record)
        return false;
    // The mutex is held while fn runs, so fn is kept to flag changes and short copies. Queue calls
    // belong after the return.
    fn(*record);
    return true;
}

// A missing identity gives six zero bytes and no error. Where that matters the caller tests the
// identity itself, as SendChangeId does.
ModuleSerial IdentitySerial(const std::optional<ModuleIdentity>& identity)
{
    return identity ? identity->serial : ModuleSerial{};
}

bool IdentitySupportsIPort(const std::optional<ModuleIdentity>& identity)
{
    return identity && identity->SupportsIPort();
}

void Finalise(Telegram& t)
{
    FinaliseTelegram(t);
}

// 78 FB 01 serial id FF..: gives the component with that serial the id.
Telegram SetIdTelegram(int segment, int target, const ModuleSerial& serial, int newId)
{
    Telegram t = CommandFrame(OwnSender(), segment, target, kLengthBits20 | AckUnlessUnaddressed(target), {0x78, 0xFB, 0x01});
    PutBytes(t, 8, serial);
    // The serial fills bytes 8 to 13, so the id follows at 14 and the filler starts at 15.
    // Finalising comes last, when each byte has its value.
    t.bytes[14] = Byte(newId);
    std::fill(t.bytes.begin() + 15, t.bytes.end(), std::uint8_t{0xFF});
    Finalise(t);
    return t;
}

// 78 FB AA serial FF..: the module forgets its programming.
Telegram DeleteTelegram(int segment, int module, const ModuleSerial& serial)
{
    Telegram t = CommandFrame(OwnSender(), segment, module, kLengthBits20 | kHeaderAnswerWanted, {0x78, 0xFB, 0xAA});
    PutBytes(t, 8, serial);
    // Same layout as the id telegram but without an id, so the filler already starts at byte 14.
    std::fill(t.bytes.begin() + 14, t.bytes.end(), std::uint8_t{0xFF});
    Finalise(t);
    return t;
}

// 12 bytes 78 and six zeros: leaves programming mode without naming the component.
Telegram LeaveWithoutSerial(int segment, int module)
{
    Telegram t = CommandFrame(OwnSender(), segment, module, kLengthBits12 | AckUnlessUnaddressed(module), {0x78});
    Finalise(t);
    return t;
}

Telegram ShortCommand(int segment, int module, std::uint8_t header, std::uint8_t command, std::uint8_t byte6,
                      std::uint8_t byte7)
{
    Telegram t = CommandFrame(OwnSender(), segment, module, kLengthBits8 | header, {command, byte6, byte7});
    Finalise(t);
    return t;
}

// Chooses the login form by the first password byte: 0xFF stands for a module without password.
// The final argument 0 enters programming mode only; 1 would set the password.
Telegram ProgModeTelegram(int segment, int module, const ModuleSerial& serial, const ModulePassword& password)
{
    Telegram t;
    if (password[0] == 0xFF)
        FillProgModeTelegram(t, segment, module, OwnBusId(), serial);
    else
        FillProgModePasswordTelegram(t, segment, module, OwnBusId(), serial, password, 0);
    return t;
}

// Mode 1 of an id change: the record moves to its new id, replacing whatever stood there.
void MoveModuleRecord(int segment, int oldId, int newId)
{
    AllModuleData& model = LiveModel();
    {
        auto lock = model.Lock();
        SegmentData* seg = model.GetSegmentUnlocked(segment);
        // Everything is checked before the first change. A missing segment or record or an id out
        // of range leaves the model as it was, and the return also skips the notification at the
        // end.
        if (!seg || !seg->Module(oldId) || newId < kFirstModuleId || newId > kLastModuleId)
            return;
        // Moving the pointer empties the old slot; the record itself is not copied. Its own
        // segment and id fields must then be rewritten to agree with the new slot.
        std::unique_ptr<ModuleData> moved = std::move(seg->Slot(oldId));
        // Segment 0 is just a way to address the own segment; the record stores the real id.
        moved->segment = static_cast<std::uint32_t>(segment == 0 ? model.OwnSegment() : segment);
        moved->moduleId = static_cast<std::uint32_t>(newId);
        moved->flags |= ModuleFlag::kStateChanged;
        // The assignment destroys a record that already stood at the new id.
        seg->Slot(newId) = std::move(moved);
        seg->flags |= SegmentFlag::kChanged;
        model.FlagsUnlocked() |= ModelFlag::kChanged;
    }
    // Called after the block has released the mutex, so the user interface is not entered with the
    // model locked.
    NotifyModuleRemoved(segment, oldId);
}

}  // namespace

void NotifyModuleRemoved(int segment, int module)
{
    Ui().RemoveTreeItem(segment, module);
}

void SendProgModeTelegram(int segment, int module, const ModuleSerial& serial, const ModulePasswordBytes& password,
                          int reason, bool deferred)
{
    const Telegram t = ProgModeTelegram(segment, module, serial, password);
    if (deferred) {
        GlobalRequestQueue().AddDeferred(t, MatchMode::kNone, 0, RequestFlag::kNoEcho | RequestFlag::kNoAnswer);
        return;
    }
    // The low four bits of reason become the top four bits of the request flags: reason 1 gives
    // 0x1000. The deferred branch above does not use reason.
    GlobalRequestQueue().Append(t, MatchMode::kAck, 0, static_cast<std::uint16_t>((reason & 0xF) << 12), 0);
}

void SendEnterProgMode(int segment, int module, int pendingAction, bool deferred)
{
    AllModuleData& model = LiveModel();
    ModulePassword password{};
    // Hands over the pending action and fills in the password. Any result other than SendPassword
    // means that no telegram is to be sent from here.
    if (BeginProgModeLogin(model, segment, module, pendingAction, password) != ProgModeLogin::SendPassword)
        return;
    if (GetItemStatus(model, segment, module, Item::kIdentity, ItemStatus::kKnown) == 0)
        return;   // the read that brings the identity logs the module in later
    SendProgModeTelegram(segment, module, IdentitySerial(GetModuleIdentity(model, segment, module)), password, 0, deferred);
}

void SendLeaveProgMode(int segment, int module, bool withSerial)
{
    // The login flag falls when the telegram is queued, not when it is answered. The result also
    // tells whether the module has a record, which the form with serial requires; the form without
    // serial goes out even for an unknown module.
    const bool exists = WithModule(segment, module, [](ModuleData& m) { m.flags &= ~ModuleFlag::kLoggedIn; });
    Telegram t;
    if (withSerial) {
        if (!exists)
            return;
        FillLeaveProgModeTelegram(t, segment, module, IdentitySerial(GetModuleIdentity(LiveModel(), segment, module)));
    } else {
        t = LeaveWithoutSerial(segment, module);
    }
    GlobalRequestQueue().Append(t, MatchMode::kAck, 0, RequestFlag::kEndsLogin, 0);
}

// Queues one keyed sequence, waits for it and only then changes the model. The first telegram
// still addresses the old id; the later ones address the new id, because the module listens there
// once it has taken it.
void SendChangeId(int segment, int oldId, int identitySource, int newId, int mode)
{
    AllModuleData& model = LiveModel();
    std::optional<ModuleIdentity> identity;
    bool fromComponent = false;
    if (identitySource >= 1000) {
        // Numbers from 1000 on pick an unprogrammed component: 1003 is component 3 of the segment.
        UnprogComponent component;
        if (!GetUnprogComponent(model, segment, identitySource - 1000, component))
            return;
        identity.emplace();
        identity->Decode(component.Answer());   // the serial is taken even from an odd answer
        fromComponent = true;
    } else {
        identity = GetModuleIdentity(model, segment, identitySource == 0 ? oldId : identitySource);
        if (!identity)
            return;
    }
    const ModuleSerial serial = identity->serial;
    RequestQueue& queue = GlobalRequestQueue();
    const std::uint16_t key = queue.NextRequestKey();

    // The match value is the new id, since the acknowledgement is expected from the module under
    // that id.
    queue.Append(SetIdTelegram(segment, oldId, serial, newId), MatchMode::kAckFromValue, Byte(newId), 0, key);
    if (identity->SupportsIPort()) {
        queue.Append(ShortCommand(segment, newId, kHeaderAnswerWanted, 0x6E, 0xF8, 0xF5), MatchMode::kAck, 0, 0, key);
        // The telegram goes to the new id, but the flag is cleared under the old one: the record
        // has not moved yet.
        WithModule(segment, oldId, [](ModuleData& m) { m.flags &= ~ModuleFlag::kIPortListReceived; });
    }
    SetChangeStamp(model, segment, oldId, false);

    // The change stamps travel with the module to its new id.
    std::array<std::array<std::uint8_t, 12>, 2> stamps{};
    // If the old id has no record, the copy below does not run and both stamps go out as FF bytes.
    for (auto& s : stamps)
        s.fill(0xFF);
    WithModule(segment, oldId, [&](ModuleData& m) {
        // Bytes 2 to 13 of the item are the stamp; they later fill bytes 8 to 19 of the telegram.
        // Byte 7 tells the two apart: 6 for the last stamp, 7 for the previous one.
        std::copy_n(m.items[Item::kStampLast].data.begin() + 2, 12, stamps[0].begin());
        std::copy_n(m.items[Item::kStampPrevious].data.begin() + 2, 12, stamps[1].begin());
    });
    for (int i = 0; i < 2; ++i) {
        Telegram t = CommandFrame(OwnSender(), segment, newId, kLengthBits20 | kHeaderAnswerWanted, {0x7E, 0xFC, Byte(6 + i)});
        PutBytes(t, 8, stamps[static_cast<std::size_t>(i)]);
        Finalise(t);
        // The closing mark must sit on the final telegram of the sequence. Mode 1 sends no leave
        // telegram, so there the second stamp closes it; in the other modes the leave telegram
        // below does.
        queue.Append(t, MatchMode::kAck, 0, 0, i == 1 && mode == 1 ? Last(key) : key);
    }
    if (mode != 1) {
        Telegram t;
        FillLeaveProgModeTelegram(t, segment, newId, serial);
        queue.Append(t, MatchMode::kAck, 0, RequestFlag::kEndsLogin, Last(key));
    }
    queue.WaitForKey(key);
    if (fromComponent)
        return;

    // Marks a record already standing at the new id; without one nothing happens.
    WithModule(segment, newId, [](ModuleData& m) { m.flags |= ModuleFlag::kPresent; });
    // With equal ids the record would land in its own slot again, yet its tree item would be
    // removed, so the move is skipped.
    if (mode == 1 && newId != oldId)
        MoveModuleRecord(segment, oldId, newId);
    else if (mode == 2)
        model.DeleteModule(segment, oldId);
}

void SendNewId(int segment, int currentId, int newId, std::span<const std::uint8_t, 14> answer,
               const ModulePasswordBytes& password)
{
    ModuleSerial serial{};
    std::copy_n(answer.begin() + 1, serial.size(), serial.begin());
    RequestQueue& queue = GlobalRequestQueue();
    const std::uint16_t key = queue.NextRequestKey();
    // A component without id is addressed as 255. Its telegrams are held for a time after the echo
    // instead of waiting for an acknowledgement; the value counts tenths of a second, so 5 is 0.5
    // s.
    const bool withoutId = currentId == 255;
    if (withoutId) {
        Telegram t;
        FillProgModeTelegram(t, segment, 255, OwnBusId(), serial);
        queue.Append(t, MatchMode::kHoldAfterEcho, 5, 0, key);
        // The login is repeated unchanged, which is why this entry must allow a duplicate.
        queue.Append(t, MatchMode::kNone, 0, RequestFlag::kAllowDuplicate, key);
    } else {
        queue.Append(ProgModeTelegram(segment, currentId, serial, password), MatchMode::kAck, 0, 0, key);
    }
    queue.Append(SetIdTelegram(segment, currentId, serial, newId),
                 withoutId ? MatchMode::kHoldAfterEcho : MatchMode::kAckFromValue,
                 withoutId ? 5 : Byte(newId), 0, key);
    ModuleIdentity identity;
    identity.Decode(answer);
    if (identity.SupportsIPort()) {
        queue.Append(ShortCommand(segment, newId, kHeaderAnswerWanted, 0x6E, 0xF8, 0xF5), MatchMode::kAck, 0, 0, key);
        WithModule(segment, currentId, [](ModuleData& m) { m.flags &= ~ModuleFlag::kIPortListReceived; });
    }
    Telegram leave;
    FillLeaveProgModeTelegram(leave, segment, newId, serial);
    queue.Append(leave, MatchMode::kAck, 0, 0, Last(key));
    queue.WaitForKey(key);
    // Runs after the wait, when the leave telegram has been dealt with; until then the record
    // keeps its login flag.
    WithModule(segment, newId, [](ModuleData& m) {
        m.flags &= ~ModuleFlag::kLoggedIn;
        m.flags |= ModuleFlag::kPresent;
    });
}

void SendDeleteModuleTelegrams(int segment, int module, bool noFollowUp, bool wait)
{
    RequestQueue& queue = GlobalRequestQueue();
    // Without waiting the key is 0: the telegrams then belong to no sequence, and Last leaves the
    // 0 alone.
    const std::uint16_t key = wait ? queue.NextRequestKey() : 0;
    FILE_LOG->info("Deleting Module {:d} {:d} {:d}", segment, module, wait ? 1 : 0);
    const Telegram t = DeleteTelegram(segment, module, IdentitySerial(GetModuleIdentity(LiveModel(), segment, module)));
    const std::uint16_t flags = noFollowUp ? RequestFlag::kNoEcho : 0;
    // The module may miss the first ones while it is busy: the same command goes out three
    // times, the session holding 0.1 s, 0.1 s and 3 s after the echoes.
    queue.Append(t, MatchMode::kHoldAfterEcho, 1, flags, key);
    queue.Append(t, MatchMode::kHoldAfterEcho, 1, flags | RequestFlag::kAllowDuplicate, key);
    // Closes the sequence only when no follow-up comes; otherwise the telegram below carries the
    // closing mark.
    queue.Append(t, MatchMode::kHoldAfterEcho, 30, flags | RequestFlag::kAllowDuplicate, noFollowUp ? Last(key) : key);
    // The follow-up addresses 255, because a module that has been erased no longer has its id.
    if (!noFollowUp)
        queue.Append(ShortCommand(segment, 255, 0, 0x78, 0xFE, 0x00), MatchMode::kDataByte6Sub, 0, 0, Last(key));
    if (wait)
        queue.WaitForKey(key);
}

void SendRebootModule(int segment, int module)
{
    RequestQueue& queue = GlobalRequestQueue();
    const std::uint16_t key = queue.NextRequestKey();
    // The value 20 holds the queue for 2 s after the echo, giving the module time to restart
    // before the next telegram.
    queue.Append(ShortCommand(segment, module, 0, 0x79, 0xAA, 0x55), MatchMode::kHoldAfterEcho, 20, 0, key);
    if (IdentitySupportsIPort(GetModuleIdentity(LiveModel(), segment, module))) {
        queue.Append(ShortCommand(segment, module, kHeaderAnswerWanted, 0x6E, 0xF8, 0xF5), MatchMode::kAck, 0, 0, key);
        // A six-byte telegram with command 0 that serves as a pause: its value 60 holds the queue
        // for 6 s between the IPort command and the request for the list.
        Telegram pause = CommandFrame(OwnSender(), segment, module, kLengthBits6 | kHeaderAnswerWanted, {0x00});
        Finalise(pause);
        queue.Append(pause, MatchMode::kHoldAfterEcho, 60, 0, key);
        queue.Append(ShortCommand(segment, module, 0, 0x6E, 0xF8, 0x00), MatchMode::kDataByte6Sub, 0, 0, key);
    }
    // Set before the request is queued, so that a quick answer already finds the item awaited.
    SetItemStatusBits(LiveModel(), segment, module, Item::kStatus, ItemStatus::kAwaited);
    queue.Append(ShortCommand(segment, module, 0, 0x6E, 0xFF, 0x00), MatchMode::kDataByte6Sub, 0, 0, Last(key));
    queue.WaitForKey(key);
    // The restart ends programming mode, so the record must not go on showing a login.
    WithModule(segment, module, [](ModuleData& m) { m.flags &= ~ModuleFlag::kLoggedIn; });
}

void SendClearModule(int segment, int module)
{
    AllModuleData& model = LiveModel();
    ModulePassword password{};
    // The password is fetched before anything is erased, because it has to be written back
    // afterwards. If it cannot be had, the module is left untouched.
    if (!GetModulePassword(model, segment, module, password, ModuleData::PasswordKind::Current))
        return;
    const ModuleSerial serial = IdentitySerial(GetModuleIdentity(model, segment, module));
    RequestQueue& queue = GlobalRequestQueue();
    const std::uint16_t key = queue.NextRequestKey();
    const Telegram erase = DeleteTelegram(segment, module, serial);
    queue.Append(erase, MatchMode::kHoldAfterEcho, 1, 0, key);
    queue.Append(erase, MatchMode::kHoldAfterEcho, 1, RequestFlag::kAllowDuplicate, key);
    queue.Append(erase, MatchMode::kHoldAfterEcho, 30, RequestFlag::kAllowDuplicate, key);
    // The erased module has no id: it is addressed as 255 by its serial and given its id back.
    Telegram login;
    FillProgModeTelegram(login, segment, 255, OwnBusId(), serial);
    queue.Append(login, MatchMode::kAck, 0, 0, key);
    queue.Append(SetIdTelegram(segment, 255, serial, module), MatchMode::kHoldAfterEcho, 5, 0, key);
    // Erasing also removed the password. The final argument 1 sets it again, now under the
    // restored id; a module without password skips this step.
    if (password[0] != 0xFF) {
        Telegram t;
        FillProgModePasswordTelegram(t, segment, module, OwnBusId(), serial, password, 1);
        queue.Append(t, MatchMode::kAck, 0, 0, key);
    }
    Telegram leave;
    FillLeaveProgModeTelegram(leave, segment, module, serial);
    queue.Append(leave, MatchMode::kAck, 0, 0, Last(key));
    WithModule(segment, module, [](ModuleData& m) { m.flags &= ~ModuleFlag::kLoggedIn; });
    queue.WaitForKey(key);
}

void SendChangePassword(int segment, int module)
{
    AllModuleData& model = LiveModel();
    ModulePassword next{};
    if (!GetModulePassword(model, segment, module, next, ModuleData::PasswordKind::New))
        return;
    RequestQueue& queue = GlobalRequestQueue();
    const std::uint16_t key = queue.NextRequestKey();
    Telegram t;
    // Takes the New password from the model and, with the final argument 1, sets it in the module
    // instead of logging in with it.
    FillProgModePasswordTelegram(t, segment, module, OwnBusId(), IdentitySerial(GetModuleIdentity(model, segment, module)),
                                 next, 1);
    queue.Append(t, MatchMode::kAck, 0, 0, key);
    queue.Append(LeaveWithoutSerial(segment, module), MatchMode::kAck, 0, 0, Last(key));
    queue.WaitForKey(key);
    // The model's current password changes only after the wait, so logins built in the meantime
    // still use the old one.
    SetModulePassword(model, segment, module, next, ModuleData::PasswordKind::Current);
    WithModule(segment, module, [](ModuleData& m) { m.flags |= ModuleFlag::kNewData; });
    Ui().RefreshModuleViews(segment, module);
}

void SendRequestIPortList(int segment, int module)
{
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(LiveModel(), segment, module);
    if (!identity)
        return;
    RequestQueue& queue = GlobalRequestQueue();
    // Modules with IPort support get a sequence of a single telegram, which is therefore also its
    // last, and the caller blocks until it is done. For the others the request is queued without a
    // key and the method returns at once.
    if (identity->SupportsIPort()) {
        const std::uint16_t key = queue.NextRequestKey();
        queue.Append(ShortCommand(segment, module, 0, 0x6E, 0xF8, 0x00), MatchMode::kDataByte6Sub, 0, 0, Last(key));
        queue.WaitForKey(key);
        return;
    }
    SetItemStatusBits(LiveModel(), segment, module, kPortItem, ItemStatus::kAwaited);
    queue.Append(ShortCommand(segment, module, 0, 0x78, 0xF9, 0x00), MatchMode::kDataByte6Sub, 0,
                 RequestFlag::kNeedsProgMode, 0);
}

void SendStatusControlEnd(int segment, int module, int flagByte)
{
    // The multiplication turns flagByte into a flag: 0 leaves just the silent timeout, 1 adds
    // completion on timeout. Larger values would reach into other flag bits, so callers pass 0 or
    // 1.
    const auto flags = static_cast<std::uint16_t>(flagByte * RequestFlag::kCompleteOnTimeout + RequestFlag::kSilentTimeout);
    GlobalRequestQueue().Append(ShortCommand(segment, module, kHeaderAnswerWanted, 0x6E, 0xF8, 0x00), MatchMode::kDataByte6Sub, 0,
                   flags, 0);
}

void SendDiagnosticRequest(int segment, int module, int selector)
{
    // Selector -1 passes both tests and queues two requests; a value other than -1, 0 or 1 queues
    // none.
    if (selector == -1 || selector == 0)
        GlobalRequestQueue().Append(ShortCommand(segment, module, kHeaderAnswerWanted, 0x6E, 0xFF, 0x00),
                       MatchMode::kDataByte6Reply, 0, 0, 0);
    if (selector == -1 || selector == 1)
        GlobalRequestQueue().Append(ShortCommand(segment, module, kHeaderAnswerWanted, 0x6E, 0xFC, 0x00),
                       MatchMode::kDataByte6Sub, 0, 0, 0);
}

void SendTestKey(int segment, int module, int table, int key, int action)
{
    // The action is used as an index into the three commands of each entry.
    if (action < 0 || action > 2)
        return;
    KeyCommandList list{};
    int count = 0;
    // The list is copied under the mutex and sent after its release. A missing module leaves the
    // count at 0, so nothing is sent.
    WithModule(segment, module, [&](ModuleData& m) { count = m.GetKeyCommands(table, key, list); });
    count = std::clamp(count, 0, static_cast<int>(list.size()));
    // The first entry with valid 0 ends the list, even if the count is higher.
    for (int i = 0; i < count && list[static_cast<std::size_t>(i)].valid != 0; ++i) {
        const KeyEntry& entry = list[static_cast<std::size_t>(i)];
        const KeyCommand& command = entry.commands[static_cast<std::size_t>(action)];
        // Code 0xFF means that this entry has no command for the action; the entries after it are
        // still sent.
        if (command.code == 0xFF)
            continue;
        // A 0 stands for the key's own segment or module. For a key of module 12 in segment 3,
        // target 0/0 becomes 3/12 and 0/20 becomes 3/20, while 5/20 stays as it is.
        const int targetSegment = entry.targetSegment == 0 ? segment : entry.targetSegment;
        const int target = entry.target == 0 ? module : entry.target;
        const std::uint8_t header = kHeaderAnswerWanted | (entry.groupFlag ? kHeaderGroupTarget : 0);
        GlobalRequestQueue().Append(ShortCommand(targetSegment, target, header, command.code, command.param1, command.param2),
                       MatchMode::kAck, 0, 0, 0);
    }
}
