// programsettingsdialog.cpp — projects folder, window sizes, laptop mode, bus timing, the gateway security password, the bus monitor's line cap and log retention.
#include "ui/dialogs/programsettingsdialog.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Hor_Slider.H>
#include <FL/Fl_Window.H>

#include "common/filehelper.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/projectsfolder.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "kivelements/dialogframe.h"
#include "kivelements/iconset.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivhotkeyinput.h"
#include "kivelements/kivinput.h"
#include "platform/pathtext.h"
#include "ui/dialogs/dialogstexts.h"
#include "ui/kit/filechooser.h"
#include "ui/kit/helpcommand.h"
#include "ui/kit/messageboxes.h"

namespace {

// Builds the settings window, fills its controls from the shared Settings() object, waits for it
// to close and then copies the controls back in one pass. SettingsDialog carries the widget
// pointers and goes to the callbacks as their data. The projects folder takes its own way: typed
// or chosen, it goes through SetProjectDirField, which stores and writes it at once, and
// StoreSettings leaves it alone. ShowNumber and FieldNumber are a pair that lets an empty field
// stand for zero or for a default. The controls have to be read before the window is deleted,
// since it owns them.
constexpr std::size_t kNoticePathChars = 399;
// An emptied tunnel field is stored as these defaults. As ShowNumber shows 0 as empty, a stored
// global 0 comes back as 10, and a 0 per segment as 5, once the dialog closes.
constexpr int kEmptyIPortGlobal = 10;
constexpr int kEmptyIPortSegment = 5;
constexpr int kLowestCouplerDelay = 2;
constexpr int kSecurityPasswordBytes = 32;

// Borrowed pointers, valid until the window that owns the widgets is deleted. The struct lives on
// the stack of ProgramSettingsDialog, which is enough because the callbacks using it run inside
// that function's modal loop.
struct SettingsDialog {
    KIVInput* projectDir = nullptr;
    Fl_Check_Button* saveFormSizes = nullptr;
    Fl_Check_Button* laptopMode = nullptr;
    Fl_Hor_Slider* strength = nullptr;
    KIVHotkeyInput* hotkey = nullptr;
    KIVInput* segmentRetry = nullptr;
    KIVInput* telegramRetry = nullptr;
    KIVIndexChoice* busId = nullptr;
    KIVInput* couplerDelay = nullptr;
    KIVInput* iPortGlobal = nullptr;
    KIVInput* iPortSegment = nullptr;
    KIVInput* securityPassword = nullptr;
    KIVInput* monitorLineCap = nullptr;
    KIVInput* retention = nullptr;
    KIVIndexChoice* retentionUnit = nullptr;
    bool laptopWasOn = false;
};

KIVInput* NumberField(int x, int y, int labelX, const std::string& label, int minValue, int maxValue)
{
    auto* field = new KIVInput(x, y, 40, 18, labelX, 190, label.c_str());
    field->numeric = true;
    field->allowDecimals = true;
    field->minValue = minValue;
    field->maxValue = maxValue;
    return field;
}

void ShowNumber(KIVInput& field, int value)
{
    field.value(value == 0 ? "" : std::to_string(value).c_str());
}

// Reads decimal digits up to the first other character, so "2.5" counts as 2. Text that does not
// start with a number gives 0, not whenEmpty, and the field's minValue and maxValue are not
// applied here.
int FieldNumber(const KIVInput& field, int whenEmpty)
{
    const char* text = field.value();
    return text[0] == '\0' ? whenEmpty : static_cast<int>(std::strtol(text, nullptr, 10));
}

void AddLabel(int x, int y, int w, const std::string& text)
{
    auto* box = new Fl_Box(x, y, w, 18);
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    box->copy_label(text.c_str());
}

void AddFrame(int x, int y, int w, int h)
{
    auto* frame = new Fl_Box(x, y, w, h);
    frame->box(FL_ENGRAVED_FRAME);
}

void ProjectDirTyped(Fl_Widget* widget, void*)
{
    auto* field = static_cast<Fl_Input*>(widget);
    // The path is passed by value, as a copy, because SetProjectDirField overwrites the field it
    // was read from.
    SetProjectDirField(*field, field->value());
}

void ChooseProjectDir(Fl_Widget*, void* data)
{
    auto& dialog = *static_cast<SettingsDialog*>(data);
    std::string path = dialog.projectDir->value();
    std::string chosen;
    if (ShowFileChooser(path, "*.*", LangText(Text::kProjectsFolder).c_str(), chosen))
        SetProjectDirField(*dialog.projectDir, chosen);
}

// Slider and hotkey follow the laptop mode, but only when it really changes.
void LaptopModeToggled(Fl_Widget*, void* data)
{
    auto& dialog = *static_cast<SettingsDialog*>(data);
    const bool on = dialog.laptopMode->value() != 0;
    if (on == dialog.laptopWasOn)
        return;
    dialog.laptopWasOn = on;
    if (on) {
        dialog.strength->activate();
        dialog.hotkey->activate();
    } else {
        dialog.strength->deactivate();
        dialog.hotkey->deactivate();
    }
}

// The retention units as the days they stand for, with their labels; the largest first.
struct RetentionUnit {
    int days;
    int text;
};
constexpr RetentionUnit kRetentionUnits[] = {{365, Text::kYears}, {30, Text::kMonths}, {7, Text::kWeeks}, {1, Text::kDays}};

void ShowRetention(SettingsDialog& dialog, int days)
{
    // Picks the largest unit that divides the days without remainder: 730 shows as 2 years, 60 as
    // 2 months, 45 as 45 days. Zero is divisible by the first unit too and would show as 0 years,
    // so it is held to days.
    int unit = 1;
    for (const RetentionUnit& candidate : kRetentionUnits) {
        if (days != 0 && days % candidate.days == 0) {
            unit = candidate.days;
            break;
        }
    }
    dialog.retentionUnit->SelectValue(unit);
    dialog.retention->value(std::to_string(days / unit).c_str());
}

void StoreSettings(const SettingsDialog& dialog)
{
    SettingsIniFile& settings = Settings();
    settings.saveFormSizes = dialog.saveFormSizes->value() != 0;
    settings.laptopModeActive = dialog.laptopMode->value() != 0;
    settings.laptopModeStrength = static_cast<int>(dialog.strength->value());
    settings.laptopModeHotkey = dialog.hotkey->recordedKey;
    settings.testSegPresentRetry = FieldNumber(*dialog.segmentRetry, 0);
    settings.telegramRetry = FieldNumber(*dialog.telegramRetry, 0);
    // An empty field gives 0, which is stored as 0; a 1 left standing is raised to 2.
    int delay = FieldNumber(*dialog.couplerDelay, 0);
    // The field lets a leading 1 through so that 10 to 19 and 100 can be typed at all.
    if (delay != 0 && delay < kLowestCouplerDelay)
        delay = kLowestCouplerDelay;
    settings.vhzDelay = delay;
    settings.iPortGlobal = FieldNumber(*dialog.iPortGlobal, kEmptyIPortGlobal);
    settings.iPortSegment = FieldNumber(*dialog.iPortSegment, kEmptyIPortSegment);
    // The settings file keeps it scrambled; the field never shows it.
    settings.gatewaySecurityPassword = dialog.securityPassword->value();
    settings.busMonitorLineCap =
        std::clamp(FieldNumber(*dialog.monitorLineCap, SettingsIniFile::kDefaultBusMonitorLineCap),
                   SettingsIniFile::kLeastBusMonitorLineCap, SettingsIniFile::kMostBusMonitorLineCap);
    // With nothing selected the stored value stays: -1 is no bus id and no retention.
    if (const int busId = dialog.busId->GetSelectedValue(); busId >= 0)
        settings.vekPlusId = busId;
    // Stored in days: 3 with weeks is 21. The unit itself is not kept, so 14 entered as days comes
    // back as 2 weeks at the next opening. Even 9999 years, the field's most, is 3649635 days and
    // fits an int.
    if (const int unit = dialog.retentionUnit->GetSelectedValue(); unit >= 0)
        settings.retentionTimeErrorLog = FieldNumber(*dialog.retention, 0) * unit;
    settings.Write();
}

}  // namespace

void SetProjectDirField(Fl_Input& field, std::string path)
{
    // A path that is no folder is cut at its last separator, so a chosen file stands for the
    // folder holding it: D:\Projects\House.kve becomes D:\Projects. Text without a separator
    // becomes empty and so selects the default.
    if (!IsFolder(path)) {
        const std::size_t cut = LastPathSeparator(path);
        path = cut == std::string::npos ? std::string() : path.substr(0, cut);
    }
    // On refusal the typed text stays in the field while the stored folder is unchanged; closing
    // the dialog does not store it either, as StoreSettings skips this field.
    if (!path.empty() && !IsFolder(path)) {
        ShowMessageBox(kInformationBox, FormatLangText(Text::kFolderDoesNotExist, Utf8Prefix(path, kNoticePathChars)));
        return;
    }
    // Stored before the empty path is replaced for display, so the settings keep the empty text
    // that means the default and not the documents folder's present path.
    Settings().projectDir = path;
    Settings().Write();
    if (path.empty())
        GetDocumentsFolder(path);
    field.value(path.c_str());
}

void ProgramSettingsDialog()
{
    ClosePopupMenus();
    SettingsIniFile& settings = Settings();
    SettingsDialog dialog;
    auto* window = new Fl_Window(600, 336);
    window->copy_label(LangText(Text::kProgramSettings).c_str());
    AddDialogTopBar(600);
    AddHelpKey(kStartHelpPage);

    dialog.projectDir = new KIVInput(210, 16, 360, 18, 20, 190, LangText(Text::kProjectsFolder).c_str());
    std::string projects;
    GetProjectsFolder(projects);
    dialog.projectDir->value(projects.c_str());
    // Leaving the field or pressing Enter reports the path. Reporting every keystroke would cut
    // half-typed paths to their parent folder and write that to the settings.
    dialog.projectDir->when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
    dialog.projectDir->callback(ProjectDirTyped);
    auto* chooser = new Fl_Button(570, 16, 18, 18);
    chooser->image(GetThemedIcon(kIconOpenFolder));
    chooser->callback(ChooseProjectDir, &dialog);

    dialog.saveFormSizes = new Fl_Check_Button(20, 48, 200, 18);
    dialog.saveFormSizes->copy_label(LangText(Text::kKeepWindowSizes).c_str());
    dialog.saveFormSizes->value(settings.saveFormSizes ? 1 : 0);
    dialog.laptopMode = new Fl_Check_Button(20, 80, 200, 18);
    dialog.laptopMode->copy_label(LangText(Text::kLaptopMode).c_str());
    dialog.laptopMode->value(settings.laptopModeActive ? 1 : 0);
    // Has to match the check button at the start: with the mode stored as on and false left here,
    // the first click to switch it off would look like no change and be ignored.
    dialog.laptopWasOn = settings.laptopModeActive;
    dialog.laptopMode->callback(LaptopModeToggled, &dialog);
    dialog.strength = new Fl_Hor_Slider(210, 80, 100, 18);
    dialog.strength->copy_label(LangText(Text::kStrength).c_str());
    dialog.strength->align(FL_ALIGN_RIGHT);
    dialog.strength->bounds(33, 90);
    dialog.strength->step(1);
    dialog.strength->value(settings.laptopModeStrength);
    dialog.hotkey = new KIVHotkeyInput(400, 80, 130, 18);
    dialog.hotkey->copy_tooltip(LangText(Text::kHotkey).c_str());
    dialog.hotkey->recordedKey = settings.laptopModeHotkey;
    dialog.hotkey->ShowState();

    AddLabel(20, 112, 200, LangText(Text::kBus));
    AddFrame(5, 136, 590, 128);
    dialog.segmentRetry = NumberField(210, 144, 20, LangText(Text::kSegmentTestRetries), 0, 255);
    ShowNumber(*dialog.segmentRetry, settings.testSegPresentRetry);
    dialog.telegramRetry = NumberField(210, 176, 20, LangText(Text::kTelegramRetries), 0, 255);
    ShowNumber(*dialog.telegramRetry, settings.telegramRetry);
    dialog.busId = new KIVIndexChoice(520, 144, 40, 18, 330, 190, LangText(Text::kBusIdOfKIVVEK).c_str());
    for (int id = 1; id <= 4; ++id)
        dialog.busId->AddItem(id, std::to_string(id));
    dialog.busId->SelectValue(settings.vekPlusId);
    dialog.couplerDelay = NumberField(520, 176, 330, LangText(Text::kCouplerDelayMs), 1, 100);
    ShowNumber(*dialog.couplerDelay, settings.vhzDelay);
    dialog.iPortGlobal = NumberField(210, 208, 20, LangText(Text::kGlobalIPortTunnels), 1, 50);
    ShowNumber(*dialog.iPortGlobal, settings.iPortGlobal);
    dialog.iPortSegment = NumberField(520, 208, 330, LangText(Text::kIPortTunnelsPerSegment), 1, 15);
    ShowNumber(*dialog.iPortSegment, settings.iPortSegment);
    dialog.securityPassword = new KIVInput(240, 240, 80, 18, 20, 215, LangText(Text::kGatewaySecurityPassword).c_str());
    dialog.securityPassword->type(FL_SECRET_INPUT);
    dialog.securityPassword->maximum_size(kSecurityPasswordBytes);
    dialog.securityPassword->value(settings.gatewaySecurityPassword.c_str());
    // Typed digit by digit, so the field takes any count up to the most; the store clamps it.
    dialog.monitorLineCap = new KIVInput(490, 240, 70, 18, 330, 155, LangText(Text::kBusMonitorLines).c_str());
    dialog.monitorLineCap->numeric = true;
    dialog.monitorLineCap->minValue = 0;
    dialog.monitorLineCap->maxValue = SettingsIniFile::kMostBusMonitorLineCap;
    ShowNumber(*dialog.monitorLineCap, settings.busMonitorLineCap);

    AddLabel(20, 272, 200, LangText(Text::kLogging));
    AddFrame(5, 296, 590, 32);
    dialog.retention = NumberField(330, 304, 20, LangText(Text::kKeepErrorLogFor), 0, 9999);
    dialog.retentionUnit = new KIVIndexChoice(380, 304, 110, 18);
    // Added in reverse, smallest unit first, while the table itself must stay largest first for
    // ShowRetention. An item's value is its number of days, which StoreSettings multiplies by.
    for (auto unit = std::rbegin(kRetentionUnits); unit != std::rend(kRetentionUnits); ++unit)
        dialog.retentionUnit->AddItem(unit->days, LangText(unit->text));
    ShowRetention(dialog, settings.retentionTimeErrorLog);
    window->end();

    PlaceDialog(*window, DialogPlace::OnWorkArea);
    RunModalLoop(*window);
    // Reads the widgets, so it stands between the end of the modal loop and the deletion of the
    // window.
    StoreSettings(dialog);
    Fl::delete_widget(window);
}
