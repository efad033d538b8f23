// globalstepconfig.cpp — the dimming-step dialog: listing, proposal, the question and the two refusals.
#include "ui/dialogs/globalstepconfig.h"

#include <fmt/format.h>
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/mailboxes.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/projectfiles/kivprojectsettings.h"
#include "database/access/parameteraccess.h"
#include "database/queries/steplisting.h"
#include "kivelements/dialogframe.h"
#include "kivelements/iconset.h"
#include "ui/dialogs/dialogstexts.h"
#include "ui/viewframe/viewsave.h"
#include "protocol/sendrequestkind.h"
#include "ui/kit/intervalwindowparts.h"
#include "ui/kit/messageboxes.h"

namespace {

// The numbers are the positions of the choice's entries, in the order the constructor adds them.
// They also go on unchanged as the new setting to SetConfigBit14 and the key view check, so new
// entries or another order would change what is written.
constexpr int kChoose200 = 0;
constexpr int kChoose50 = 1;
constexpr int kLeaveSteps = 2;
// FLTK reads the widths up to the closing 0 and keeps the pointer instead of a copy, so the array
// must outlive the browser.
constexpr int kStepColumnWidths[] = {75, 150, 150, 0};
constexpr Fl_Align kCaptionAlign = 29;   // top, left, right, inside

}  // namespace

// ListStepModes reads the live model once; its mode sets both the number in the caption and the
// proposed entry, its lines fill the list. Later model changes do not reach an open dialog.
GlobalStepConfig::GlobalStepConfig(const std::string& title, int x, int y) : Fl_Window(x, y, kWidth, kHeight)
{
    copy_label(title.c_str());
    const StepListing listing = ListStepModes(LiveModel());
    listMode_ = listing.mode;
    AddTopStripe(*this);
    caption = AddWindowLabel(0, 4, w(), 64, FormatLangText(Text::kTheseModulesWorkWithDimmingSteps, listMode_ == kStepListManyOld ? 200 : 50));
    caption->box(FL_NO_BOX);
    caption->align(kCaptionAlign);
    list = new Fl_Browser(0, 36, w(), 224);
    list->column_widths(kStepColumnWidths);
    list->column_char('\t');
    list->add(fmt::format("{}\t{}\t{}", LangText(Text::kModules_326), LangText(Text::kName), LangText(Text::kComment)).c_str());
    for (const std::string& line : listing.lines)
        list->add(line.c_str());
    choice = new Fl_Choice(10, 268, 380, 20);
    for (int text : {Text::k200Steps_1576, Text::k50Steps_1575, Text::kPerModule_1577})
        choice->add(LangText(text).c_str());
    // The listing's mode is used directly as an entry position, so its values must keep to the
    // order of the kChoose constants.
    choice->value(listMode_);
    ok = new Fl_Button(400, 268, 80, 20, "OK");
    ok->callback(cb_ok, this);
    end();
    // FLTK's own close action would only hide the window. Deletion is left to Fl::delete_widget,
    // which waits for the event loop, because this callback still runs on the window.
    callback([](Fl_Widget* window, void*) {
        window->hide();
        Fl::delete_widget(window);
    });
}

// The question and both refusals come before the first change, so leaving at any of them keeps the
// model as it was.
void GlobalStepConfig::Apply(int index)
{
    if (index == kLeaveSteps)
        return;
    const std::string yes = LangText(Text::kYes);
    const std::string no = LangText(Text::kNo);
    const int answer = ShowQuestion(LangText(Text::kProjectProperties).c_str(), FormatLangText(Text::kSwitchEveryModuleToDimmingSteps, index == kChoose200 ? 200 : 50),
                                    yes.c_str(), no.c_str(), nullptr, 0, GetThemedIcon(kIconQuestion));
    if (answer != 0)
        return;
    AllModuleData& model = LiveModel();
    // Only 200 steps need support from every module; the switch to 50 passes without this test.
    if (index == kChoose200 && !AllModulesSupportConfigBit14(model)) {
        ShowMessageBox(kErrorBox, LangText(Text::kNotEveryModuleSupports200Steps));
        return;
    }
    if (HasOpenKeyViewForConfigBit14(model, index)) {
        ShowMessageBox(kErrorBox, LangText(Text::kKeyViewsMustBeClosedFirst));
        return;
    }
    if (IsBusConnected())
        ApplyOnTheBus(model, index);
    else
        SetConfigBit14(model, -1, -1, index);
    RefreshOpenPoolWindows(-1, -1);
}

// Online the modules take the choice at once. The bus side switches every module still on 200
// steps to 50 itself, after the key commands aimed at them were adapted here; a switch to 200
// steps is programmed module by module. Either way the adapted key tables are programmed too.
void GlobalStepConfig::ApplyOnTheBus(AllModuleData& model, int index)
{
    // This branch changes only the key commands in the model and leaves the modules' own switch to
    // the request pushed after it.
    if (index == kChoose50) {
        AdaptKeyCommandsForConfigBit14(model, 1);
        SendRequestMailbox.Push({SendRequestKind::ChangeAllProperties, 0, 0, 0, 0});
    } else {
        SetConfigBit14(model, -1, -1, index);
    }
    PostProgrammingRequests();
}

void GlobalStepConfig::cb_ok(Fl_Widget*, void* data)
{
    auto* dialog = static_cast<GlobalStepConfig*>(data);
    // Hidden first, the dialog is out of the way of the question. It is queued for deletion only
    // after Apply, since the question runs the event loop, which would delete it too early.
    dialog->hide();
    dialog->Apply(dialog->choice->value());
    Fl::delete_widget(dialog);
}

// Returns at once, without waiting for an answer. The dialog owns itself, so the caller must not
// delete it or use the pointer after it closes.
GlobalStepConfig* OpenGlobalStepConfig()
{
    auto* dialog = new GlobalStepConfig(LangText(Text::kDimmingSteps), 0, 0);
    PlaceDialog(*dialog, DialogPlace::OnWorkArea);
    dialog->show();
    return dialog;
}
