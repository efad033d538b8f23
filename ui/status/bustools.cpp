// bustools.cpp — the bus tools: start target, target dialog, status windows found again by module, the diagnosis window and the 50/200-step survey.
#include "ui/status/bustools.h"

#include <fmt/format.h>
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "common/languagetext.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/segmentprefix.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/codecs/commandcategories.h"
#include "database/modelbusoperations.h"
#include "kivelements/kivtree.h"
#include "kivelements/modelqueries.h"
#include "protocol/sendrequestitem.h"
#include "protocol/sendrequestkind.h"
#include "ui/status/statustexts.h"

namespace {

constexpr std::uint8_t kNoTool = 255;
constexpr int kFirstRealModule = 5;   // below: the program's pseudo participants
constexpr std::size_t kTitleMax = 63;
constexpr int kCommandEditorFlags = CommandEditorFlag::kProgramSource | CommandEditorFlag::kProgrammingCommands;
constexpr int kStatusIntervals[] = {1, 60};   // seconds, by window kind
constexpr int kDiagnosticInterval = 180;

ToolWindows defaultToolWindows;
ToolWindows* toolWindows = &defaultToolWindows;
UpdateIntervalWindow* diagnosticWindow = nullptr;   // made on the first F9, kept while its tools are installed

std::uint8_t Byte(int value)
{
    return value < 0 || value > 255 ? kNoTool : static_cast<std::uint8_t>(value);
}

// The target dialog on the start target; false when the user cancelled.
bool ChooseTarget(const char* selectedTreeLabel, int headingText, int mode, CommandTargetBytes& target)
{
    target = StartCommandTarget(selectedTreeLabel);
    return toolWindows->SelectCommandTarget(OwnSegmentId(), Settings().vekPlusId, target, LangText(headingText), mode);
}

}  // namespace

void SetToolWindows(ToolWindows* windows)
{
    ToolWindows* chosen = windows ? windows : &defaultToolWindows;
    // The kept diagnosis window belongs to the tools that made it and goes back to them.
    if (chosen != toolWindows && diagnosticWindow != nullptr) {
        toolWindows->DeleteWindow(diagnosticWindow);
        diagnosticWindow = nullptr;
    }
    toolWindows = chosen;
}

bool ToolWindowsInstalled()
{
    return toolWindows != &defaultToolWindows;
}
ToolWindows& InstalledToolWindows() { return *toolWindows; }

CommandTargetBytes StartCommandTarget(const char* selectedTreeLabel)
{
    if (selectedTreeLabel) {
        int segment = -1;
        int module = -1;
        ParseSegmentModuleLabel(selectedTreeLabel, segment, module);
        return {0, Byte(segment), Byte(module)};
    }
    std::array<std::uint8_t, 256> ids{};
    const int count = GetModuleIdsLocked(LiveModel(), OwnSegmentId(), 0, 0, ids);
    return {0, kNoTool, count > 0 ? ids[0] : kNoTool};
}

ToolWindowPlace ToolWindowPosition(const Fl_Window* mainWindow)
{
    int wx = 0, wy = 0, ww = 0, wh = 0;
    Fl::screen_work_area(wx, wy, ww, wh);
    const int mainX = mainWindow ? mainWindow->x() : 0;
    const int mainW = mainWindow ? mainWindow->w() : 0;
    return {mainX + mainW / 2 - 235, wh / 2 - 385};
}

void CommandTool(const char* selectedTreeLabel)
{
    if (!QueryConnected())
        return;
    CommandTargetBytes target{};
    if (!ChooseTarget(selectedTreeLabel, Text::kChooseTarget, 0, target))
        return;
    OpenFreeCommandEditor(target[1], target[2], target[0]);
}

void OpenFreeCommandEditor(int segment, int module, int group)
{
    // The editor sends the edited command from the program itself; its output is not needed.
    CommandRecord output{};
    (void)toolWindows->ShowCommandEditor(segment, module, segment, module, group, LangText(Text::kCommandEditor), kCommandEditorFlags,
                                         output, nullptr);
}

void StatusTool(int kind, const char* selectedTreeLabel, const Fl_Window* mainWindow)
{
    if (!QueryConnected() || (kind != kStatusWindowKind && kind != kAnalogStatusWindowKind))
        return;
    // A module selected in the tree is the one asked about; without one the user picks it.
    CommandTargetBytes target = StartCommandTarget(selectedTreeLabel);
    const bool moduleSelected = selectedTreeLabel != nullptr && target[1] != kNoTool && target[2] != kNoTool &&
                                target[2] >= kFirstRealModule;
    if (!moduleSelected && !ChooseTarget(selectedTreeLabel, Text::kStatusOf, 1, target))
        return;
    if (target[1] == kNoTool || target[2] == kNoTool || target[2] < kFirstRealModule)
        return;
    const int segment = target[1] == 0 || target[1] == OwnSegmentId() ? 0 : target[1];
    const int module = target[2];
    ShowModuleStatusWindow(kind, segment, module, ModuleStatusTitle(kind, segment, module), mainWindow);
}

std::string ModuleStatusTitle(int kind, int segment, int module)
{
    return fmt::format("{} {}M{}", LangText(kind == kStatusWindowKind ? Text::kStatus : Text::kAnalogueStatus),
                       FormatSegmentPrefix(segment, false, 0, false), module);
}

void ShowModuleStatusWindow(int kind, int segment, int module, std::string title, const Fl_Window* mainWindow)
{
    if (kind != kStatusWindowKind && kind != kAnalogStatusWindowKind)
        return;
    if (UpdateIntervalWindow* open = toolWindows->FindWindow(segment, module, kind)) {
        open->Show();
        return;
    }
    CutUtf8(title, kTitleMax);
    const ToolWindowPlace place = ToolWindowPosition(mainWindow);
    UpdateIntervalWindow* window = toolWindows->MakeStatusWindow(kind, segment, module, title, place.x, place.y);
    if (!window)
        return;
    window->Show();
    // A new update thread stays stopped until a window is registered, so registration comes first.
    toolWindows->Register(window, kStatusIntervals[kind]);
    toolWindows->StartUpdateThread();
}

void DiagnosticTool(const Fl_Window* mainWindow)
{
    const ToolWindowPlace place = ToolWindowPosition(mainWindow);
    if (!diagnosticWindow)
        diagnosticWindow = toolWindows->MakeDiagnosticWindow(LangText(Text::kDiagnosis), place.x, place.y);
    if (!diagnosticWindow)
        return;
    if (QueryConnected() && !toolWindows->FindWindow(0, 0, kDiagnosticWindowKind)) {
        toolWindows->Register(diagnosticWindow, kDiagnosticInterval);
        toolWindows->StartUpdateThread();
    }
    diagnosticWindow->Show();
}

void FiftyTwoHundredStepsTool()
{
    if (!QueryConnected())
        return;
    LiveModel().SetFlags(ModelFlag::kStepQuery);
    SendRequestMailbox.TryPush({SendRequestKind::RequestAllProperties, 0, 0, 0, 0});
}
