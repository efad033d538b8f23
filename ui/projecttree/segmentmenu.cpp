// segmentmenu.cpp — the menu of a segment row and its actions: read, program, search, add, check and delete a whole segment, export its lists.
#include "ui/projecttree/segmentmenu.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>

#include "buscommunication/busconnection.h"
#include "buscommunication/doubleid.h"
#include "buscommunication/requestentry.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/scanrequests.h"
#include "buscommunication/sessionbase.h"
#include "buscommunication/sessionstate.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/ownsender.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/projectfiles/kivprojectexports.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "ui/projecttree/projecttreetexts.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "platform/localtime.h"
#include "protocol/commandcodes.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegramframe.h"
#include "ui/projecttree/componentmenu.h"
#include "ui/projecttree/componentmodules.h"
#include "ui/services/mainwindowdoors.h"
#include "ui/kit/messageboxes.h"
#include "ui/dialogs/moduledialogs.h"
#include "ui/projecttree/projecttree.h"
#include "ui/services/treerebuild.h"

namespace {

// Builds the popup menu of a segment row and carries out what the user picks. ShowSegmentMenu
// takes the state of the segment, the session and the connection once, sets each entry active,
// greyed or hidden from it, and packs the segment number into the entry's data pointer. The
// callbacks unpack that number, and those that go straight to the bus check the connection again
// because it can drop while the menu is open. From there they set the session's state, push
// requests into SendRequestMailbox, or change the model and ask for a tree rebuild. Changing the
// interface id is the exception: it queues telegrams itself and waits for them.
constexpr int kSegmentLabelSize = 16;
constexpr std::uint8_t kInterfaceSetId = 0x02;
// Sent as the first data byte of the check telegram and looked up again by the wait in
// cb_changeInterfaceId; both must use the same value or the wait would not find its request.
constexpr std::uint8_t kIdCheckValue = 0xFF;
constexpr std::uint8_t kInterfaceProgModeReason = 2;
constexpr double kInterfaceIdWaitSeconds = 50.0;
constexpr std::array<int, 2> kInterfaceTypes = {34, 16};
// Travels in the menu's data pointer in place of a segment number; cb_programSegment turns it into
// 255 for the mailbox.
constexpr int kAllSegments = -1;
constexpr std::uint8_t kAddedModuleType = 11;
constexpr std::uint8_t kDeleteSegmentReason = 7;
// The only flags the menu looks at; the segment counts as idle when kAnswered is the one set among
// them.
constexpr std::uint32_t kSegmentMenuFlags =
    SegmentFlag::kAnswered | SegmentFlag::kSearchRunning | SegmentFlag::kBeingRead;

// The pointer is never followed: it holds the number itself, so nothing is allocated or freed, and
// -1 survives the round trip.
int SegmentOf(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)); }

// Only pushes the request, so the caller returns before anything has been sent. The ids are cut to
// one byte each, which is why callers write "all" as 255.
void PostSegmentRequest(SendRequestKind kind, int segment, int module, int param1)
{
    SendRequestMailbox.Push({kind, static_cast<std::uint8_t>(segment),
                             static_cast<std::uint8_t>(module), static_cast<std::uint8_t>(param1), 0});
}

// Decides whether the double id check has anything to work on: an unprogrammed component on the
// segment, or a module for whose id another component answered.
bool SegmentHasSuspects(AllModuleData& model, int segment)
{
    return CountUnprogComponents(model, segment) > 0 ||
           GetModuleIdsLocked(model, segment, ModuleFlag::kOtherComponentAnswered, 0) > 0;
}

// True only for the first button, OK; any other result counts as a refusal.
bool AskSegmentQuestion(int text)
{
    const std::string title = LangText(Text::kAttention);
    return AskQuestion(title.c_str(), LangText(text), LangText(Text::kOK).c_str(),
                       LangText(Text::kCancel).c_str(), nullptr, 1) == 0;
}

// Only the USB interface still answering under the program's own id can take an id of its own,
// and only while nothing on its segment is searched, read or programmed (`idle`).
bool OffersInterfaceId(AllModuleData& model, int segment, bool idle)
{
    // The identity is empty until the interface is known, so has_value() has to stand before the
    // access to hardwareType in the chain below.
    const std::optional<ModuleIdentity> identity = GetInterfaceIdentity();
    return segment == model.OwnSegment() && idle && identity.has_value() &&
           std::find(kInterfaceTypes.begin(), kInterfaceTypes.end(), identity->hardwareType) != kInterfaceTypes.end() &&
           GetInterfaceId() == OwnBusId();
}

// Lays out sender, header, target and command at bytes 0, 1, 4 and 5 and the data from byte 6 on.
// The header's length bits must suit the data: two data bytes end at byte 7, which makes the 8 of
// kLengthBits8. The copy does not check the size, so the data has to fit behind byte 6.
Telegram InterfaceTelegram(std::uint8_t header, int target, std::uint8_t command, std::span<const std::uint8_t> data)
{
    Telegram telegram;
    telegram.bytes[0] = OwnBusId();
    telegram.bytes[1] = header;
    telegram.bytes[4] = static_cast<std::uint8_t>(target);
    telegram.bytes[5] = command;
    std::copy(data.begin(), data.end(), telegram.bytes.begin() + 6);
    // Must come last, once every byte it finalises is in place.
    FinaliseTelegram(telegram);
    return telegram;
}

// Gives the interface the id, tells it its serial, and asks for it under the new id.
void QueueInterfaceIdTelegrams(const ModuleIdentity& identity, int newId)
{
    RequestQueue& queue = GlobalRequestQueue();
    const std::array<std::uint8_t, 2> setId = {kInterfaceSetId, static_cast<std::uint8_t>(newId)};
    const std::array<std::uint8_t, 2> check = {kIdCheckValue, 0x00};
    // An answer is requested only when the new id is a real one, not the placeholder.
    const std::uint8_t withAnswer = newId != kPlaceholderId ? kHeaderAnswerWanted : 0;
    // Addressed to the program's own id, because the interface still answers under it; the
    // telegrams after this one already go to the new id.
    queue.Append(InterfaceTelegram(kLengthBits8, OwnBusId(), Command::kInterface, setId), MatchMode::kNone, 0, 0,
                 0);
    queue.Append(InterfaceTelegram(kLengthBits12 | withAnswer, newId, Command::kParameter, identity.serial),
                 MatchMode::kAck, 0, 0, 0);
    queue.Append(InterfaceTelegram(kLengthBits12 | kHeaderAnswerWanted, newId, Command::kPasswordLogin, identity.serial),
                 MatchMode::kAck, 0, 0, 0);
    // Appended last and matched by its reply; this is the request cb_changeInterfaceId waits for.
    queue.Append(InterfaceTelegram(kLengthBits8, newId, Command::kParameter, check), MatchMode::kDataByte6Reply, 0,
                 0, 0);
}

}  // namespace

// Relies on the order of SessionState: every state up to and including kModuleBroadcast counts as
// starting. Without a session the result is false.
bool SessionStarting()
{
    const std::shared_ptr<SessionBase> session = CurrentSession();
    return session != nullptr && session->GetState() <= SessionState::kModuleBroadcast;
}

// Entries are greyed when they cannot be used at the moment, while the bus deletion and the
// interface id are hidden altogether when they do not apply.
void ProjectTree::ShowSegmentMenu(int segment, int x, int y)
{
    AllModuleData& model = LiveModel();
    const std::uint32_t flags = GetSegmentFlags(model, segment, kSegmentMenuFlags);
    const bool busy = SegmentHasBusyModules(model, segment);
    // Compares for equality, not for a set bit: kAnswered together with kSearchRunning or
    // kBeingRead is not idle.
    const bool idle = flags == SegmentFlag::kAnswered && !busy;
    const bool connected = QueryConnected();
    bool pending = false;
    {
        // IsProgrammingPending needs the model locked by its caller. The block ends the lock here,
        // so it is not held while the menu is open.
        const auto lock = model.Lock();
        pending = IsProgrammingPending(model, segment, -1);
    }
    // State 0 means an active entry. Reading and programming need an idle segment and a session
    // past its start.
    const int scanEntries = idle && !SessionStarting() ? 0 : FL_MENU_INACTIVE;
    // Searching asks only that the segment has answered, so it stays available while modules are
    // busy.
    const int searchEntries = (flags & SegmentFlag::kAnswered) != 0 ? 0 : FL_MENU_INACTIVE;
    // Fl_Menu_Item keeps just the pointer to its label, so these strings must live until the popup
    // returns. The order matters too: entry() picks a text by its index here.
    const std::array<std::string, 11> texts = {LangText(Text::kReadSegment),   LangText(Text::kProgramSegment),
                                               LangText(Text::kProgramAllSegments), LangText(Text::kProgramChangesOfSegment),
                                               LangText(Text::kRemoveSegment), LangText(Text::kSearchModulesOfSegment),
                                               LangText(Text::kSearchModuleOfSegmentById), LangText(Text::kAddModule),
                                               LangText(Text::kCheckForDoubleId), LangText(Text::kDeleteSegmentOnBus),
                                               LangText(Text::kExportSegmentAsDBase)};
    void* data = reinterpret_cast<void*>(static_cast<std::intptr_t>(segment));
    const bool interfaceEntry = OffersInterfaceId(model, segment, idle);
    const std::optional<ModuleIdentity> interfaceIdentity = GetInterfaceIdentity();
    // Without an identity the label has no type name in front, but OffersInterfaceId is false then
    // and the entry stays hidden.
    const std::string interfaceLabel =
        (interfaceIdentity ? std::string(interfaceIdentity->GetHardwareTypeName(false)) : std::string()) + " " +
        LangText(Text::kChangeId);
    auto entry = [&texts](int k, Fl_Callback* action, void* value, int state) {
        return Fl_Menu_Item{texts[k].c_str(), 0, action, value, state, 0, 0, kSegmentLabelSize, 0};
    };
    // The entry with the null label ends the list for FLTK and must stay last. The export entry
    // packs segment and module into one number, with 255 for the whole segment.
    Fl_Menu_Item items[] = {
        entry(0, cb_readSegment, data, scanEntries),
        entry(1, cb_programSegment, data, scanEntries),
        entry(2, cb_programSegment, reinterpret_cast<void*>(static_cast<std::intptr_t>(kAllSegments)), scanEntries),
        entry(3, cb_programSegmentDiffs, data, connected && pending ? 0 : FL_MENU_INACTIVE),
        entry(4, cb_removeSegment, data, FL_MENU_DIVIDER | (busy ? FL_MENU_INACTIVE : 0)),
        entry(5, cb_searchSegmentModules, data, searchEntries),
        entry(6, cb_searchSegmentModuleById, data, searchEntries),
        entry(7, cb_addModule, data, 0),
        entry(8, cb_verifySegmentDoubleId, data, SegmentHasSuspects(model, segment) ? 0 : FL_MENU_INACTIVE),
        entry(9, cb_deleteSegment, data, connected ? 0 : FL_MENU_INVISIBLE),
        entry(10, cb_dbfExport, reinterpret_cast<void*>(static_cast<std::intptr_t>(segment * 256 + 255)), 0),
        {interfaceLabel.c_str(), 0, cb_changeInterfaceId, data, interfaceEntry ? 0 : FL_MENU_INVISIBLE, 0, 0,
         kSegmentLabelSize, 0},
        {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    };
    PopUpRowMenu(items, x, y);
}

// Runs the same search as cb_searchSegmentModules, but first marks the segment with kReadPending.
void cb_readSegment(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_readSegment");
    const std::shared_ptr<SessionBase> session = CurrentSession();
    if (!QueryConnected() || session == nullptr)
        return;
    // The segment is set before the state, so that the session finds its target when it enters the
    // search.
    session->searchSegment = SegmentOf(data);
    SetSegmentFlags(LiveModel(), SegmentOf(data), SegmentFlag::kReadPending);
    session->SetState(SessionState::kSearchSegmentModules);
}

// Starts the search without the kReadPending mark, so no read of the segment is requested here.
void cb_searchSegmentModules(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_searchSegmentModules");
    const std::shared_ptr<SessionBase> session = CurrentSession();
    if (session == nullptr)
        return;
    session->searchSegment = SegmentOf(data);
    if (QueryConnected())
        session->SetState(SessionState::kSearchSegmentModules);
}

void cb_searchSegmentModuleById(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_searchSegmentModuleById");
    if (!QueryConnected())
        return;
    const int segment = SegmentOf(data);
    const int id = InputModuleIdDialog(segment);
    // The own segment is addressed as 0 on the bus, whatever number the project gives it. A dialog
    // result of 0 or less sends nothing.
    if (id > 0)
        SendIdentityRequest(segment == LiveModel().OwnSegment() ? 0 : segment, id, 0);
}

void cb_programSegment(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_programSegment");
    if (!QueryConnected())
        return;
    const int segment = SegmentOf(data);
    // A single segment has its modules marked for programming before the request goes out; for all
    // segments this callback marks nothing and leaves it to the request with segment 255.
    if (segment != kAllSegments)
        MarkForProgramming(LiveModel(), segment, -1, true);
    PostSegmentRequest(SendRequestKind::SendAllData, segment == kAllSegments ? 255 : segment, 255, 1);
}

// Uses SendData in place of SendAllData and marks nothing: it sends what is already pending, which
// is also the condition for the menu entry to be active.
void cb_programSegmentDiffs(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_programSegmentDiffs");
    if (QueryConnected())
        PostSegmentRequest(SendRequestKind::SendData, SegmentOf(data), 255, 1);
}

// Takes the segment out of the project only; no request goes to the bus. Tabs, windows and the
// tree row go first, so that none of them still shows the segment when the model deletes it.
void cb_removeSegment(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_removeSegment");
    const int segment = SegmentOf(data);
    if (!AskSegmentQuestion(Text::kRemoveSegmentFromTheProject))
        return;
    if (KIVTabs* tabs = ModuleArea())
        tabs->CloseModuleViews(segment, -1, false, kAllViewKinds);
    ClosePoolWindows(segment, -1);
    if (ProjectTree* tree = MainProjectTree()) {
        // treeMutex covers finding and removing the row as one step and is released before the
        // model is changed.
        const std::lock_guard lock(tree->treeMutex);
        if (Fl_Tree_Item* row = tree->FindSegmentItem(segment))
            tree->RemoveRow(row);
    }
    LiveModel().DeleteSegment(segment);
    RequestTreeRebuild();
    MarkProjectEdited();
}

// Plans a module that need not exist on the bus yet, so no connection is required. Cancelling the
// dialog or failing to create the component leaves without a rebuild.
void cb_addModule(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_addModule");
    const int segment = SegmentOf(data);
    std::uint8_t type = kAddedModuleType;
    LocalTime date = GetLocalTime();
    bool giveId = false;
    if (!AddModuleDialog(type, date, giveId))
        return;
    UnprogComponent component;
    if (!CreatePlannedComponent(LiveModel(), segment, component, type, date))
        return;
    if (giveId) {
        // The serial has to be stored before the worker is called, since the number passed to it
        // names only the segment. The copy takes as many bytes as the target holds.
        std::copy_n(component.Serial().begin(), SelectedComponentSerial().size(), SelectedComponentSerial().begin());
        // The segment fills the middle byte between two 0xFF: segment 5 gives 0xFF00FF + 0x500 =
        // 0xFF05FF.
        ChangeUnprogIdWorker(nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(0xFF00FF + segment * 256)));
    }
    RequestTreeRebuild();
}

void cb_verifySegmentDoubleId(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_verifySegmentDoubleId");
    if (!QueryConnected())
        return;
    const int segment = SegmentOf(data);
    AllModuleData& model = LiveModel();
    // No count is taken beforehand; the loop ends at the first index for which the model has no
    // component, which also covers a list that shrinks meanwhile.
    for (int index = 0;; ++index) {
        UnprogComponent component;
        {
            // Each component is copied under the lock and handled after its release, so the lock
            // is not held while requests are made.
            const auto lock = model.Lock();
            if (!GetUnprogComponentUnlocked(model, segment, index, component))
                return;
        }
        if (component.ModuleId() != kPlaceholderId) {
            // The component reports an id of its own, so that id is checked on the bus.
            SendVerifyDoubleId(segment, component.ModuleId(), component.State(), std::nullopt, &component);
        } else if (component.State() != 0 && component.State() != kPlaceholderId) {
            // Here the component has only the placeholder id and its state serves as the module id
            // it belongs to. That module is flagged as differing and marked changed, with no
            // request sent. State 0 or the placeholder names no module and is skipped.
            SetModuleFlags(model, segment, component.State(), ModuleFlag::kDiffers);
            MarkModuleChanged(model, segment, component.State());
        }
    }
}

void cb_deleteSegment(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_deleteSegment");
    const int segment = SegmentOf(data);
    if (!AskSegmentQuestion(Text::kDeleteSegmentOnTheBus))
        return;
    AllModuleData& model = LiveModel();
    // The scan states are cleared before the first request is posted.
    ClearSegmentFlags(model, segment, SegmentFlag::kScanStates);
    // Only modules flagged kPresent are collected; the array has a slot for every possible id, so
    // the list cannot outgrow it.
    std::array<std::uint8_t, kModuleSlotCount> ids{};
    const int count = GetModuleIdsLocked(model, segment, ModuleFlag::kPresent, 0, ids);
    FILE_LOG->info("Start Deleting Segment");
    for (int k = 0; k < count; ++k) {
        FILE_LOG->info("Request {:d} {:d} {:x}", segment, ids[k], ids[k]);
        // One request per module, with the reason telling this programming mode apart from the one
        // cb_changeInterfaceId asks for.
        PostSegmentRequest(SendRequestKind::EnterProgMode, segment, ids[k], kDeleteSegmentReason);
    }
    // Posted after all the module requests, with module 0 because it concerns the segment as a
    // whole. The log line below therefore marks the end of posting, not of the deletion.
    PostSegmentRequest(SendRequestKind::CheckKillCount, segment, 0, 0);
    FILE_LOG->info("Finished Deleting Segment");
}

void cb_dbfExport(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_dbfExport");
    // Undoes the packing of the menu: segment 3 arrives as 3 * 256 + 255 = 1023, which gives
    // segment 3 and module 255, passed on as -1 for the whole segment.
    const auto word = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    const int module = word & 0xFF;
    ExportDbf(word >> 8 & 0xFF, module == 255 ? -1 : module);
}

// Ignores the segment in its data and works on segment 0 throughout, as the interface sits on the
// own segment.
void cb_changeInterfaceId(Fl_Widget*, void*)
{
    FILE_LOG->info("cb_changeInterfaceId");
    const int interfaceId = GetInterfaceId();
    const std::optional<ModuleIdentity> identity = GetInterfaceIdentity();
    // The menu may have been open for a while, so connection, id range and identity are checked
    // again; the identity is dereferenced further down.
    if (!QueryConnected() || interfaceId < 1 || interfaceId > kLastModuleId || !identity.has_value())
        return;
    AllModuleData& model = LiveModel();
    // The first free id is only a proposal for the dialog. Until the dialog is confirmed, nothing
    // is sent or stored.
    std::uint8_t newId = static_cast<std::uint8_t>(GetFirstFreeModuleId(model, 0));
    std::string name;
    std::string comment;
    if (!EditModuleProperties(*identity, 0, newId, newId, name, comment))
        return;
    QueueInterfaceIdTelegrams(*identity, newId);
    // The queue gives the last request up after its retries; the limit here only guards a stuck queue.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kInterfaceIdWaitSeconds);
    // Fl::wait keeps the window responding while the check telegram is pending, so other callbacks
    // can run in between. It returns after at most 0.1 seconds without events, which lets the
    // deadline be noticed.
    while (GlobalRequestQueue().IsPending(0, newId, false, Command::kParameter, kIdCheckValue, 0x00) &&
           std::chrono::steady_clock::now() < deadline)
        Fl::wait(0.1);
    SetModuleName(model, 0, newId, name);
    SetModuleComment(model, 0, newId, comment);
    // Name and comment are set in the model first; the change stamp and the request for
    // programming mode follow them.
    SetChangeStamp(model, 0, newId, true);
    PostSegmentRequest(SendRequestKind::EnterProgMode, 0, newId, kInterfaceProgModeReason);
    // The session is fetched only now, because it may have ended or been replaced during the wait.
    if (const std::shared_ptr<SessionBase> session = CurrentSession(); session != nullptr && QueryConnected())
        session->SetInterfaceId(newId);
    MarkProjectEdited();
}
