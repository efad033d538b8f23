// couplerrecordingdialog.cpp — the dialog of the coupler's own recording and its settings.
#include "ui/busmonitor/couplerrecordingdialog.h"

#include <chrono>
#include <string>
#include <thread>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/fl_draw.H>

#include <fmt/format.h>

#include "buscommunication/couplerrecording.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "kivelements/colortheme.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivselector.h"
#include "telegramtexts/nametables.h"
#include "ui/busmonitor/busmonitortexts.h"
#include "ui/busmonitor/monitorhelppage.h"
#include "ui/kit/helpcommand.h"
#include "ui/viewframe/iportpagewidgets.h"

namespace {

constexpr int kDialogWidth = 310;
constexpr int kDialogHeight = 384;
constexpr std::array<int, 4> kRecordingBitTexts = {Text::kKeys_56, Text::kOutputs_57, Text::kStatus_58, Text::kOthers};
// Paired by index with kRecordingBitTexts and the recordingBits check boxes, so the arrays must
// keep the same order. The first and third boxes ticked give 8 | 2 = 10, logged as A.
constexpr std::array<std::uint8_t, 4> kRecordingBits = {8, 4, 2, 1};
constexpr int kRecordingBitWidth = 250;   // the frame's width: German names need more than 80
// Marks an input that names no module; it fits the single byte each module has in the coupler
// state.
constexpr int kNoModule = 255;
// 50 waits of 10 ms make the half second.
constexpr int kSettingsWaits = 50;
constexpr std::size_t kModuleNameMax = 60;
constexpr std::uint32_t kExistingModules = 1;
const char* const kNoModuleText = " - ";

// Points at the dialog on the stack of ShowCouplerRecordingDialog and owns nothing; it is set only
// while that function runs its event loop.
CouplerRecordingDialog* openDialog = nullptr;

Fl_Button* AddDialogButton(int y, int text, Fl_Callback* callback, void* data)
{
    // A new widget joins the FLTK group that is open at the time, so this helper and AddCheck work
    // only before the constructor calls end(); the dialog then deletes them with itself.
    auto* button = new Fl_Button(30, y, 250, 22);
    button->copy_label(LangText(text).c_str());
    button->callback(callback, data);
    return button;
}

Fl_Check_Button* AddCheck(int x, int y, int w, int text)
{
    auto* check = new Fl_Check_Button(x, y, w, 18);
    check->copy_label(LangText(text).c_str());
    return check;
}

// Waits up to half a second for the coupler's settings: the dialog shows what it has then.
void WaitForRecordingSettings()
{
    // The sleep blocks this thread, and no events are handled meanwhile, so the flag has to be set
    // from another thread for the wait to end early.
    for (int i = 0; i < kSettingsWaits && !CouplerRecording().settingsReceived; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void PlaceRecordingDialog(Fl_Window& dialog)
{
    int areaX = 0, areaY = 0, areaW = 0, areaH = 0;
    Fl::screen_work_area(areaX, areaY, areaW, areaH);
    const Fl_Window* main = DialogMainWindow();
    // Horizontally the dialog is centred on the main window, or on the work area without one;
    // vertically always on the work area. A main window at x 100 and 1000 wide has its centre at
    // 600, so the dialog's left edge is at 600 - 155 = 445.
    const int centre = main ? main->x() + main->w() / 2 : areaX + areaW / 2;
    dialog.position(centre - kDialogWidth / 2, areaY + (areaH - kDialogHeight) / 2);
}

}  // namespace

CouplerRecordingDialog::CouplerRecordingDialog(int hardwareType) : Fl_Double_Window(kDialogWidth, kDialogHeight)
{
    copy_label(fmt::format("{} {}", GetModuleTypeName(hardwareType, false), LangText(Text::kRecording)).c_str());
    AddDialogTopBar(kDialogWidth);
    AddHelpKey(kMonitorHelpPage);
    AddDialogButton(16, Text::kStartReadOut, cb_startCouplerReadout, this);
    AddDialogButton(48, Text::kEndReadOut, cb_stopCouplerReadout, this);
    new Fl_Box(FL_ENGRAVED_FRAME, 10, 88, 290, 288, nullptr);
    const std::string caption = LangText(Text::kRecordingSettings);
    // fl_width measures with the current font, so the font has to be set first.
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    auto* captionBox = new Fl_Box(20, 80, static_cast<int>(fl_width(caption.c_str())) + 10, 16);
    captionBox->box(FL_FLAT_BOX);
    captionBox->copy_label(caption.c_str());
    for (std::size_t i = 0; i < recordingBits.size(); ++i)
        recordingBits[i] = AddCheck(20, 104 + 24 * static_cast<int>(i), kRecordingBitWidth, kRecordingBitTexts[i]);
    new Fl_Box(FL_ENGRAVED_FRAME, 20, 208, 270, 112, nullptr);
    // Covers the stretch of the frame's top edge that would run through the check box. FLTK draws
    // children in the order they were added, so this box must come after the frame and before the
    // check box.
    new Fl_Box(FL_FLAT_BOX, 22, 200, 100, 18, nullptr);
    restrictModules = AddCheck(20, 200, 80, Text::kUseModules);
    restrictModules->callback(cb_restrictModules, this);
    for (std::size_t i = 0; i < moduleInputs.size(); ++i) {
        moduleInputs[i] = new KIVIndexedInput(30, 224 + 24 * static_cast<int>(i), 250, 18);
        moduleInputs[i]->SetClickCallback(cb_pickRecordingModule, reinterpret_cast<void*>(i));
    }
    AddDialogButton(328, Text::kSendSettings, cb_applyRecordingSettings, this);
    auto* hint = new Fl_Box(30, 352, 250, 18);
    hint->copy_label(LangText(Text::kTakesEffectOnceSent).c_str());
    hint->labelcolor(LightThemeFlag ? fl_rgb_color(100, 100, 100) : fl_rgb_color(180, 180, 180));
    end();
}

void CouplerRecordingDialog::ShowSettings(int segment)
{
    segment_ = segment;
    CouplerRecordingState& state = CouplerRecording();
    std::uint8_t bits = 0;
    std::array<std::uint8_t, 4> ids{};
    {
        // The state is copied under the lock and the widgets are filled from the copies, so the
        // mutex is not held during interface work.
        std::lock_guard lock(state.mutex);
        bits = state.checkBits;
        ids = state.moduleInputs;
    }
    for (std::size_t i = 0; i < recordingBits.size(); ++i)
        recordingBits[i]->value((bits & kRecordingBits[i]) != 0);
    // Cleared first because ShowModuleInput ticks it as soon as one reported id names an existing
    // module: with module 7 present, the ids 7, 255, 255, 255 leave it ticked.
    restrictModules->value(0);
    for (std::size_t i = 0; i < moduleInputs.size(); ++i)
        ShowModuleInput(*moduleInputs[i], segment, ids[i]);
    // Setting value() runs no callback, so it is called by hand, after all inputs are filled, to
    // enable them or to empty and disable them.
    cb_restrictModules(restrictModules, this);
}

void CouplerRecordingDialog::ShowModuleInput(KIVIndexedInput& input, int segment, int module)
{
    // The id is stored whatever text is shown; cb_applyRecordingSettings sends selectedValue and
    // not the text.
    input.selectedValue = module;
    std::string name;
    if (module != kNoModule && LiveModel().ModuleExists(segment, module)) {
        GetModuleName(LiveModel(), segment, module, name);
        input.value(fmt::format("{} {}", module, Utf8Prefix(name, kModuleNameMax)).c_str());
        restrictModules->value(1);
    } else {
        input.value(kNoModuleText);
    }
}

void CouplerRecordingDialog::cb_startCouplerReadout(Fl_Widget*, void*) { StartCouplerReadout(); }

void CouplerRecordingDialog::cb_stopCouplerReadout(Fl_Widget*, void*) { StopCouplerReadout(); }

void CouplerRecordingDialog::cb_restrictModules(Fl_Widget*, void* data)
{
    auto* dialog = static_cast<CouplerRecordingDialog*>(data);
    const bool restricted = dialog->restrictModules->value() != 0;
    for (KIVIndexedInput* input : dialog->moduleInputs) {
        if (restricted) {
            input->activate();
            continue;
        }
        // Unticking discards the picks, so ticking the box again starts with empty inputs.
        input->selectedValue = kNoModule;
        input->value(kNoModuleText);
        input->deactivate();
    }
}

void CouplerRecordingDialog::cb_pickRecordingModule(Fl_Widget* widget, void*)
{
    auto* dialog = static_cast<CouplerRecordingDialog*>(widget->window());
    KIVSelector& selector = EmptySelector();
    std::array<std::uint8_t, 256> ids{};
    const int count = GetModuleIdsLocked(LiveModel(), dialog->segment_, kExistingModules, 0, ids);
    // With no module or only one in the segment, no selector opens.
    if (count <= 1)
        return;
    // Picking this first entry is the way to empty a single input.
    selector.AddItem(kNoModule, kNoModuleText);
    for (int i = 0; i < count; ++i) {
        const int id = ids[static_cast<std::size_t>(i)];
        bool held = false;
        // Ids held by any of the inputs, the clicked one included, are left out, so a module
        // cannot be picked twice. With modules 3, 5, 7 and inputs holding 3 and 7, only " - " and
        // 5 are offered.
        for (const KIVIndexedInput* input : dialog->moduleInputs)
            held = held || input->selectedValue == id;
        if (held)
            continue;
        std::string name;
        GetModuleName(LiveModel(), dialog->segment_, id, name);
        selector.AddItem(id, fmt::format("{} {}", id, Utf8Prefix(name, kModuleNameMax)).c_str());
    }
    (void)OpenSelectorAndWait(*widget);   // nothing follows the pick here
}

void CouplerRecordingDialog::cb_applyRecordingSettings(Fl_Widget*, void* data)
{
    auto* dialog = static_cast<CouplerRecordingDialog*>(data);
    CouplerRecordingState& state = CouplerRecording();
    {
        std::lock_guard lock(state.mutex);
        // The bits are gathered with |=, so the old ones must be cleared first or an unticked box
        // would stay set.
        state.checkBits = 0;
        for (std::size_t i = 0; i < dialog->recordingBits.size(); ++i)
            if (dialog->recordingBits[i]->value())
                state.checkBits |= kRecordingBits[i];
        for (std::size_t i = 0; i < dialog->moduleInputs.size(); ++i)
            state.moduleInputs[i] = static_cast<std::uint8_t>(dialog->moduleInputs[i]->selectedValue);
        FILE_LOG->info("CouplerRecordingSettings {:X}", state.checkBits);
    }
    state.settingsReceived = true;
    SendCouplerRecordingSettings();
}

void ShowCouplerRecordingDialog(int segment, int hardwareType)
{
    // The event loop below can deliver another request to open the dialog while this call is still
    // waiting.
    if (openDialog != nullptr)
        return;
    ClosePopupMenus();
    {
        CouplerRecordingState& state = CouplerRecording();
        std::lock_guard lock(state.mutex);
        // Zeroed before the request: without an answer the dialog then shows all bits off instead
        // of older settings, and an answer that does arrive is not overwritten.
        state.checkBits = 0;
        state.moduleInputs = {0, 0, 0, 0};
    }
    // Reset before the request goes out; a flag left over from an earlier answer would end the
    // wait at once.
    CouplerRecording().settingsReceived = false;
    RequestCouplerRecordingSettings();
    WaitForRecordingSettings();
    CouplerRecordingDialog dialog(hardwareType);
    PlaceRecordingDialog(dialog);
    dialog.ShowSettings(segment);
    openDialog = &dialog;
    dialog.show();
    while (dialog.shown())
        Fl::wait();
    // Cleared before the dialog is destroyed at the end of this function, so
    // OpenCouplerRecordingDialog never hands out a dangling pointer.
    openDialog = nullptr;
}

CouplerRecordingDialog* OpenCouplerRecordingDialog() { return openDialog; }
