// modulepassworddialogs.cpp — the password change and password question dialogs and the password-field click.
#include "ui/dialogs/modulepassworddialogs.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/modulepassword.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "kivelements/dialogframe.h"
#include "kivelements/iconset.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivlabel.h"
#include "kivelements/modelqueries.h"
#include "ui/dialogs/dialogstexts.h"
#include "ui/dialogs/passwordfieldcheck.h"
#include "ui/dialogs/passwordquestionmemory.h"
#include "ui/viewframe/poolgroup.h"
#include "protocol/sendrequestkind.h"
#include "ui/dialogs/connectdialog.h"
#include "ui/kit/messageboxes.h"
#include "ui/services/modulecaption.h"

namespace {

// Runs two modal dialogs, one that changes a module's password and one that asks for it, and
// starts the change from a click on a password field. A changed password goes into the model
// before a request to enter programming mode is posted. A code given to the question goes to a
// component or a module, and on request to all modules; the sets of answered and skipped modules
// steer later questions. Each dialog's state lives on the stack of the function that runs the
// loop, and the callbacks get its address.
constexpr int kPwAskFieldWidth = 110;
constexpr std::uint8_t kPwPasswordChangeReason = 5;   // why the module is asked into programming mode
// Cancel writes this text into the inputs. The question dialog has no other sign of Cancel, so the
// text must not turn into a usable code when it is read after the loop.
constexpr const char* kPwCancelMark = "\n";

// The code the question dialog stored last; it presets the next question. Memory only.
std::string& LastEnteredCode()
{
    static std::string code;
    return code;
}

Fl_Input* AddPasswordInput(int x, int y, bool* emptied)
{
    auto* input = new Fl_Input(x, y, 50, 18);
    input->type(FL_SECRET_INPUT);
    input->maximum_size(static_cast<int>(kModulePasswordLength));
    input->box(FL_THIN_DOWN_BOX);
    input->color(FL_WHITE);
    input->copy_tooltip(LangText(Text::kAccessCode).c_str());
    input->callback(cb_checkPasswordInput, emptied);
    return input;
}

KIVLabel* AddPasswordLabel(int y, int text)
{
    auto* label = new KIVLabel(20, y, 200, 18, nullptr);
    label->copy_label(LangText(text).c_str());
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    return label;
}

Fl_Button* AddShowButton(int x, int y)
{
    auto* button = new Fl_Button(x, y, 18, 18);
    button->box(FL_NO_BOX);
    button->image(GetThemedIcon(kIconEye));
    button->copy_tooltip(LangText(Text::kShow).c_str());
    return button;
}

// Shows the inputs' characters or hides them again; the button tells what a press will do.
void SetPasswordsShown(Fl_Button& button, std::initializer_list<Fl_Input*> inputs, bool shown)
{
    for (Fl_Input* input : inputs) {
        input->type(shown ? FL_NORMAL_INPUT : FL_SECRET_INPUT);
        input->redraw();
    }
    button.image(GetThemedIcon(shown ? kIconEyeStruck : kIconEye));
    button.copy_tooltip(LangText(shown ? Text::kPwHideTip : Text::kShow).c_str());
    button.redraw();
}

// The input's type is the sole record of the show state, which is why the show buttons toggle from
// it. input_type leaves out FLTK's read-only and wrap bits.
bool IsPasswordShown(const Fl_Input& input) { return input.input_type() != FL_SECRET_INPUT; }

struct PasswordChangeDialog {
    int segment = 0;
    int module = 0;
    Fl_Input* current = nullptr;
    Fl_Input* fresh = nullptr;
    Fl_Input* repeat = nullptr;
    KIVLabel* repeatLabel = nullptr;
    Fl_Button* showButton = nullptr;
    bool emptied = false;
    bool accepted = false;
};

// held starts out filled with the no-password byte, so when the model supplies nothing the
// comparison is made against that and not against zeros. Text that gives no password never
// matches.
bool IsModulesCurrentPassword(const PasswordChangeDialog& dialog)
{
    ModulePassword held{};
    held.fill(kNoModulePasswordByte);
    GetModulePassword(LiveModel(), dialog.segment, dialog.module, held, ModuleData::PasswordKind::Current);
    const std::optional<ModulePasswordBytes> given = ModulePasswordFromInput(dialog.current->value());
    return given && *given == held;
}

// Each failed test returns with the window still open; accepted is set only once all have passed.
// The emptied flag is cleared as it is read, so the next press is judged normally.
void cb_changeAccept(Fl_Widget* button, void* data)
{
    auto& dialog = *static_cast<PasswordChangeDialog*>(data);
    // The press that took the focus from an input the check just emptied only lets the user see it.
    if (std::exchange(dialog.emptied, false))
        return;
    for (Fl_Input* input : {dialog.current, dialog.fresh, dialog.repeat})
        if (!CheckPasswordField(*input))
            return;
    // In show mode the repetition is hidden: the user sees what is typed.
    if (dialog.repeat->visible() && std::strcmp(dialog.fresh->value(), dialog.repeat->value()) != 0) {
        ShowMessageBox(kErrorBox, LangText(Text::kNewPasswordAndItsRepetitionDiffer));
        return;
    }
    // A wrong current password is said at once, while the user can still correct it.
    if (!IsModulesCurrentPassword(dialog)) {
        ShowMessageBox(kErrorBox, LangText(Text::kOldPasswordIsWrong));
        return;
    }
    dialog.accepted = true;
    button->window()->hide();
}

void cb_changeCancel(Fl_Widget* button, void* data)
{
    auto& dialog = *static_cast<PasswordChangeDialog*>(data);
    for (Fl_Input* input : {dialog.current, dialog.fresh, dialog.repeat})
        input->value(kPwCancelMark);
    button->window()->hide();
}

// The state is taken from the current password's input and applied to it and the new one. The
// repetition is only hidden: its text stays, and cb_changeAccept compares it again once it is
// visible.
void cb_changeShow(Fl_Widget*, void* data)
{
    auto& dialog = *static_cast<PasswordChangeDialog*>(data);
    const bool show = !IsPasswordShown(*dialog.current);
    SetPasswordsShown(*dialog.showButton, {dialog.current, dialog.fresh}, show);
    if (show) {
        dialog.repeatLabel->hide();
        dialog.repeat->hide();
    } else {
        dialog.repeatLabel->show();
        dialog.repeat->show();
    }
}

// There is no accepted flag as in PasswordChangeDialog; the outcome is read from the text left in
// code.
struct PasswordAskDialog {
    Fl_Input* code = nullptr;
    Fl_Button* showButton = nullptr;
    Fl_Check_Button* forAll = nullptr;
    bool emptied = false;
};

void cb_askAccept(Fl_Widget* button, void* data)
{
    auto& dialog = *static_cast<PasswordAskDialog*>(data);
    if (!std::exchange(dialog.emptied, false) && CheckPasswordField(*dialog.code))
        button->window()->hide();
}

void cb_askCancel(Fl_Widget* button, void* data)
{
    static_cast<PasswordAskDialog*>(data)->code->value(kPwCancelMark);
    button->window()->hide();
}

void cb_askShow(Fl_Widget*, void* data)
{
    auto& dialog = *static_cast<PasswordAskDialog*>(data);
    SetPasswordsShown(*dialog.showButton, {dialog.code}, !IsPasswordShown(*dialog.code));
}

// The new window remains FLTK's current group, so widgets created afterwards join it until the
// caller calls end().
Fl_Window* MakePasswordWindow(int height)
{
    ClosePopupMenus();
    auto* window = new Fl_Window(350, height);
    window->copy_label(LangText(Text::kChangePassword).c_str());
    AddDialogTopBar(window->w());
    return window;
}

// data must point to the struct both callbacks cast it to, as nothing checks the type behind the
// void pointer.
void AddOkAndEsc(int y, Fl_Callback* accept, Fl_Callback* cancel, void* data)
{
    auto* ok = new KIV_Button_shortcut(20, y, 50, 18, "OK");
    MakeOkButton(*ok);
    ok->callback(accept, data);
    auto* esc = new Fl_Button(250, y, 80, 18);
    esc->copy_label(LangText(Text::kCancel).c_str());
    MakeEscButton(*esc);
    esc->callback(cancel, data);
}

// The question in the window's body as well: a window manager cuts a long title.
void AddPasswordQuestion(const std::string& question, bool refusedBefore)
{
    const std::string text = refusedBefore ? LangText(Text::kModuleDidNotAcceptPasswordEntered) + " " + question : question;
    auto* box = new Fl_Box(20, 6, 310, 48);
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    box->labelfont(FL_HELVETICA_BOLD);
    box->copy_label(text.c_str());
}

// The code stands for every module from now on, the connect dialog's access code included.
void UseCodeForAllModules(const ModulePasswordBytes& code)
{
    SetPasswordForAll(LiveModel(), code);
    if (Connect* connect = ConnectDialog())
        connect->accessCode->value(ModulePasswordInputText(code).c_str());
}

}  // namespace

// Only hands back the new password; storing it and posting the request are left to the caller.
// password stays untouched on false.
bool ChangeModulePassword(int segment, int module, ModulePasswordBytes& password)
{
    PasswordChangeDialog dialog;
    dialog.segment = segment;
    dialog.module = module;
    Fl_Window* window = MakePasswordWindow(160);
    new Fl_Box(FL_ENGRAVED_FRAME, 15, 8, 320, 32, nullptr);
    AddPasswordLabel(16, Text::kOldPassword);
    dialog.current = AddPasswordInput(230, 16, &dialog.emptied);
    new Fl_Box(FL_ENGRAVED_FRAME, 15, 56, 320, 64, nullptr);
    AddPasswordLabel(64, Text::kNewPassword);
    dialog.fresh = AddPasswordInput(230, 64, &dialog.emptied);
    dialog.repeatLabel = AddPasswordLabel(96, Text::kRepeatPassword);
    dialog.repeat = AddPasswordInput(230, 96, &dialog.emptied);
    AddOkAndEsc(128, cb_changeAccept, cb_changeCancel, &dialog);
    dialog.showButton = AddShowButton(300, 16);
    dialog.showButton->callback(cb_changeShow, &dialog);
    window->end();
    PlaceDialog(*window, DialogPlace::OnWorkArea);
    RunModalLoop(*window);
    const std::optional<ModulePasswordBytes> fresh = ModulePasswordFromInput(dialog.fresh->value());
    Fl::delete_widget(window);
    // A window closed without OK can still hold a valid text, so the parsed password alone does
    // not suffice.
    if (!dialog.accepted || !fresh)
        return false;
    password = *fresh;
    return true;
}

// True means a code was given and stored. False comes from the flag for all modules being set,
// from a module skipped before, or from this question being left without a usable code.
bool AskModulePassword(int segment, int module, bool isComponent)
{
    AllModuleData& model = LiveModel();
    if (model.GetFlags(ModelFlag::kPasswordForAll) != 0)
        return false;
    // The bus names the own segment 0; the question names the segment as the tree shows it.
    const int projectSegment = segment == 0 ? model.OwnSegment() : segment;
    // The key uses the project's number, so segment 0 and the own number share one entry: with own
    // segment 7, questions for S0 M10 and S7 M10 both become {7, 10}.
    const PasswordQuestionKey key{projectSegment, module};
    if (SkippedThisConnection().contains(key))
        return false;
    PasswordAskDialog dialog;
    // The question box covers y 6 to 54, so everything after it is moved down by 54: the heading
    // to 60, the code to 102, the buttons to 166, in a window 198 high.
    constexpr int kBelowQuestion = 54;
    Fl_Window* window = MakePasswordWindow(144 + kBelowQuestion);
    const std::string question = FormatLangText(Text::kWhatIsPasswordOfModule, ModuleCaption(model, projectSegment, module));
    window->copy_label(question.c_str());
    AddPasswordQuestion(question, AnsweredThisConnection().contains(key));
    auto* heading = new Fl_Box(20, 6 + kBelowQuestion, 310, 38);
    heading->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    heading->copy_label(LangText(Text::kEscapeSkipsThisModuleUntilNext).c_str());
    dialog.code = AddPasswordInput(130, 48 + kBelowQuestion, &dialog.emptied);
    dialog.code->size(kPwAskFieldWidth, dialog.code->h());
    dialog.code->copy_label(LangText(Text::kPassword).c_str());
    dialog.code->align(FL_ALIGN_LEFT);
    dialog.code->value(LastEnteredCode().c_str());
    dialog.showButton = AddShowButton(130 + kPwAskFieldWidth + 10, 48 + kBelowQuestion);
    dialog.showButton->callback(cb_askShow, &dialog);
    dialog.forAll = new Fl_Check_Button(20, 80 + kBelowQuestion, 230, 18);
    dialog.forAll->copy_label(LangText(Text::kUseForAllModules).c_str());
    AddOkAndEsc(112 + kBelowQuestion, cb_askAccept, cb_askCancel, &dialog);
    window->end();
    PlaceDialog(*window, DialogPlace::OnWorkArea);
    RunModalLoop(*window);
    const std::optional<ModulePasswordBytes> code = ModulePasswordFromInput(dialog.code->value());
    const bool forAll = dialog.forAll->value() != 0;
    Fl::delete_widget(window);
    // The flag is set whether or not a code was given, and while it is set this function returns
    // false at its first test.
    if (forAll)
        model.SetFlags(ModelFlag::kPasswordForAll);
    // An entry that gives no code, or one starting with the no-password byte, counts as skipped:
    // the key keeps this module from being asked again while it is in the set.
    if (!code || (*code)[0] == kNoModulePasswordByte) {
        SkippedThisConnection().insert(key);
        return false;
    }
    AnsweredThisConnection().insert(key);
    if (forAll) {
        UseCodeForAllModules(*code);
        FILE_LOG->info("AskModulePassword: the code given for S{} M{} is used for all modules", segment, module);
    }
    if (isComponent)
        GiveUnprogComponentPassword(model, segment, module, *code);
    else
        SetModulePassword(model, segment, module, *code, ModuleData::PasswordKind::Current);
    LastEnteredCode() = ModulePasswordInputText(*code);
    return true;
}

void ClickModulePasswordField(PoolGroup& view)
{
    // The dialog's event loop may delete the view, so segment and module are copied first and the
    // view is touched later only if the tracker still finds it.
    Fl_Widget_Tracker tracker(&view);
    const int segment = view.segment;
    const int module = view.module;
    ModulePassword fresh{};
    bool changed = false;
    if (QueryConnected())
        changed = ChangeModulePassword(segment, module, fresh);
    else
        ShowMessageBox(kInformationBox, LangText(Text::kConnectToBusFirst));
    if (!changed) {
        // The Escape that closed the dialog must not close the view's window as well.
        if (!tracker.deleted())
            view.IgnoreNextEscape();
        return;
    }
    // Stored as the new password, apart from the current one, and before the request is posted, so
    // it is in place when the request is handled.
    SetModulePassword(LiveModel(), segment, module, fresh, ModuleData::PasswordKind::New);
    FILE_LOG->info("ClickModulePasswordField: S{} M{} takes a new password in programming mode", segment, module);
    // Asked a second time because the connection may have ended while the dialog was open. Without
    // it no request goes out, though the new password stays in the model.
    if (QueryConnected())
        SendRequestMailbox.TryPush({SendRequestKind::EnterProgMode,
                                    static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(module),
                                    kPwPasswordChangeReason, 0});
}

// A field outside any pool group yields null and the click does nothing.
void cb_modulePasswordField(Fl_Widget* field, void*)
{
    if (PoolGroup* view = FindPoolGroupOf(field))
        ClickModulePasswordField(*view);
}
