// readbuilders.cpp — item requests, light scenes, keys, and the two passes of a module read.
#include "buscommunication/readbuilders.h"

#include <optional>
#include <vector>

#include "buscommunication/commandgenerator.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/scanrequests.h"
#include "buscommunication/sendrequestthread.h"
#include "common/byteorder.h"
#include "common/mailboxes.h"
#include "common/ownsender.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "protocol/commandcodes.h"
#include "protocol/commandframe.h"
#include "protocol/sendrequestkind.h"
#include "telegramtexts/moduleidentity.h"

namespace {

// Turns item numbers into read telegrams for the global request queue and drives the two passes
// that read a whole module. RequestItem looks the item up in ItemTable, picks the telegram and the
// way its answer is recognised, and marks the item as requested in the live model.
// SendRequestAllData runs pass 0, which ends with a login to programming mode, and pass 1, which
// queues the item requests and ends by posting ReadComplete. Chains whose next step depends on
// earlier answers move on through ContinueReadCascades. The item status bits and module flags in
// the live model are the shared state that decides what is asked next.
constexpr std::uint16_t kProg = RequestFlag::kNeedsProgMode;

// 8-byte read request with the acknowledgement bit, queued behind the waiting ones.
void AppendRead(int segment, int module, std::uint8_t command, int byte6, int byte7, int matchMode,
                std::uint16_t matchValue, std::uint16_t flags)
{
    GlobalRequestQueue().Append(FinalisedFrame8(OwnSender(), segment, module, kHeaderAnswerWanted, command, Byte(byte6), Byte(byte7)),
                                matchMode, matchValue, flags, 0);
}

void MarkAwaited(int segment, int module, int item)
{
    MarkItemRequested(LiveModel(), segment, module, item);
}

// The callers use the result as the status bits selected by `mask`: non-zero means at least one of
// them is set, and an exact comparison also shows which ones are clear.
std::uint16_t ItemStatusOf(int segment, int module, int item, std::uint16_t mask)
{
    return GetItemStatus(LiveModel(), segment, module, item, mask);
}

bool IsToRequest(int segment, int module, int item)
{
    return ItemStatusOf(segment, module, item, ItemStatus::kToRequest) != 0;
}

// The first item of first..last still to request, asked for by its text block.
void RequestFirstText(int segment, int module, int first, int last)
{
    int block = 0;
    // `block` is used only when NextItemRequest reports a hit, so a range with nothing left to
    // request sends nothing, and a call sends one text request at most.
    if (NextItemRequest(LiveModel(), segment, module, first, last, block))
        SendModuleTextRequest(segment, module, block);
}

void RequestFirstOemText(int segment, int module)
{
    // The bits are compared as a group: an item qualifies only when kToRequest is set and
    // received, not needed and not present are all clear. Testing kToRequest alone would also pick
    // an item that carries one of the other marks.
    constexpr std::uint16_t kOpenMask =
        ItemStatus::kReceived | ItemStatus::kNotNeeded | ItemStatus::kNotPresent | ItemStatus::kToRequest;
    for (int item = 312; item <= 315; ++item) {
        if (ItemStatusOf(segment, module, item, kOpenMask) != ItemStatus::kToRequest)
            continue;
        // The four items map to parameters 1 to 4, for example item 313 gives n = 2. RequestItem
        // does the reverse with p1 + 311, so the two offsets must stay equal.
        const int n = item - 311;
        MarkAwaited(segment, module, item);
        AppendRead(segment, module, Command::kText, 0xF1, n, MatchMode::kDataByte6Sub |
                   MatchMode::kDataByte7Same, 0, 0);
        // Stops after one request. If 312 is received and 313 and 314 are both open, only 313 is
        // asked for by this call.
        return;
    }
}

// An identity request to the module that waits in its segment's table or deferred list.
bool IdentityRequestWaits(int segment, int module)
{
    return GlobalRequestQueue().IsPending(segment, module, false, Command::kParameter, ParameterCode::kIdentity, -1);
}

// Every argument is narrowed to one byte for the mailbox entry, so values must fit in 0..255.
void PostRequest(SendRequestKind kind, int segment, int module, int p1, int p2)
{
    SendRequestMailbox.Push({kind, Byte(segment), Byte(module), Byte(p1), Byte(p2)});
}

// Counts a module's unanswered identity request: the first miss marks it, a module that had
// answered loses its presence at the next, and after that it is taken out of the project.
void CountIdentityMiss(int segment, int module)
{
    AllModuleData& model = LiveModel();
    bool remove = false;
    {
        auto lock = model.Lock();
        ModuleData* record = model.GetModuleUnlocked(segment, module);
        // The record may be absent, and then there is nothing to count.
        if (!record)
            return;
        // A present module needs three counts to go: the first sets the mark, the second clears
        // kPresent, the third removes it. A module that is not present is removed at the second.
        if (!(record->flags & ModuleFlag::kMissedIdentityRequest))
            record->flags |= ModuleFlag::kMissedIdentityRequest;
        else if (record->flags & ModuleFlag::kPresent)
            record->flags &= ~ModuleFlag::kPresent;
        else
            remove = true;
    }
    // The decision is taken under the lock, but the removal and its notification run after the
    // lock's scope has closed.
    if (remove) {
        model.DeleteModule(segment, module);
        NotifyModuleRemoved(segment, module);
    }
}

// Until the identity is known, nothing but the identity request goes out, because the firmware
// date and the I-Port support used further down come from it.
void RequestAllDataFirstPass(int segment, int module, const ModuleIdentity& identity)
{
    AllModuleData& model = LiveModel();
    if (ItemStatusOf(segment, module, Item::kIdentity, ItemStatus::kKnown) == 0) {
        // An identity answer still to be worked off is no miss: counting it would take the
        // module's presence, and its segment's read would end without it.
        if (!IdentityRequestWaits(segment, module) && !AnswersWaitFrom(segment, module)) {
            // The miss is counted as this request goes out, not when it times out. The very first
            // request therefore already sets the mark, which is why the mark alone costs the
            // module nothing.
            SendIdentityRequestWithAnswer(segment, module);
            CountIdentityMiss(segment, module);
        }
        // Pass 0 repeats until the identity is known or the module is gone; the pause keeps
        // the thread from spinning while the identity request waits for its answer.
        PostRequestAfterPause({SendRequestKind::RequestAllData, Byte(segment), Byte(module), 0, 0});
        // No text, stamp or login request is made in this round; the reposted pass starts again
        // from the top.
        return;
    }
    RequestFirstText(segment, module, Item::kNameFirst, Item::kNameFirst + 1);
    RequestFirstText(segment, module, Item::kCommentFirst, Item::kCommentFirst + 2);
    const std::int32_t firmware = identity.GetFirmwareDate();
    RequestItem(segment, module, Item::kStampLast, firmware);
    RequestItem(segment, module, Item::kStampPrevious, firmware);
    if (identity.SupportsIPort() && GetModuleFlags(model, segment, module, ModuleFlag::kIPortListReceived) == 0)
        SendStatusControlEnd(segment, module, 1);
    // The login comes after the other requests of this pass. Its pending action 1 is what starts
    // pass 1, so without it the read would stop here.
    SendEnterProgMode(segment, module, 1, false);
}

// Key masks go before keys: a key is requested only when neither mask had to be asked for in this
// call.
void RequestKeysAndMasks(int segment, int module, std::int32_t firmware)
{
    bool sent = RequestItem(segment, module, Item::kKeyMaskFirst, firmware);
    // RequestItem stands left of the `||` so that it runs even when the first mask was sent; with
    // the operands swapped the second mask would be skipped.
    if (firmware >= kFirstWithKeyMask)
        sent = RequestItem(segment, module, Item::kKeyMaskSecond, firmware) || sent;
    int table = 0;
    int key = 0;
    if (!sent && NextKeyRequest(LiveModel(), segment, module, table, key, false))
        SendKey(segment, module, table, key);
}

void RequestLightScenes(int segment, int module, std::int32_t firmware)
{
    // While the scene mask is still to request, it is asked for alone and no scene follows in this
    // call.
    if (RequestItem(segment, module, Item::kSceneMask, firmware))
        return;
    // One scene is enough: the light-scene cascade asks for the others as the answers come.
    for (int item = Item::kLightSceneFirst; item <= Item::kLightSceneLast; ++item)
        if (RequestItem(segment, module, item, firmware))
            return;
}

void RequestAllDataSecondPass(int segment, int module, const ModuleIdentity& identity)
{
    AllModuleData& model = LiveModel();
    const std::int32_t f = identity.GetFirmwareDate();
    // Asks again only if the I-Port list has not arrived since the first pass.
    if (identity.SupportsIPort() && GetModuleFlags(model, segment, module, ModuleFlag::kIPortListReceived) == 0)
        SendStatusControlEnd(segment, module, 0);
    RequestFirstOemText(segment, module);
    RequestFirstText(segment, module, Item::kCommentStoreFirst, Item::kCommentStoreLast);
    RequestItem(segment, module, 417, f);
    RequestItem(segment, module, 418, f);
    const std::uint8_t type = identity.GetEffectiveHardwareType();
    // The hardware type selects the item set: a segment coupler gets items 37 and 38, types 16 and
    // 34 get nothing beyond the requests above, and the other types get the full list.
    if (IsSegmentCouplerType(type)) {
        RequestItem(segment, module, 37, f);
        RequestItem(segment, module, 38, f);
    } else if (type != 16 && type != 34) {
        // RequestItem skips items that are not marked to request, so the list may name items a
        // given module lacks. The requests enter the queue in the order listed.
        for (int item : {1, 2, 49, 50, 51, 52, 5, 3, 31, 23, 24, 25, 26, 27, 28, 29, 30, 219})
            RequestItem(segment, module, item, f);
        RequestKeysAndMasks(segment, module, f);
        RequestItem(segment, module, Item::kTransponderEnable, f);
        RequestLightScenes(segment, module, f);
        for (int item : {6, 7, 8, 9, 10, 11, 12, 4, 53, 13, 14, 15, 16, 32, 33, 34, 35, 36, 54, 39, 55, 56})
            RequestItem(segment, module, item, f);
        if (GetModuleFlags(model, segment, module, ModuleFlag::kItemsLeft))
            ContinueReadCascades(segment, module);
    }
    // The poller that ends the read; TryPush, as this may run on a thread that the mailbox's
    // consumer waits for.
    SendRequestMailbox.TryPush({SendRequestKind::ReadComplete, Byte(segment), Byte(module), 0, 0});
}

}  // namespace

void SendTransponderCodeRequest(int segment, int module, int n)
{
    // Two neighbouring values of n share one item through the integer division: n = 4 and n = 5
    // both mark kTransponderFirst + 2.
    MarkAwaited(segment, module, n / 2 + Item::kTransponderFirst);
    AppendRead(segment, module, Command::kParameter, ParameterCode::kTransponder, n, MatchMode::kDataByte6Sub |
               MatchMode::kDataByte7Same, 0, kProg);
}

void SendKey(int segment, int module, int tableCode, int keyCode)
{
    // Each table takes 16 items, eight for keys 1-8 and eight for 0x81-0x88. Table FF with key 1
    // gives 58 + 0 + 1 = 59; table FE with key 0x83 gives 58 + 16 + 3 + 8 = 85; the last one, F6
    // with 0x88, gives 218.
    const int item = 58 + 16 * (255 - tableCode) + (keyCode & 0x7F) + (keyCode >= 0x80 ? 8 : 0);
    MarkAwaited(segment, module, item);
    // When the identity is not available, the request takes the second branch and expects the
    // table code it asked for.
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(LiveModel(), segment, module);
    // A module with one key table answers with the table code FD instead of the one asked for.
    if (identity && identity->GetBaseKeyTableCount() == 1)
        AppendRead(segment, module, Command::kKeyTable, tableCode, keyCode, MatchMode::kDataByte7Same |
                   MatchMode::kDataByte6Value,
                   253, kProg);
    else
        AppendRead(segment, module, Command::kKeyTable, tableCode, keyCode, MatchMode::kDataByte6Sub |
                   MatchMode::kDataByte7Same, 0,
                   kProg);
}

void SendLightScene(int segment, int module, int table, int scene)
{
    // Each table spans ten item numbers, so table 2, scene 3 is kLightSceneFirst + 23. The mask
    // code has to be tested first, as it is not a table number for this formula.
    const int item = table == LightSceneCode::kSceneMask ? Item::kSceneMask : Item::kLightSceneFirst + 10 * table + scene;
    MarkAwaited(segment, module, item);
    Telegram t = CommandFrame(OwnSender(), segment, module, kLengthBits12 | kHeaderAnswerWanted,
                              {0x10, Byte(table), Byte(scene), 0xFF, 0xFF, 0xFF, 0xFF});
    // Must follow the filling of the data bytes, since it sets the checksum that covers them.
    FinaliseTelegram(t);
    const int matchMode = table == LightSceneCode::kSceneMask ? MatchMode::kDataByte6Sub : 0x208;
    GlobalRequestQueue().Append(t, matchMode, 0, kProg, 0);
}

// The targets are collected under the model lock and the logins are sent after it is released, so
// the mutex is not held across queue calls.
void SendStartLightScene(int segment, int module)
{
    AllModuleData& model = LiveModel();
    std::vector<std::pair<int, int>> targets;
    {
        auto lock = model.Lock();
        std::vector<int> segments;
        if (segment == -1) {
            for (int s = kFirstSegmentId; s <= kLastSegmentId; ++s)
                if (const SegmentData* seg = model.GetSegmentUnlocked(s); seg && (seg->flags & SegmentFlag::kAnswered))
                    segments.push_back(s);
        } else {
            // A segment given by number is taken as it is, without the kAnswered test.
            segments.push_back(segment);
        }
        for (int s : segments) {
            // A single named module is logged in without a look at its kPresent flag. With segment
            // -1 the module argument has no effect: every present module of the answering segments
            // is taken.
            if (module != -1 && segment != -1) {
                targets.emplace_back(s, module);
                continue;
            }
            for (int id = kFirstModuleId; id <= kLastModuleId; ++id)
                if (const ModuleData* m = model.GetModuleUnlocked(s, id); m && (m->flags & ModuleFlag::kPresent))
                    targets.emplace_back(s, id);
        }
    }
    // Pending action 1 brings the second read pass once the module took its login.
    for (const auto& [s, m] : targets)
        SendEnterProgMode(s, m, 1, false);
}

void SendSegmentLastUpdate(int segment)
{
    AllModuleData& model = LiveModel();
    std::vector<int> ids;
    {
        auto lock = model.Lock();
        for (int id = kFirstModuleId; id <= kLastModuleId; ++id) {
            ModuleData* m = model.GetModuleUnlocked(segment, id);
            if (m && (m->flags & ModuleFlag::kMarkedForRead) && !(m->flags & ModuleFlag::kReadRunning)) {
                // Test and set happen under one lock, so two calls running at the same time cannot
                // both pick the same module.
                m->flags |= ModuleFlag::kReadRunning;
                ids.push_back(id);
            }
        }
    }
    for (int id : ids)
        SendModuleTextRequest(segment, id, 6);
    // The segment counts as being read only when at least one module was asked.
    if (!ids.empty())
        SetSegmentFlags(model, segment, SegmentFlag::kBeingRead);
}

bool RequestItem(int segment, int module, int item, std::int32_t firmware)
{
    // The range test comes first because `item` indexes ItemTable below and is handed to the
    // status look-up.
    if (item < 0 || item >= kItemCount || !IsToRequest(segment, module, item))
        return false;
    const ItemCode& code = ItemTable[static_cast<std::size_t>(item)];
    const int sub = code.subCommand;
    const int p1 = code.param1;
    const int f = firmware;
    switch (code.command) {
    case 0x10:
        SendLightScene(segment, module, sub, p1);
        break;
    case 0x6E:
        // These requests carry no flags, so unlike most item reads they do not need programming
        // mode.
        if (sub == 0xFF)
            AppendRead(segment, module, 0x6E, 0xFF, 0, MatchMode::kDataByte6Reply, 0, 0);
        else if (sub == 0xFC)
            AppendRead(segment, module, 0x6E, 0xFC, 0, MatchMode::kDataByte6Sub, 0, 0);
        break;
    case Command::kParameter:
        switch (sub) {
        case 0xFF:
            SendIdentityRequestWithAnswer(segment, module);
            break;
        case 0xFC:
            MarkAwaited(segment, module, item);
            AppendRead(segment, module, Command::kParameter, sub, 0, MatchMode::kDataByte6Sub, 0, kProg);
            break;
        // These sub-codes take no parameter, so the answer is recognised by byte 6 alone: a
        // request with FA expects 7A, the same value without its top bit.
        case 0xFA: case 0xF9: case 0xF8: case 0xF7: case 0xEE: case 0xEC: case 0xEB:
            AppendRead(segment, module, Command::kParameter, sub, 0, MatchMode::kDataByte6Sub, 0, kProg);
            break;
        case 0xF6: case 0xF5: case 0xED: case 0xE4:
            // Several items share one sub-code here and differ only in p1, so byte 7 is compared
            // too; otherwise the answer to one could complete the request for another.
            AppendRead(segment, module, Command::kParameter, sub, p1, MatchMode::kDataByte6Sub |
                       MatchMode::kDataByte7Same, 0, kProg);
            break;
        case 0xF0: {
            // Older firmware knows one threshold register only and is asked without a number.
            const int q = p1 == 1 && f < kFirstWithExtendedRegulators ? 0 : p1;
            // Built directly because this request goes out without the header's acknowledgement
            // bit that AppendRead sets. With q = 0 no number was asked for, so byte 7 is left out
            // of the match.
            GlobalRequestQueue().Append(FinalisedFrame8(OwnSender(), segment, module, 0, Command::kParameter, 0xF0, Byte(q)),
                                        q == 0 ? MatchMode::kDataByte6Sub : MatchMode::kDataByte6Sub | MatchMode::kDataByte7Same,
                                        0, kProg, 0);
            break;
        }
        case 0xEA:
            AppendRead(segment, module, Command::kParameter, sub, 0, MatchMode::kCommandOnly, 0, kProg);
            break;
        case 0xE9:
            if (p1 == 0xFF)
                AppendRead(segment, module, Command::kParameter, ParameterCode::kTransponder, 0xFF,
                           MatchMode::kDataByte7Above | MatchMode::kDataByte6Sub, 15, kProg);
            else
                SendTransponderCodeRequest(segment, module, p1);
            break;
        case 0xE8:
            // For parameter 0 the answer's byte 7 is matched against a fixed value that depends on
            // the firmware, 65 from kFirstWithIPort on and 49 before; other parameters must come
            // back unchanged.
            if (p1 == 0)
                AppendRead(segment, module, Command::kParameter, 0xE8, 0, MatchMode::kDataByte7Value |
                           MatchMode::kDataByte6Sub,
                           f >= kFirstWithIPort ? 65 : 49, kProg);
            else
                AppendRead(segment, module, Command::kParameter, 0xE8, p1, MatchMode::kDataByte6Sub |
                           MatchMode::kDataByte7Same, 0,
                           kProg);
            break;
        case 0xE7: case 0xE6:
            AppendRead(segment, module, Command::kParameter, sub, 1, MatchMode::kDataByte6Sub, 0, kProg);
            break;
        default:
            // 78 F4 (the T-port mapping has a request kind of its own) and sub-codes without a request.
            break;
        }
        break;
    case Command::kKeyTable:
        // Sub-codes 0 and 1 are matched on byte 6 only from kFirstWithKeyMask on; for older
        // firmware any answer with the same command completes the request.
        if (sub == 0x00 || sub == 0x01)
            AppendRead(segment, module, Command::kKeyTable, sub, 1,
                       f >= kFirstWithKeyMask ? MatchMode::kDataByte6Same : MatchMode::kCommandOnly, 0, kProg);
        else
            SendKey(segment, module, sub, p1);
        break;
    case 0x7B:
        AppendRead(segment, module, 0x7B, 0xFF, 0, MatchMode::kCommandOnly, 0, kProg);
        break;
    case Command::kText:
        if (sub == 0xFF) {
            SendModuleTextRequest(segment, module, p1);
        } else if (sub == 0xF1) {
            MarkAwaited(segment, module, p1 + 311);
            AppendRead(segment, module, Command::kText, 0xF1, p1, MatchMode::kDataByte6Sub |
                       MatchMode::kDataByte7Same, 0, 0);
        }
        break;
    default:
        break;
    }
    // Reached by every branch, also those that marked the item themselves or have no telegram for
    // the code. True therefore says that the item was due, not that a telegram was queued.
    MarkItemRequested(LiveModel(), segment, module, item);
    return true;
}

// One step per call: each chain gets at most one new request, so this has to be called again as
// answers come in.
void ContinueReadCascades(int segment, int module)
{
    AllModuleData& model = LiveModel();
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
    if (!identity)
        return;
    const std::int32_t f = identity->GetFirmwareDate();
    int table = 0;
    int key = 0;
    if (NextKeyRequest(model, segment, module, table, key, false))
        SendKey(segment, module, table, key);
    RequestFirstText(segment, module, Item::kNameFirst, Item::kCommentStoreLast);
    constexpr int kTPortItem = 2;
    // Three cases: not present is skipped, received leads on to the mapping items, and anything
    // else requests the item itself first.
    if (!ItemStatusOf(segment, module, kTPortItem, ItemStatus::kNotPresent)) {
        if (ItemStatusOf(segment, module, kTPortItem, ItemStatus::kReceived)) {
            bool allKnown = true;
            for (int item = Item::kTPortFirst; item <= Item::kTPortLast - 1; ++item)
                allKnown = allKnown && ItemStatusOf(segment, module, item, ItemStatus::kKnown) != 0;
            // The cascade is updated only while a mapping item is unknown, and the mapping request
            // is posted only if that update returns true.
            if (!allKnown && UpdateTPortCascade(model, segment, module))
                PostRequest(SendRequestKind::TPortMapping, segment, module, 0, 0);
        } else {
            RequestItem(segment, module, kTPortItem, f);
        }
    }
    if (!ItemStatusOf(segment, module, Item::kTransponderEnable, ItemStatus::kNotPresent)) {
        if (ItemStatusOf(segment, module, Item::kTransponderEnable, ItemStatus::kReceived)) {
            UpdateTransponderCascade(model, segment, module);
            const int n = NextTransponderRequest(model, segment, module);
            // A negative n means that no transponder code is left to ask for.
            if (n >= 0)
                PostRequest(SendRequestKind::TransponderCode, segment, module, n, 0);
        } else {
            RequestItem(segment, module, Item::kTransponderEnable, f);
        }
    }
}

void SendRequestAllData(int segment, int module, int pass)
{
    AllModuleData& model = LiveModel();
    // Both marks are cleared before the identity look-up, so they go even when the module is no
    // longer in the model.
    ClearSegmentFlags(model, segment, SegmentFlag::kReadPending);
    ClearModuleFlags(model, segment, module, ModuleFlag::kMarkedForRead);
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
    // This also ends the repeating of pass 0 once the module has been deleted.
    if (!identity)
        return;
    // A pass other than 0 or 1 requests nothing; only the marks are cleared.
    if (pass == 0)
        RequestAllDataFirstPass(segment, module, *identity);
    else if (pass == 1)
        RequestAllDataSecondPass(segment, module, *identity);
}
