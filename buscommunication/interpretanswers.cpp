// interpretanswers.cpp — the 12- and 20-byte answers: segments, parameters, keys, texts and identities.
#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "buscommunication/busconnection.h"
#include "buscommunication/interpretsteps.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/scanrequests.h"
#include "buscommunication/sessionbase.h"
#include "buscommunication/unusableanswers.h"
#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/modellivevalues.h"
#include "database/moduleflags.h"
#include "protocol/commandcodes.h"
#include "telegramtexts/moduleidentity.h"

namespace {

// Module flags.
constexpr std::uint32_t kReadStateClears = ModuleFlag::kInStep | ModuleFlag::kReadComplete |
                                           ModuleFlag::kFullReadRequested | ModuleFlag::kReadPassRunning |
                                           ModuleFlag::kDeviceFailed | ModuleFlag::kRequestFailed | ModuleFlag::kDiffers |
                                           ModuleFlag::kFirmwareChecked;

// A module with this effective hardware type is entered as the coupler of its segment.
constexpr int kCouplerType = 34;
constexpr int kDataInvalidCode = 226;

AllModuleData& Model()
{
    return LiveModel();
}

void MarkChanged(const Received& r)
{
    MarkModuleChanged(Model(), r.s, r.m);
}

// NextKeyRequest chooses table and key; when it finds none, the chain of key requests ends.
// Handlers of mask answers pass prepare as true, handlers of key answers as false.
void PostNextKey(const Received& r, bool prepare)
{
    int table = 0;
    int key = 0;
    if (NextKeyRequest(Model(), r.s, r.m, table, key, prepare))
        PostFollowUp(SendRequestKind::Key, r.s, r.m, table, key);
}

// Each transponder answer asks for the next code this way; a negative number means none is left.
void PostNextTransponder(const Received& r)
{
    const int n = NextTransponderRequest(Model(), r.s, r.m);
    if (n >= 0)
        PostFollowUp(SendRequestKind::TransponderCode, r.s, r.m, n, 0);
}

// The items of the parameter answers that name their item by an index: lamps and sums,
// transponder codes.
struct IndexedItems {
    // Both bounds belong to the range.
    int first;
    int last;
};
constexpr IndexedItems kLampItems{Item::kLampFirst, Item::kLampFirst + 4};
constexpr IndexedItems kTransponderItems{Item::kTransponderFirst, Item::kTransponderEnable - 1};

// The item of the kind whose request carries this index; -1 when none does.
int ItemNamed(const IndexedItems& kind, int index)
{
    for (int item = kind.first; item <= kind.last; ++item)
        if (ItemTable[static_cast<std::size_t>(item)].param1 == index)
            return item;
    return -1;
}

// Only a faulty module answers with an index that names no item of its kind. Asking again
// would bring the same answer without end: the answer ends the oldest request of that kind
// on the wire, as the module answers in order, and that request's item stays unread, so the
// module's read fails. The module is reported once a read. False when no such request waited.
bool TakeUnusableAnswer(const Received& r, const IndexedItems& kind)
{
    CountDroppedTelegram();
    const ItemCode& code = ItemTable[static_cast<std::size_t>(kind.first)];
    // The filter accepts only requests whose own index names an item of the kind. The index that
    // comes back can therefore be looked up again below without giving -1.
    const int index = GlobalRequestQueue().EndOldestSentRequest(r.s, r.m, code.command, code.subCommand,
                                                                [&kind](int i) { return ItemNamed(kind, i) >= 0; });
    if (index < 0)
        return false;
    RefuseItemAnswer(Model(), r.s, r.m, ItemNamed(kind, index));
    if (NoteUnusableAnswer(r.s, r.m, UnusableCause::NoItemNamed))
        PostErrorMessageWithText(kWarning, kSessionCategory, kDataInvalidCode, fmt::format("{}M{}", SegmentText(r.s), r.m), 0);
    return true;
}

// Stores a lamp or transponder answer; true when it answered a request of the kind, even one
// whose index names no item.
bool StoreIndexedAnswer(const Received& r, const IndexedItems& kind, int item)
{
    // The index is checked before item is used, because callers compute item from the same byte
    // and a bad index would give a number outside the kind.
    if (ItemNamed(kind, r[7]) < 0)
        return TakeUnusableAnswer(r, kind);
    return StoreItemAnswer(r, item, kind.first, kind.last);
}

// Works out the id of the segment that answered, then enters the segment and the answering module
// in the model.
void InterpretSegmentAnswer(const Received& r)
{
    AllModuleData& model = Model();
    // With FF in byte 6 the answering module's id serves as segment id. Otherwise an answer from
    // segment 0 brings the id in byte 6, and one from another segment keeps its own. Module 12 in
    // segment 0 gives 12 with FF and 5 with 05.
    int c = r.m;
    if (r[6] != 0xFF)
        c = r.s == 0 ? r[6] : r.s;
    // An answer under segment 0 comes from the own segment, so it also tells the model the real id
    // of that segment.
    if (r.s == 0)
        model.SetOwnSegment(c);
    // Id 0 is never created. The module follows only if the segment could be created.
    if (c != 0 && model.CreateSegment(c, r.m)) {
        SetSegmentFlags(model, c, SegmentFlag::kAnswered);
        model.CreateModule(c, r.m);
        SetModuleFlags(model, c, r.m, ModuleFlag::kPresent);
    }
    // As long as the coupler is a placeholder, the module answering for the first segment takes
    // its place.
    if (model.HasPlaceholderCoupler() && c == kFirstSegmentId) {
        model.SetDefaultSegmentCoupler(r.m);
        Ui().RebuildProjectTree();
    }
}

// Byte 6 selects the parameter. The numbers passed on are the item and the first and last item of
// its kind, all alike where the kind has one item.
void InterpretParameter12(const Received& r)
{
    AllModuleData& model = Model();
    switch (r[6]) {
    case 0x66: StoreItemAnswer(r, 54, 54, 54); break;
    case 0x69:
        StoreItemAnswer(r, 48, 48, 48);
        // The cascade must be updated before the next transponder request is chosen, as the choice
        // works on the model.
        UpdateTransponderCascade(model, r.s, r.m);
        PostNextTransponder(r);
        break;
    case 0x6A: StoreItemAnswer(r, 39, 39, 39); break;
    case 0x6C:
        StoreItemAnswer(r, 37, 37, 37);
        // Values 128 to 253 in byte 7 are stored like others and also raise a message.
        if (r[7] >= 0x80 && r[7] <= 0xFD)
            PostErrorMessage(3, 201, 223, 0);
        break;
    case 0x74: StoreItemAnswer(r, 22, 22, 22); break;
    case 0x78: StoreItemAnswer(r, 4, 4, 4); break;
    case 0x7A:
        StoreItemAnswer(r, 2, 2, 2);
        if (UpdateTPortCascade(model, r.s, r.m))
            PostFollowUp(SendRequestKind::TPortMapping, r.s, r.m, 0, 0);
        break;
    case 0x7C:
        StoreItemAnswer(r, 1, 1, 1);
        GetModuleIdentity(model, r.s, r.m);
        break;
    default: break;
    }
}

// Older firmware sends its key masks as 12-byte answers: both mask items get them, padded with 0.
void InterpretKeyMasks12(const Received& r)
{
    // Padding is done on a copy, so the received telegram keeps its 12 bytes; the copy is then
    // handled as a 20-byte answer.
    Telegram padded = r.t;
    std::fill(padded.bytes.begin() + 12, padded.bytes.end(), 0);
    const Received full{padded, 20, r.s, r.m};
    StoreItemAnswer(full, Item::kKeyMaskFirst, Item::kKeyMaskFirst, Item::kKeyMaskSecond);
    StoreItemAnswer(full, Item::kKeyMaskSecond, Item::kKeyMaskFirst, Item::kKeyMaskSecond);
    PostNextKey(r, true);
}

// Handles a module's identity: creates the module if needed, stores the serial, judges whether the
// type is supported and lets the module join a running segment read.
void InterpretIdentityAnswer(const Received& r)
{
    AllModuleData& model = Model();
    // Six zero bytes from byte 7 on mean that no serial was delivered. Nothing is stored and the
    // identity is asked again.
    const bool noSerial = std::all_of(r.t.bytes.begin() + 7, r.t.bytes.begin() + 13, [](std::uint8_t b) { return b == 0; });
    if (noSerial) {
        SendIdentityRequest(r.s, r.m, 0);
    } else if (model.CreateModule(r.s, r.m)) {
        SetModuleFlags(model, r.s, r.m, ModuleFlag::kPresent);
        // Misses count identity requests in a row that went unanswered: this one was answered,
        // so a read that asks again before the answer is worked off takes nothing out.
        ClearModuleFlags(model, r.s, r.m, ModuleFlag::kMissedIdentityRequest);
        if (StoreSerialNumberAnswer(model, r.s, r.m, r.t)) {
            // The decoded mark is dropped first, so the identity below comes from the answer just
            // stored and not from an earlier one.
            ClearModuleFlags(model, r.s, r.m, ModuleFlag::kIdentityDecoded);
            const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, r.s, r.m);
            if (identity && !identity->IsSupportedModule()) {
                PostErrorMessageWithText(3, 201, 216, fmt::format("{}M{}", SegmentText(r.s), r.m), 0);
                // For an unsupported module items 1 to 219 and those from the comment store to the
                // scene mask are marked as not present; items between the two ranges keep their
                // status.
                SetItemStatusBits(model, r.s, r.m, 1, ItemStatus::kNotPresent, 219);
                SetItemStatusBits(model, r.s, r.m, Item::kCommentStoreFirst, ItemStatus::kNotPresent, Item::kSceneMask);
                SetModuleFlags(model, r.s, r.m, ModuleFlag::kIdentityInvalid);
            } else if (identity) {
                if (identity->GetEffectiveHardwareType() == kCouplerType)
                    model.SetSegmentCoupler(r.s, r.m);
                // A module that turns up while its segment is being read joins that read. The
                // flags of an earlier read are cleared, as they would make it look finished or
                // failed.
                if (GetSegmentFlags(model, r.s, SegmentFlag::kBeingRead) &&
                    !GetModuleFlags(model, r.s, r.m, ModuleFlag::kReadRunning)) {
                    MarkForRead(model, r.s, r.m, true);
                    ClearModuleFlags(model, r.s, r.m, kReadStateClears);
                    PostFollowUp(SendRequestKind::SegmentLastUpdate, r.s, 0, 0, 0);
                }
            }
        }
        MarkChanged(r);
    } else {
        // The module could not be created, so the answer leaves no trace, not even in the
        // segment's time.
        return;
    }
    // During a search an answer without a serial renews the segment's time as well.
    if (GetSegmentFlags(model, r.s, SegmentFlag::kSearchRunning))
        GlobalRequestQueue().StampSegmentTime(r.s);
}

// Byte 6 selects the kind of parameter and byte 7 the item within it. Each kind has its own
// formula from byte 7 to the item number; the range passed along bounds the kind.
void InterpretParameter20(const Received& r)
{
    AllModuleData& model = Model();
    const int x = r[7];
    switch (r[6]) {
    // Two index values share an item: 0 and 1 give 55, 2 and 3 give 56.
    case 0x64: StoreItemAnswer(r, 55 + x / 2, 55, 56); break;
    case 0x65: {
        const std::span<const std::uint8_t, 14> fragment(r.t.bytes.data() + 6, 14);
        StoreIPortFragment(model, r.s, r.m, fragment);
        break;
    }
    case 0x67: StoreItemAnswer(r, 53, 53, 53); break;
    case 0x68: {
        // The low four bits decide: 5, 6 and 7 give items 50, 51 and 52, any other value gives 49.
        const int which = x & 0xF;
        StoreItemAnswer(r, which == 5 ? 50 : which == 6 ? 51 : which == 7 ? 52 : 49, 49, 52);
        break;
    }
    case 0x69:
        // Also goes on after an answer that named no item but ended a waiting request; otherwise
        // one bad code would stop the reading of the rest.
        if (StoreIndexedAnswer(r, kTransponderItems, Item::kTransponderFirst + x / 2))
            PostNextTransponder(r);
        break;
    case 0x6B: StoreItemAnswer(r, 38, 38, 38); break;
    // Three index values share an item: 0 gives 32, 3 gives 33 and 9 gives 35. F0 stands apart and
    // gives 36.
    case 0x6D: StoreIndexedAnswer(r, kLampItems, x == 0xF0 ? 36 : 32 + x / 3); break;
    case 0x6E: StoreItemAnswer(r, 31, 31, 31); break;
    case 0x70: {
        const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, r.s, r.m);
        // The item depends on the firmware date, so without an identity the answer cannot be
        // placed and is dropped.
        if (!identity)
            break;
        // From that firmware on, 1 to 8 give items 23 to 30, and 9 to 12 give 27 to 30 again.
        // Older firmware has just item 23.
        const int item = identity->GetFirmwareDate() >= kFirstWithExtendedRegulators ? (x < 9 ? 22 + x : 18 + x) : 23;
        StoreItemAnswer(r, item, 23, 30);
        break;
    }
    case 0x74: StoreItemAnswer(r, 16 + x, Item::kTPortFirst, Item::kTPortLast); break;
    // Below 5 the offset is 12, from 5 on it is 10: 1 gives 13, 4 gives 16, 5 gives 15 and 6 gives
    // 16.
    case 0x75: StoreItemAnswer(r, x + 10 + (x < 5 ? 2 : 0), 13, 16); break;
    case 0x76: {
        // Item 6 stands for every index not listed below.
        int item = 6;
        switch (x) {
        case 0x11: item = 7; break;
        case 0x21: item = 8; break;
        case 0x22: item = 9; break;
        case 0x29: item = 10; break;
        case 0x2D: item = 11; break;
        case 0x2E: item = 12; break;
        default: break;
        }
        StoreItemAnswer(r, item, 6, 12);
        break;
    }
    case 0x78: StoreItemAnswer(r, 4, 4, 4); break;
    case 0x79: StoreItemAnswer(r, 3, 3, 3); break;
    case 0x7F:
    case 0xFD:
        InterpretIdentityAnswer(r);
        break;
    default: break;
    }
}

// Byte 6 tells a key of a single-table module, a key of a numbered table and a key mask apart.
// Each branch stores its answer and then asks for the next key.
void InterpretKeyAnswer(const Received& r)
{
    AllModuleData& model = Model();
    const int b = r[6];
    const int k = r[7];
    // The top bit of byte 7 selects the second half of a table: 03 stays 3, while 83 becomes 3 + 8
    // = 11 and so item 58 + 11 = 69 in the first table.
    const int kk = (k & 0x7F) + (k >= 0x80 ? 8 : 0);
    if (b == 0xFD) {
        // A module with one key table: the other tables do not exist.
        if (StoreItemAnswer(r, 58 + kk, Item::kKeyFirst, Item::kKeyFirst + 15))
            SetItemStatusBits(model, r.s, r.m, 75, ItemStatus::kNotPresent, 106);
        PostNextKey(r, false);
    } else if (b >= 0x76 && b <= 0x7F) {
        // Tables count downwards from 7F: 7F is table 0 and 7E is table 1, where key 3 is item 58
        // + 16 + 3 = 77.
        const int table = 0x7F - b;
        StoreItemAnswer(r, 58 + 16 * table + kk, Item::kKeyFirst + 16 * table, Item::kKeyFirst + 16 * table + 15);
        PostNextKey(r, false);
    } else {
        // Here byte 6 is the number of the mask; the range admits just the two mask items.
        StoreItemAnswer(r, Item::kKeyMaskFirst + b, Item::kKeyMaskFirst, Item::kKeyMaskSecond);
        PostNextKey(r, true);
    }
}

void InterpretLightScene(const Received& r)
{
    AllModuleData& model = Model();
    if (r[6] == 0x10) {
        StoreItemAnswer(r, Item::kSceneMask, Item::kSceneMask, Item::kSceneMask);
        // The mask decides which scenes are there to be read, so the cascade runs before the next
        // scene is chosen below.
        UpdateLightSceneCascade(model, r.s, r.m);
    } else {
        // Ten items per table, taken from the low four bits of both bytes: table 2, scene 3 is the
        // first item plus 23.
        StoreItemAnswer(r, Item::kLightSceneFirst + 10 * (r[6] & 0xF) + (r[7] & 0xF), Item::kLightSceneFirst,
                        Item::kLightSceneLast);
    }
    int table = 0;
    int scene = 0;
    if (NextLightSceneRequest(model, r.s, r.m, table, scene))
        PostFollowUp(SendRequestKind::LightScene, r.s, r.m, table, scene);
}

void InterpretOemText(const Received& r)
{
    const int n = r[7];
    // Blocks 1 to 4 are items 312 to 315. An answer that is not stored ends the chain, as no
    // further block is asked for.
    if (!StoreItemAnswer(r, 311 + n, 312, 315))
        return;
    // An end mark in block 2 makes items 314 and 315 unneeded. Block 4 has nothing behind it, so
    // neither branch does more for it.
    if (r.HasEndMark(8, 19)) {
        // The text ends in this block: the blocks behind it hold nothing.
        if (n < 4)
            SetItemStatusBits(Model(), r.s, r.m, 312 + n, ItemStatus::kNotNeeded, 315);
    } else if (n < 4) {
        PostFollowUp(SendRequestKind::OEM, r.s, r.m, n + 1, 0);
    }
}

// The stamp tells whether a module's stored data is still current. What follows depends on the
// moment: a segment read asks for all data or finishes the module, a broadcast session asks for
// identity and texts, and otherwise the stamp is just checked.
void InterpretChangeStamp(const Received& r)
{
    // Sorted out first, so an unusable answer cannot create a module.
    if (r.unusable) {
        CountDroppedTelegram();
        return;
    }
    AllModuleData& model = Model();
    // A stamp may be the first sign of a module. It is created at once and its identity is
    // requested, while the stamp is still worked off below.
    if (!model.ModuleExists(r.s, r.m)) {
        model.CreateModule(r.s, r.m);
        SendIdentityRequestWithAnswer(r.s, r.m);
    }
    SetModuleFlags(model, r.s, r.m, ModuleFlag::kPresent);
    const std::span<const std::uint8_t, 14> stamp(r.t.bytes.data() + 6, 14);
    if (GetSegmentFlags(model, r.s, SegmentFlag::kBeingRead)) {
        // Once a changed stamp has led to a full request, further stamps are ignored while the
        // flag is set, so the data is not requested twice.
        if (GetModuleFlags(model, r.s, r.m, ModuleFlag::kStampChecked))
            return;
        // Only a positive result counts as changed here; zero and negative results lead to
        // ReadComplete. The broadcast branch below acts on every result other than zero.
        if (CheckChangeStamp(model, r.s, r.m, stamp, true) > 0) {
            ClearItemStatusBits(model, r.s, r.m, Item::kIdentity, ItemStatus::kKnown);
            PostFollowUp(SendRequestKind::RequestAllData, r.s, r.m, 0, 0);
            SetModuleFlags(model, r.s, r.m, ModuleFlag::kStampChecked);
        } else {
            PostFollowUp(SendRequestKind::ReadComplete, r.s, r.m, 1, 0);
        }
    } else if (const std::shared_ptr<SessionBase> session = CurrentSession();
               session && session->GetState() == SessionState::kModuleBroadcast) {
        if (CheckChangeStamp(model, r.s, r.m, stamp, false) != 0) {
            // The known mark goes before the request is sent, so the stored identity no longer
            // counts as current.
            ClearItemStatusBits(model, r.s, r.m, Item::kIdentity, ItemStatus::kKnown);
            SetItemStatusBits(model, r.s, r.m, Item::kStampLast, 0x1000);
            SendIdentityRequestWithAnswer(r.s, r.m);
            // Texts 1 to 5 are items 220 to 224; each loses its known mark and is asked for again.
            for (int n = 1; n <= 5; ++n) {
                ClearItemStatusBits(model, r.s, r.m, 219 + n, ItemStatus::kKnown);
                SendModuleTextRequest(r.s, r.m, n);
            }
        }
    } else {
        CheckChangeStamp(model, r.s, r.m, stamp, true);
    }
    MarkChanged(r);
}

// Stores one block of a module's texts and asks for the next until an end mark or the last block
// is reached. Byte 7 is the number of the block.
void InterpretModuleText(const Received& r)
{
    AllModuleData& model = Model();
    const int n = r[7];
    // Block 6 carries the change stamp, not text.
    if (n == 6) {
        InterpretChangeStamp(r);
        return;
    }
    const int item = 219 + n;
    // During a search blocks are stored without asking for the next one, and the segment's time is
    // renewed.
    if (GetSegmentFlags(model, r.s, SegmentFlag::kSearchRunning)) {
        if (!model.ModuleExists(r.s, r.m)) {
            if (!model.CreateModule(r.s, r.m))
                return;
            // The module is known from a text alone so far. InterpretIdentityAnswer takes the flag
            // away when its identity arrives.
            SetModuleFlags(model, r.s, r.m, ModuleFlag::kMissedIdentityRequest);
        }
        StoreItemAnswer(r, item, Item::kNameFirst, Item::kCommentStoreLast);
        GlobalRequestQueue().StampSegmentTime(r.s);
        MarkChanged(r);
        return;
    }
    // An answer that is not stored ends the chain here, before any follow-up is posted.
    if (!StoreItemAnswer(r, item, Item::kNameFirst, Item::kCommentStoreLast))
        return;
    if (n == 1) {
        // The first text has two blocks, 1 and 2. An end mark within bytes 8 to 17 makes the
        // second, item 221, unneeded.
        if (r.HasEndMark(8, 17))
            SetItemStatusBits(model, r.s, r.m, 221, ItemStatus::kNotNeeded);
        else
            PostFollowUp(SendRequestKind::ModuleText, r.s, r.m, 2, 0);
        MarkChanged(r);
    } else if (n == 2 || n == 5) {
        MarkChanged(r);
    } else if (n == 3 || n == 4) {
        // The second text has three blocks, 3 to 5. An end mark in block 3 makes items 223 and 224
        // unneeded, one in block 4 just 224.
        if (r.HasEndMark(8, 19))
            SetItemStatusBits(model, r.s, r.m, 220 + n, ItemStatus::kNotNeeded, 224);
        else
            PostFollowUp(SendRequestKind::ModuleText, r.s, r.m, n + 1, 0);
        MarkChanged(r);
    } else if (n >= 8) {
        if (r.HasEndMark(8, 19)) {
            SetItemStatusBits(model, r.s, r.m, item, ItemStatus::kNotNeeded, Item::kCommentStoreLast);
        } else if (item < Item::kCommentStoreLast) {
            PostFollowUp(SendRequestKind::ModuleText, r.s, r.m, n + 1, 0);
        }
    }
}

}  // namespace

// Byte 5 selects the handler for a 12-byte answer; an unknown command is ignored without a
// message.
void InterpretAnswer12(const Received& r)
{
    AllModuleData& model = Model();
    switch (r[5]) {
    case 0x20:
        // Six is the number of bytes from byte 6 to the end of a 12-byte telegram; the 20-byte
        // form passes 14.
        HandleType178DeviceAnswer(model, r.s, r.m, r.Data(), 6);
        break;
    case 0x28:
        StoreMeasuredValues(model, r.s, r.m, r.t);
        break;
    // Other values of byte 6 under this command are ignored.
    case 0x6E:
        if (r[6] == 0x7A || r[6] == 0x7D || r[6] == 0x7F || r[6] == 0xFD)
            HandleIPortAnswer(model, r.s, r.m, r.t);
        break;
    case 0x70:
        InterpretSegmentAnswer(r);
        break;
    case 0x78:
        InterpretParameter12(r);
        break;
    case 0x7A:
        InterpretKeyMasks12(r);
        break;
    default:
        break;
    }
}

// The 20-byte counterpart of InterpretAnswer12. Some command bytes occur in both, but they lead to
// different handlers here because the layouts differ.
void InterpretAnswer20(const Received& r)
{
    AllModuleData& model = Model();
    switch (r[5]) {
    case Command::kLightScene:
        InterpretLightScene(r);
        break;
    case Command::kCounter:
        StoreCounterAnswer(model, r.s, r.m, r.t);
        break;
    case Command::kMotorPosition:
        StoreScaleAnswer(model, r.s, r.m, r.t);
        break;
    case 0x20:
        HandleType178DeviceAnswer(model, r.s, r.m, r.Data(), 14);
        break;
    case 0x2B:
        StoreAnalogAnswer(model, r.s, r.m, r.t);
        break;
    case 0x6E:
        if (r[6] == 0x78 || (r[6] >= 0x7A && r[6] <= 0x7F) || r[6] == 0xFD) {
            HandleIPortAnswer(model, r.s, r.m, r.t);
            // Of the accepted blocks, 78 is the one that also marks the module as changed.
            if (r[6] == 0x78)
                MarkChanged(r);
        }
        break;
    case 0x78:
        InterpretParameter20(r);
        break;
    case 0x7A:
        InterpretKeyAnswer(r);
        break;
    case 0x7B:
        StoreItemAnswer(r, Item::kSettingsRecord, Item::kSettingsRecord, Item::kSettingsRecord);
        break;
    case 0x7C:
        ContinueTransfers(model, r.s, r.m, r.Data(), 14);
        break;
    case 0x7E:
        // Byte 6 separates the OEM text (71) from the module texts (7F, 80 or FD); anything else
        // is ignored.
        if (r[6] == 0x71)
            InterpretOemText(r);
        else if (r[6] == 0x7F || r[6] == 0x80 || r[6] == 0xFD)
            InterpretModuleText(r);
        break;
    default:
        break;
    }
}
