// moduleactions.cpp — the module menu's bus actions on one module: read, read light scenes, ping, program, reboot, send a command.
#include "ui/projecttree/moduleactions.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "buscommunication/busconnection.h"
#include "buscommunication/commandgenerator.h"
#include "buscommunication/readbuilders.h"
#include "buscommunication/requestentry.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/scanrequests.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/ownsender.h"
#include "common/segmentprefix.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "kivelements/modelqueries.h"
#include "protocol/commandcodes.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegramframe.h"
#include "ui/projecttree/projecttreetexts.h"
#include "ui/status/bustools.h"
#include "ui/kit/messageboxes.h"

namespace {

constexpr std::size_t kProgramQuestionBytes = 149;
constexpr std::uint8_t kLightSceneReason = 1;
constexpr std::uint8_t kRebootReason = 10;
constexpr std::array<std::uint8_t, 2> kPingData = {0x00, 0x03};
constexpr std::uint32_t kLastTransferIncomplete = ModuleFlag::kFailed | ModuleFlag::kReadRunning;

// Cleared by "always" in the program question; lives for the program run only.
bool askBeforeWritingChanges = true;

void PostModuleRequest(SendRequestKind kind, int segment, int module, int param1, int param2, bool blocking)
{
    const SendRequestItem item{kind, static_cast<std::uint8_t>(segment),
                               static_cast<std::uint8_t>(module), static_cast<std::uint8_t>(param1),
                               static_cast<std::uint8_t>(param2)};
    if (blocking)
        SendRequestMailbox.Push(item);
    else
        SendRequestMailbox.TryPush(item);
}

// A module code given for all modules is asked for again once this module wanted one.
void ForgetCommonPasswordFor(AllModuleData& model, int segment, int module)
{
    if (GetModuleFlags(model, segment, module, ModuleFlag::kPasswordQueried) != 0)
        model.ClearFlags(ModelFlag::kPasswordForAll);
}

std::string ModuleQuestionText(int text, int segment, int module)
{
    std::string question = FormatLangText(text, FormatSegmentPrefix(segment, false, 0, false), module);
    CutUtf8(question, kProgramQuestionBytes);
    return question;
}

// Button 0 or, the first time, "always"; false when the user cancelled.
bool ConfirmWritingChanges(int segment, int module)
{
    if (!askBeforeWritingChanges)
        return true;
    const int answer = AskQuestion(LangText(Text::kWriteChanges).c_str(),
                                   ModuleQuestionText(Text::kMWasReadCompletelyWriteProjects, segment, module),
                                   LangText(Text::kWrite).c_str(), LangText(Text::kAlwaysWrite).c_str(),
                                   LangText(Text::kCancel).c_str(), 1);
    if (answer == 1)
        askBeforeWritingChanges = false;
    return answer == 0 || answer == 1;
}

bool ConfirmProgrammingAll(int segment, int module)
{
    return AskQuestion(LangText(Text::kProgramModule).c_str(), ModuleQuestionText(Text::kProgramAllDataOfM, segment, module),
                       LangText(Text::kProgramAllButton).c_str(), LangText(Text::kCancel).c_str(), nullptr, 1) == 0;
}

// Not on the bus under its id: the module is programmed as a new one, its component found by serial.
void ProgramAsNewModule(AllModuleData& model, const ModuleAction& action)
{
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, action.segment, action.module);
    if (!identity.has_value())
        return;
    std::array<std::uint8_t, 5> serial{};
    std::copy_n(identity->serial.begin(), serial.size(), serial.begin());
    const int index = IndexOfUnprogComponent(model, action.segment, serial);
    PostModuleRequest(SendRequestKind::NewId, action.segment, kPlaceholderId, action.module, index, false);
    PostModuleRequest(SendRequestKind::SendAllData, action.segment, action.module, 0, 0, true);
}

void ResumeIncompleteTransfer(AllModuleData& model, const ModuleAction& action)
{
    {
        const auto lock = model.Lock();
        if (ModuleData* module = model.GetModuleUnlocked(action.segment, action.module))
            module->MarkStaleItemsForWrite();
        SetSegmentFlagsUnlocked(model, action.segment, SegmentFlag::kProgrammingPending);
    }
    PostModuleRequest(SendRequestKind::SendData, action.segment, action.module, 0, 0, true);
    ContinueTransfers(model, action.segment, action.module, {}, 0);
    MarkModuleChanged(model, action.segment, action.module);
}

}  // namespace

ModuleAction ReadModuleAction(void* data)
{
    const auto word = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data));
    return {static_cast<int>(word & 0xFF), static_cast<int>(word >> 8 & 0xFF), static_cast<int>(word >> 16 & 0xFF),
            (word >> 24 & 1) != 0};
}

void* ModuleActionData(int segment, int module, int argument, bool fullRead)
{
    const std::uint32_t word = static_cast<std::uint32_t>(fullRead) << 24 |
                               static_cast<std::uint32_t>(argument & 0xFF) << 16 |
                               static_cast<std::uint32_t>(segment & 0xFF) << 8 | static_cast<std::uint32_t>(module & 0xFF);
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(word));
}

std::uint8_t AddressSegment(int segment)
{
    return static_cast<std::uint8_t>(segment == LiveModel().OwnSegment() ? 0 : segment);
}

void cb_readModule(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_readModule");
    if (!QueryConnected())
        return;
    const ModuleAction action = ReadModuleAction(data);
    const int s = action.segment;
    const int m = action.module;
    AllModuleData& model = LiveModel();
    if (m >= kFirstModuleId && m <= kLastModuleId)
        SendIdentityRequest(AddressSegment(s), m, 0);
    ForgetCommonPasswordFor(model, s, m);
    if (GetModuleFlags(model, s, m, ModuleFlag::kHasItemsToWrite) != 0) {
        if (AskQuestion(LangText(Text::kAttention).c_str(), LangText(Text::kProjectHoldsValuesNotYetWritten),
                        LangText(Text::kReadModule).c_str(), LangText(Text::kCancel).c_str(), nullptr, 1) != 0)
            return;
        ClearModuleFlags(model, s, m, ModuleFlag::kHasItemsToWrite);
    }
    bool fullRead = action.fullRead;
    if (GetModuleFlags(model, s, m, ModuleFlag::kPresent) == 0) {
        SetModuleFlags(model, s, m, ModuleFlag::kPresent);
        fullRead = true;
    }
    const std::uint32_t flags = GetModuleFlags(model, s, m, ~0u);
    if ((flags & ModuleFlag::kReadState) != ModuleFlag::kPresent)
        return;
    if ((flags & kLastTransferIncomplete) != 0) {
        MarkMissingItemsForRead(model, s, m);
        ClearSegmentFlags(model, s, SegmentFlag::kReadComplete);
        SetSegmentFlags(model, s, SegmentFlag::kReadPending);
        StartReadScan();
        ContinueTransfers(model, s, m, {}, 0);
        MarkModuleChanged(model, s, m);
    } else if (!fullRead && (flags & ModuleFlag::kInStep) != 0) {
        SetModuleFlags(model, s, m, ModuleFlag::kAnnounceRead);
    }
    if (StartModuleRead(s, m, fullRead ? 1 : 0))
        PostModuleRequest(SendRequestKind::SegmentLastUpdate, s, 0, 0, 0, true);
    PostModuleRequest(SendRequestKind::ReadComplete, s, m, 1, 0, false);
}

void cb_readModuleLightscene(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_readModuleLightscene");
    if (!QueryConnected())
        return;
    const ModuleAction action = ReadModuleAction(data);
    AllModuleData& model = LiveModel();
    if (GetModuleFlags(model, action.segment, action.module, ModuleFlag::kReadState) != ModuleFlag::kPresent)
        return;
    MarkLightScenesForRead(model, action.segment, action.module);
    SendStartLightScene(action.segment, action.module);
}

void cb_pingModule(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_pingModule");
    if (!QueryConnected())
        return;
    const ModuleAction action = ReadModuleAction(data);
    SetModuleFlags(LiveModel(), action.segment, action.module, ModuleFlag::kAnnounceRead);
    Telegram ping;
    FillTelegramHeader(ping, OwnSender(), AddressSegment(action.segment), static_cast<std::uint8_t>(action.module), 0,
                       true, kLengthBits8);
    ping.bytes[5] = Command::kPing;
    std::copy(kPingData.begin(), kPingData.end(), ping.bytes.begin() + 6);
    FinaliseTelegram(ping);
    GlobalRequestQueue().PushFront(ping, 0, 0, 0);
}

void cb_programModule(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_programModule");
    if (!QueryConnected())
        return;
    const ModuleAction action = ReadModuleAction(data);
    AllModuleData& model = LiveModel();
    ForgetCommonPasswordFor(model, action.segment, action.module);
    const std::uint32_t flags = GetModuleFlags(model, action.segment, action.module, ~0u);
    if ((flags & ModuleFlag::kPresent) == 0) {
        ProgramAsNewModule(model, action);
        return;
    }
    if ((flags & ModuleFlag::kFailed) != 0) {
        ResumeIncompleteTransfer(model, action);
        return;
    }
    constexpr std::uint32_t kReadWithChanges = ModuleFlag::kInStep | ModuleFlag::kHasItemsToWrite;
    const bool changesOnly = (flags & kReadWithChanges) == kReadWithChanges;
    if (changesOnly ? !ConfirmWritingChanges(action.segment, action.module)
                    : !ConfirmProgrammingAll(action.segment, action.module))
        return;
    SetChangeStamp(model, action.segment, action.module, false);
    PostModuleRequest(changesOnly ? SendRequestKind::SendData : SendRequestKind::SendAllData, action.segment,
                      action.module, 1, 0, true);
}

void cb_rebootModule(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_rebootModule");
    if (!QueryConnected())
        return;
    const ModuleAction action = ReadModuleAction(data);
    PostModuleRequest(SendRequestKind::EnterProgMode, action.segment, action.module, kRebootReason, 0, true);
}

void cb_command(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_command");
    if (!QueryConnected())
        return;
    const ModuleAction action = ReadModuleAction(data);
    OpenFreeCommandEditor(AddressSegment(action.segment), action.module, 0);
}

void AskAgainBeforeWritingChanges()
{
    askBeforeWritingChanges = true;
}
