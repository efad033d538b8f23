// commandeditor.cpp — the command editor dialog: the window, the target it edits for, the category choice and its panel, OK and ESC.
#include "ui/commandeditor/commandeditor.h"

#include <optional>

#include <fmt/format.h>
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/segmentprefix.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/codecs/commandcategories.h"
#include "database/comments/commentaccess.h"
#include "database/modelcomponents.h"
#include "database/access/parameteraccess.h"
#include "database/moduleareas.h"
#include "kivelements/buildinto.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivlabel.h"
#include "ui/commandeditor/commandeditorrecord.h"
#include "ui/commandeditor/commandeditorsend.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/commandeditor/commentlabels.h"
#include "ui/kit/messageboxes.h"
#include "ui/services/toolwindows.h"

namespace {

namespace Cat = CommandCategory;

constexpr int kEditorWidth = 600;
constexpr int kEditorHeight = 512;
// These limits count bytes, not characters; an umlaut takes two in UTF-8.
constexpr std::size_t kEditorNameBytes = 64;
constexpr std::size_t kSideTextBytes = 49;
constexpr std::size_t kTitleBytes = 149;
constexpr int kFirstAskedModule = 5;
constexpr std::uint8_t kPlaceholderType = 11;
constexpr std::int32_t kPlaceholderFirmware = 0xFFFFFF;   // later than every gate
constexpr std::int32_t kKeySendPlaceholderFirmware = 0x0A0C14;
constexpr int kKeySendPseudoModule = 4;
constexpr Fl_Color kNoteColour = 88;

// Takes the text by value, so the caller's string stays whole and the shortened copy is returned.
std::string CutText(std::string text, std::size_t bytes)
{
    CutUtf8(text, bytes);
    return text;
}

void ReadTarget(CommandEditorState& editor)
{
    const bool programSource = CommandEditorIsProgramSource();
    // The editor state outlives one opening. Names are emptied first, because a lookup that is
    // skipped below would otherwise leave the previous name standing.
    editor.sourceName.clear();
    // Only when the program sends to a group is the source name not looked up; EditorTitle writes
    // a fixed text for the program anyway.
    editor.targetName.clear();
    if (!programSource || !editor.group)
        GetModuleName(LiveModel(), editor.sourceSegment, editor.sourceModule, editor.sourceName);
    if (editor.group)
        GetGroupName(LiveModel(), editor.targetSegment, editor.targetNumber, editor.targetName, kEditorNameBytes + 1);
    else
        GetModuleName(LiveModel(), editor.targetSegment, editor.targetNumber, editor.targetName);
    editor.sourceName = CutText(editor.sourceName, kEditorNameBytes);
    editor.targetName = CutText(editor.targetName, kEditorNameBytes);
}

// Empty when the project does not know the target; PrepareCommandEditor then asks the user and
// works with a placeholder. A group is judged by the identity found for its lowest firmware.
std::optional<ModuleIdentity> TargetIdentity(const CommandEditorState& editor)
{
    return editor.group ? GetGroupLowestFirmware(LiveModel(), editor.targetSegment, editor.targetNumber)
                        : GetModuleIdentity(LiveModel(), editor.targetSegment, editor.targetNumber);
}

bool StepsOfTarget(const CommandEditorState& editor)
{
    std::uint32_t word = 0;
    // For a group the word of the module numbered like the group decides; which member should
    // is not settled.
    if (!GetConfigWord(LiveModel(), editor.targetSegment, editor.targetNumber, word))
        return true;
    return (word & kStepModeBit) != 0;
}

// False when the user declines to edit for a target the project does not know.
bool AcceptUnknownTarget(const CommandEditorState& editor)
{
    // Targets below 5 are not asked about; they go straight on to the placeholder identity.
    if (editor.targetNumber < kFirstAskedModule)
        return true;
    const std::string prefix = FormatSegmentPrefix(editor.targetSegment, false, 0, false);
    const std::string text = editor.group ? FormatLangText(Text::kGroupGHasNoKnownMember, prefix, editor.targetNumber)
                                          : FormatLangText(Text::kModuleMIsNotKnownIn, prefix, editor.targetNumber);
    // Answer 0 is the first button, OK; any other answer declines.
    return AskQuestion(LangText(Text::kUnprogrammedComponent).c_str(), text, LangText(Text::kOK).c_str(), LangText(Text::kCancel).c_str(), nullptr, 1) == 0;
}

ModuleIdentity PlaceholderIdentity(int targetNumber)
{
    ModuleIdentity identity;
    identity.hardwareType = kPlaceholderType;
    // The pseudo module 4 gets its own firmware value; other unknown targets get the latest one,
    // so that no firmware gate hides a category from them.
    identity.firmwareDate = targetNumber == kKeySendPseudoModule ? kKeySendPlaceholderFirmware : kPlaceholderFirmware;
    return identity;
}

std::string EditorTitle(const CommandEditorState& editor)
{
    const std::string source =
        CommandEditorIsProgramSource()
            ? std::string("VEK+")
            : fmt::format("{}M{} {}", FormatSegmentPrefix(editor.sourceSegment, false, 0, false), editor.sourceModule,
                          editor.sourceName);
    const std::string target = fmt::format("{}{}{} {}", FormatSegmentPrefix(editor.targetSegment, false, 0, false),
                                           editor.group ? 'G' : 'M', editor.targetNumber, editor.targetName);
    // Each side is cut on its own first, so a long source name cannot push the target out of the
    // title. Two sides of 49 bytes, the colon, the blanks and the three-byte arrow take 105 bytes,
    // which leaves 44 of the 149 for the leading text.
    return CutText(fmt::format("{}: {} \xE2\x86\x92 {}", LangText(Text::kEditCommand), CutText(source, kSideTextBytes),
                               CutText(target, kSideTextBytes)),
                   kTitleBytes);
}

void RemovePanel()
{
    CommandEditorWindow& ui = CommandEditor().ui;
    if (!ui.panel)
        return;
    // The panel leaves the window at once, but delete_widget frees it only when the event loop
    // gets to it, so this may run inside a callback. The pointer is cleared because a null panel
    // is the sign that none is shown.
    ui.window->remove(ui.panel);
    Fl::delete_widget(ui.panel);
    ui.panel = nullptr;
}

void OnCommandCategoryChanged(Fl_Widget*, void*)
{
    CommandEditorWindow& ui = CommandEditor().ui;
    // Swaps the panel for the one of the chosen category. What belongs to the old panel goes
    // first: the kept record, the panel itself, the field the OK button points to and the note. A
    // category without a family is left without a panel.
    ForgetKeptCommandRecord();
    RemovePanel();
    // The user data may point to a field of the panel just removed and must not outlive it.
    ui.okButton->user_data(nullptr);
    HideUnavailableNote();
    const int category = ui.categories->GetSelectedValue();
    if (const CommandPanelFamily* family = FindCommandPanelFamily(category)) {
        const BuildInto building(*ui.window);
        ui.panel = family->build();
        // Closes the panel's own group, so that widgets made later do not become part of it.
        ui.panel->end();
        ui.window->end();
    }
    PlaceCommentLabels(category, 0);
    ShowTargetComments(category, 0, 0);
    ui.window->redraw();
}

void AcceptCommandEditor(Fl_Widget*, void*)
{
    // On a refusal the window stays open and ShowCommandEditor goes on waiting.
    if (CommandPanelRefuses())
        return;
    // Hiding ends the loop in ShowCommandEditor, which reads the flag afterwards. It regains
    // control only when this callback has returned, so the flag is set in time.
    CommandEditor().ui.window->hide();
    CommandEditor().cancelled = false;
}

void CancelCommandEditor(Fl_Widget*, void*)
{
    CommandEditor().ui.window->hide();
    CommandEditor().cancelled = true;
}

void SetUpButtons()
{
    CommandEditorWindow& ui = CommandEditor().ui;
    // One window serves both uses, so texts, callback and visible widgets are set again at each
    // opening: with the program as source OK sends and the confirm box shows, otherwise OK accepts
    // and the test button shows.
    const bool programSource = CommandEditorIsProgramSource();
    ui.okButton->copy_label(programSource ? LangText(Text::kSend).c_str() : "OK");
    // Its user data stays: the programming panel's field, while that panel is shown.
    ui.okButton->callback(programSource ? SendEditedCommand : AcceptCommandEditor);
    Fl_Widget* shown = programSource ? static_cast<Fl_Widget*>(ui.answerCheck) : ui.testButton;
    Fl_Widget* hidden = programSource ? static_cast<Fl_Widget*>(ui.testButton) : ui.answerCheck;
    shown->show();
    shown->activate();
    hidden->hide();
    hidden->deactivate();
}

KIVLabel* MakeEditorLabel(int x, int y, int w, int h, const std::string& text)
{
    // The label joins the group that is open at the moment, so this must be called between the
    // window's construction and its end().
    auto* label = new KIVLabel(x, y, w, h, nullptr);
    label->copy_label(text.c_str());
    return label;
}

void BuildEditorWindow(const std::string& title)
{
    CommandEditorWindow& ui = CommandEditor().ui;
    // Runs once, at the first opening; later openings reuse the window. Its constructor opens the
    // group, and every widget made up to end() becomes its child.
    ui.window = new Fl_Double_Window(0, 0, kEditorWidth, kEditorHeight);
    PlaceDialog(*ui.window, DialogPlace::OnWorkArea);
    ui.window->copy_label(title.c_str());
    AddDialogTopBar(kEditorWidth);
    ui.caption = new Fl_Box(10, 8, 150, 18);
    ui.caption->box(FL_NO_BOX);
    ui.caption->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    ui.categories = new KIVIndexChoice(90, 32, 200, 20);
    ui.categories->callback(OnCommandCategoryChanged);
    MakeEditorLabel(10, 32, 80, 18, LangText(Text::kCommand));
    // Room for the German words: "Abbrechen" and "Bestätigen" are wider than the English ones.
    auto* ok = new KIV_Button_shortcut(186, 482, 80, 18);
    ok->shortcut(FL_CTRL + 's');
    ui.okButton = ok;
    auto* esc = new Fl_Button(272, 482, 90, 18);
    esc->copy_label(LangText(Text::kCancel).c_str());
    MakeEscButton(*esc);
    esc->callback(CancelCommandEditor);
    ui.answerCheck = new Fl_Check_Button(368, 482, 98, 18);
    ui.answerCheck->copy_label(LangText(Text::kConfirm).c_str());
    // Ticked when the window is built; SetUpButtons shows or hides the box without touching its
    // value, so the user's choice carries over to the next opening.
    ui.answerCheck->value(1);
    ui.testButton = new Fl_Button(470, 482, 120, 18);
    ui.testButton->copy_label(LangText(Text::kTestCommand).c_str());
    ui.testButton->callback(TestSendEditedCommand);
    ui.unavailableNote = MakeEditorLabel(85, 56, 430, 18, LangText(Text::kCommandIsNotComplete));
    ui.unavailableNote->labelcolor(kNoteColour);
    ui.unavailableNote->hide();
    // The reference lets the assignment fill the array in the editor state rather than a copy of
    // the pointer.
    for (KIVLabel*& label : ui.commentLabels) {
        label = MakeEditorLabel(27, 48, 800, 18, "");
        label->box(FL_NO_BOX);
        label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        label->hide();
    }
    // Has no size and lies outside the window: it is there only to give F1 a callback, which
    // receives the category choice.
    auto* help = new Fl_Button(-10, -10, 0, 0, "?");
    help->shortcut(FL_F + 1);
    help->callback(ShowCommandHelp, ui.categories);
    ui.window->end();
    // Closing by the window manager hides the window with the cancel flag still set.
    ui.window->callback(CancelCommandEditor);
}

void FillPanelFromRecord(bool firstUse, const CommandRecord* current)
{
    CommandEditorState& editor = CommandEditor();
    // At the first use `current` is decoded even when it is null or empty. Later a filled record
    // takes precedence, while a null or empty one falls back to the record stored from an earlier
    // opening.
    if (firstUse || (current && !IsEmptyCommandRecord(*current))) {
        // Only a record that could be decoded is remembered.
        if (DecodeCommandToEditor(current) && current)
            editor.stored = *current;
        return;
    }
    // If both records are empty nothing is decoded and the panel keeps what it shows; with a null
    // `current` the stored record is decoded even when empty.
    if (!IsEmptyCommandRecord(editor.stored) || !current) {
        // Decoding works on the same editor state, so it gets a copy that does not change under
        // it.
        const CommandRecord stored = editor.stored;
        DecodeCommandToEditor(&stored);
    }
}

class EditorToolWindows : public ToolWindows {
public:
    bool ShowCommandEditor(int sourceSegment, int sourceModule, int targetSegment, int targetModule, int groupFlag,
                           const std::string& caption, int flags, CommandRecord& output,
                           const CommandRecord* current) override
    {
        // The leading :: is needed: without it the name would find this method and call itself
        // without end.
        return ::ShowCommandEditor(sourceSegment, sourceModule, targetSegment, targetModule, groupFlag != 0, caption,
                                   flags, output, current);
    }
};

}  // namespace

bool PrepareCommandEditor(int sourceSegment, int sourceModule, int targetSegment, int targetNumber, bool group,
                          const std::string& caption, int flags, const CommandRecord* current)
{
    CommandEditorState& editor = CommandEditor();
    // There is one editor for the whole program. A second request only brings it to the front, and
    // its target and record are dropped.
    if (editor.open) {
        editor.ui.window->take_focus();
        return false;
    }
    editor.sourceSegment = sourceSegment;
    editor.sourceModule = sourceModule;
    editor.targetSegment = targetSegment;
    // Target 0 means the source module: source 20 with target 0 edits for 20. The target segment
    // is taken as given.
    editor.targetNumber = targetNumber == 0 ? sourceModule : targetNumber;
    editor.group = group;
    // A pseudo-module target decides the families alone; the program as source still sends.
    editor.flags = editor.targetNumber == CommandEditorFlag::kKeyTableTarget ||
                           editor.targetNumber == CommandEditorFlag::kKeySendTarget
                       ? editor.targetNumber | (flags & CommandEditorFlag::kProgramSource)
                       : flags;
    // Needs the segments, numbers, group and flags set above, and fills the names the title uses.
    ReadTarget(editor);
    std::optional<ModuleIdentity> identity = TargetIdentity(editor);
    editor.fiftySteps = StepsOfTarget(editor);
    if (!identity) {
        if (!AcceptUnknownTarget(editor)) {
            // At the first use there is no window yet. `open` is still false here, so declining
            // does not block the next request.
            if (editor.ui.window)
                editor.ui.window->hide();
            return false;
        }
        identity = PlaceholderIdentity(editor.targetNumber);
    }
    editor.targetIdentity = *identity;
    const std::string title = EditorTitle(editor);
    ClosePopupMenus();
    // Closing only hides the window, so a window that exists means an earlier opening.
    const bool firstUse = editor.ui.window == nullptr;
    if (firstUse) {
        BuildEditorWindow(title);
    } else {
        editor.ui.window->copy_label(title.c_str());
    }
    editor.ui.caption->copy_label(caption.c_str());
    SetUpButtons();
    ForgetKeptCommandRecord();
    // Uses the flags and the target identity set above. It may run the category callback, which
    // replaces the panel and forgets the kept record, so the record has to be filled in after it.
    FillCommandCategories();
    FillPanelFromRecord(firstUse, current);
    editor.open = true;
    // Cancelled until AcceptCommandEditor says otherwise, so closing in any other way counts as
    // cancel.
    editor.cancelled = true;
    if (!firstUse)
        editor.ui.window->take_focus();
    // Modal: the view or tool that waits for the record must not close or change under it.
    editor.ui.window->set_modal();
    editor.ui.window->show();
    FILE_LOG->info("CommandEditorOpened flags {} target {} {}", editor.flags, editor.targetSegment,
                   editor.targetNumber);
    return true;
}

bool ShowCommandEditor(int sourceSegment, int sourceModule, int targetSegment, int targetNumber, bool group,
                       const std::string& caption, int flags, CommandRecord& output, const CommandRecord* current)
{
    // On this way out `output` is not written, unlike after a cancel.
    if (!PrepareCommandEditor(sourceSegment, sourceModule, targetSegment, targetNumber, group, caption, flags,
                              current))
        return false;
    CommandEditorState& editor = CommandEditor();
    // Runs the event loop until a callback hides the window; the caller is held here, but drawing
    // and timers go on.
    while (editor.ui.window->shown() && editor.ui.window->visible())
        Fl::wait();
    // Until this line PrepareCommandEditor turns every further request away. Whoever calls it
    // directly gets `open` set and has no loop that clears it.
    editor.open = false;
    if (editor.cancelled) {
        // After a cancel the caller gets its own record back, or the empty one if it gave none.
        output = current ? *current : kEmptyCommandRecord;
        return false;
    }
    // OK alone does not make the result true; the panel's values must also encode into a record.
    return EncodeCommandFromEditor(output);
}

void FillCommandCategories()
{
    const CommandEditorState& editor = CommandEditor();
    KIVIndexChoice& choice = *editor.ui.categories;
    // Read before the list is emptied, so that the same category can be chosen again below.
    const int remembered = choice.GetSelectedValue();
    choice.clear();
    choice.values.clear();
    choice.redraw();
    for (int category = Cat::kNone; category <= Cat::kLast; ++category) {
        // Categories up to kUnprogrammed are listed without needing a panel; later ones appear
        // only when a panel family exists for them. The flags and the target's identity must allow
        // either kind.
        const bool hasPanel = category <= Cat::kUnprogrammed || FindCommandPanelFamily(category) != nullptr;
        if (hasPanel && CommandCategoryOffered(category, editor.flags, editor.targetIdentity))
            choice.AddItem(category, LangText(FindCommandCategory(category)->itemText));
    }
    // If the earlier category is still offered, its panel stays and no callback runs.
    if (choice.SelectValue(remembered) != 0)
        return;
    choice.SelectValue(Cat::kNone);
    // The callback is run by hand so that the panel of a category no longer offered is removed.
    choice.do_callback();
}

ToolWindows& CommandEditorToolWindows()
{
    // Made at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static EditorToolWindows windows;
    return windows;
}
