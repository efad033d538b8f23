// keytargetpopup.cpp — the key-target popup: one display per entry, the count of further entries, the usage line and dragging by the caption.
#include "ui/views/keytargetpopup.h"

#include <FL/Fl.H>
#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/mailboxes.h"
#include "common/segmentprefix.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/comments/commentlines.h"
#include "database/comments/commentaccess.h"
#include "database/modelcomponents.h"
#include "database/access/parameteraccess.h"
#include "database/storedcommandtext.h"
#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/kivlayout.h"
#include "protocol/sendrequestitem.h"
#include "protocol/sendrequestkind.h"
#include "telegramtexts/addresstext.h"
#include "ui/views/keyentrylist.h"
#include "ui/views/viewstexts.h"

namespace {

// Shows what a key triggers in a single borderless popup that is kept and reused.
// OpenKeyTargetPopup creates the window, or rebuilds it after a theme change, and ShowKeyTargets
// fills it from the live model. ShowKeyTargets also remembers the shown key and queues a question
// about who uses that key. The usage line holds a waiting text until SetTargetText brings an
// answer for the same key. Arrange fits the window to its layout after each filling, and handle
// lets the user drag it by the caption.
constexpr int kDisplayIcons[] = {kIconTarget, kIconPulse, kIconRisingEdge, kIconFallingEdge};
constexpr std::size_t kPopupTextSize = 150;
constexpr std::size_t kPopupCommentSize = 150;
constexpr std::size_t kPopupNameMax = 39;
constexpr std::size_t kPopupKeyCommentSize = 100;
constexpr std::size_t kPopupCaptionMax = 299;
constexpr std::size_t kPopupMoreMax = 49;
constexpr std::size_t kUsageNameMax = 99;
constexpr std::size_t kUsageDescriptionRead = 300;
constexpr std::size_t kUsageBudget = 65;
constexpr int kCaptionHeight = 20;
constexpr int kBarHeight = 4;
constexpr int kUsageHeight = 18;
// The entry displays start below the three strips, at 20 + 4 + 18 = 42.
constexpr int kLayoutTop = kCaptionHeight + kBarHeight + kUsageHeight;
constexpr Fl_Color kPopupBackground = 7;
constexpr Fl_Color kPopupBarColor = 0xffd90000;

ModuleKeyTableOverview* popupInstance = nullptr;
// Theme flag the current popup was built with; OpenKeyTargetPopup compares it to decide on a
// rebuild.
int popupTheme = -1;

KIVOutput* AddDisplayText(KIVLayout& layout, int row, int column, int width, int flags, bool comment)
{
    auto* field = new KIVOutput(0, 0, width, 18);
    if (comment)
        field->hint = LangText(Text::kComment);
    layout.Add(field, row, column, flags);
    return field;
}

bool IsUserOfKind(const SendRequestItem& queued, SendRequestKind kind) { return queued.kind == kind; }

}  // namespace

IconBox::IconBox(int iconKind) : Fl_Box(0, 0, 20, 20), kind(static_cast<std::uint8_t>(iconKind))
{
    box(FL_NO_BOX);
    // The mask keeps the index within the four icons.
    image(GetThemedIcon(kDisplayIcons[iconKind & 3]));
}

// Builds four rows of icon, text and comment: row 0 for the target, rows 1 to 3 for the commands,
// which are stored at index row - 1. The group can take over the layout's size only after DoLayout
// has worked it out.
KeyTargetDisplay::KeyTargetDisplay() : Fl_Group(0, 0, 450, 98)
{
    layout = new KIVLayout(0, 0, 450, 98);
    for (int row = 0; row < 4; ++row) {
        layout->Add(new IconBox(row), row, 0, 0);
        KIVOutput* text = AddDisplayText(*layout, row, 1, 300, 0, false);
        KIVOutput* comment = AddDisplayText(*layout, row, 2, 200, row == 0 ? 0 : kFillWidth, true);
        if (row == 0) {
            target = text;
            entryComment = comment;
        } else {
            commands[static_cast<std::size_t>(row - 1)] = text;
            commandComments[static_cast<std::size_t>(row - 1)] = comment;
        }
    }
    layout->end();
    end();
    layout->DoLayout();
    size(layout->w(), layout->h());
}

void KeyTargetDisplay::Fill(int segment, int module, int table, int key, int i, const KeyCommandList& entries)
{
    const KeyEntry& entry = entries[static_cast<std::size_t>(i)];
    target->value(
        FormatTargetAddressText(segment, module, {entry.groupFlag, entry.targetSegment, entry.target}, kPopupTextSize)
            .c_str());
    // Comments are filed under the key that physically holds the entry, in slot i % 2, not under
    // the key shown. Entry 3 is therefore looked up in slot 1 of the key that entry 1 links to.
    const KeyPosition holder = EntryHolder(entries, {table, key}, i);
    AllModuleData& model = LiveModel();
    std::string text;
    GetSubElementComment(model, segment, module, CommentKind::kKeyEntry, holder.table, holder.key, i % 2, 0, text,
                         kPopupCommentSize);
    entryComment->value(text.c_str());
    for (int k = 0; k < 3; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        FormatCommandText(segment, module, entry.commands[slot], text);
        commands[slot]->value(text.c_str());
        // The string is used for both texts, so it is emptied to keep the command text out of the
        // comment lookup.
        text.clear();
        GetSubElementComment(model, segment, module, CommentKind::kKeyAction, holder.table, holder.key, i % 2, k, text,
                             kPopupCommentSize);
        commandComments[slot]->value(text.c_str());
    }
}

// With no window border there is no title bar, so the caption box takes over its role for
// dragging. The order of creation matters: Arrange reaches the coloured bar as child(1), so no
// widget may be inserted before it.
ModuleKeyTableOverview::ModuleKeyTableOverview() : Fl_Double_Window(450, 200)
{
    border(0);
    color(kPopupBackground);
    caption = new Fl_Box(FL_FLAT_BOX, 0, 0, w(), kCaptionHeight, nullptr);
    caption->color(kPopupBackground);
    caption->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    auto* bar = new Fl_Box(FL_FLAT_BOX, 0, kCaptionHeight, w(), kBarHeight, nullptr);
    bar->color(kPopupBarColor);
    usageLine = new Fl_Box(FL_FLAT_BOX, 0, kCaptionHeight + kBarHeight, w(), kUsageHeight, nullptr);
    usageLine->color(kPopupBackground);
    usageLine->labelcolor(FL_FOREGROUND_COLOR);
    usageLine->labelfont(FL_HELVETICA_BOLD);
    usageLine->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    layout = new KIVLayout(0, kLayoutTop, w(), 100);
    for (int i = 0; i < kShownKeyTargets; ++i) {
        auto* display = new KeyTargetDisplay();
        layout->Add(display, i, 0, 0);
        displays[static_cast<std::size_t>(i)] = display;
    }
    moreLabel = new KIVLabel(0, 0, 200, 18, nullptr);
    moreLabel->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    layout->Add(moreLabel, kShownKeyTargets, 0, kCentreHorizontally | kAlignRight);
    layout->end();
    end();
    Arrange();
    hide();
}

void ModuleKeyTableOverview::Arrange()
{
    layout->position(0, kLayoutTop);
    // The layout is computed first because its width and height decide the window's size, and the
    // width then sets that of all three strips.
    layout->DoLayout();
    const int width = layout->w();
    size(width, layout->h() + kLayoutTop);
    caption->resize(0, 0, width, kCaptionHeight);
    child(1)->resize(0, kCaptionHeight, width, kBarHeight);
    usageLine->resize(0, kCaptionHeight + kBarHeight, width, kUsageHeight);
    redraw();
}

// Fills the popup for one key but does not show the window; tables and keys are counted from 0.
// The caption, the remembered key and the displays are replaced on each call.
void ModuleKeyTableOverview::ShowKeyTargets(int segment, int module, int table, int key)
{
    AllModuleData& model = LiveModel();
    std::string name;
    GetModuleName(model, segment, module, name);
    if (name.size() > kPopupNameMax)
        name.resize(kPopupNameMax);
    std::string comment;
    GetSubElementComment(model, segment, module, CommentKind::kKey, table, key, 0, 0, comment, kPopupKeyCommentSize);
    const std::string prefix = FormatSegmentPrefix(segment, false, 0, false);
    // Table 1 with key 2 is written as B3.
    const char letter = static_cast<char>('A' + table);
    std::string text = name.empty() ? fmt::format("{}M{:d} {}{:d}   {}", prefix, module, letter, key + 1, comment)
                                    : fmt::format("{}M{:d} \"{}\" {}{:d}   {}", prefix, module, name, letter, key + 1,
                                                  comment);
    if (text.size() > kPopupCaptionMax)
        text.resize(kPopupCaptionMax);
    // copy_label makes the box keep its own copy. A plain label() would hold a pointer into the
    // local string, which is gone after the return.
    caption->copy_label(text.c_str());
    usageLine->copy_label(LangText(Text::kFindingKeysUsers).c_str());
    // These four values identify the question. They are set before it is queued, so that
    // SetTargetText can tell its answer from one about a key shown earlier.
    shownSegment = segment;
    shownModule = module;
    shownTable = table;
    shownKey = key;

    // Only the newest question is worth an answer: older ones still queued are made void.
    constexpr auto kUsageKind = SendRequestKind::ChangeVHZSpeed;
    SendRequestMailbox.ReplaceMatching(IsUserOfKind, kUsageKind, SendRequestItem{});
    SendRequestMailbox.Push({kUsageKind, static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(module),
                             static_cast<std::uint8_t>(table), static_cast<std::uint8_t>(key)});

    KeyCommandList entries{};
    const int count = GetKeyCommands(model, segment, module, table, key, entries);
    for (int i = 0; i < kShownKeyTargets; ++i) {
        KeyTargetDisplay* display = displays[static_cast<std::size_t>(i)];
        display->Fill(segment, module, table, key, i, entries);
        // A key without entries still shows the first display, filled from the zeroed list, so the
        // popup is not left without a row.
        const bool shown = count >= 1 ? entries[static_cast<std::size_t>(i)].valid != 0 : i == 0;
        shown ? display->show() : display->hide();
    }
    int more = 0;
    // Counts the present entries that have no display of their own; the count >= 1 condition keeps
    // the label hidden for a key without entries.
    for (int i = kShownKeyTargets; count >= 1 && i < kKeyListLength; ++i)
        if (entries[static_cast<std::size_t>(i)].valid != 0)
            ++more;
    if (more > 0) {
        std::string moreText = FormatLangText(Text::kMoreEntries, more);
        if (moreText.size() > kPopupMoreMax)
            moreText.resize(kPopupMoreMax);
        moreLabel->copy_label(moreText.c_str());
        moreLabel->show();
    } else {
        moreLabel->hide();
    }
    // Runs last, once the visibility of the displays and the label is settled, so that the size is
    // computed from their final state.
    Arrange();
}

void ModuleKeyTableOverview::show()
{
    // A hide still pending from an earlier timeout would otherwise close the popup just after it
    // was shown again.
    Fl::remove_timeout(HideLater, this);
    Fl_Double_Window::show();
}

void ModuleKeyTableOverview::HideLater(void* popup) { static_cast<ModuleKeyTableOverview*>(popup)->hide(); }

// Joins the lines of a description with commas for the one-line usage strip, and ends with "..."
// at the first line that no longer fits.
std::string JoinKeyUsers(const std::string& description)
{
    const std::string read = description.substr(0, kUsageDescriptionRead);
    std::string joined;
    std::size_t budget = kUsageBudget;
    std::size_t start = 0;
    while (start < read.size()) {
        const std::size_t end = read.find('\n', start);
        const bool lineFeed = end != std::string::npos;
        const std::string line = read.substr(start, (lineFeed ? end : read.size()) - start);
        // The 2 stands for the comma and space. With lines of 20 characters the budget falls from
        // 65 to 43 and then 21, so a third line needing 22 is replaced by "...".
        if (line.size() + 2 > budget) {
            joined += "...";
            break;
        }
        budget -= line.size() + 2;
        joined += line;
        if (lineFeed)
            joined += ", ";
        start = lineFeed ? end + 1 : read.size();
    }
    if (joined.size() > kUsageNameMax)
        joined.resize(kUsageNameMax);
    return joined;
}

void ModuleKeyTableOverview::SetTargetText(int segment, int module, const std::string& name,
                                           const std::string& description, int table, int key)
{
    // An answer can arrive after the popup has moved on to another key; it is dropped unless all
    // four values agree.
    if (segment != shownSegment || module != shownModule || table != shownTable || key != shownKey)
        return;
    // The name doubles as a signal: if it equals the "used several times" text of the current
    // language, the users are listed in the description. Whoever supplies the name must take it
    // from the same language text.
    std::string shown = name == LangText(Text::kUsedSeveralTimes) ? JoinKeyUsers(description) : name;
    if (shown.size() > kUsageNameMax)
        shown.resize(kUsageNameMax);
    usageLine->copy_label(shown.c_str());
    usageLine->redraw();
}

int ModuleKeyTableOverview::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        // A press outside the caption goes on to the window's normal handling. Inside it,
        // returning 1 is what makes FLTK send the following drag and release events here.
        if (!Fl::event_inside(caption))
            break;
        dragX_ = Fl::event_x();
        dragY_ = Fl::event_y();
        dragging_ = true;
        return 1;
    case FL_RELEASE:
        dragging_ = false;
        return 1;
    case FL_ENTER:
        if (Fl::event_inside(caption))
            return 1;
        break;
    case FL_DRAG:
        // If no widget holds a pressed button any more, the release was missed, and the drag ends
        // here.
        if (Fl::pushed() == nullptr)
            dragging_ = false;
        // Event coordinates are relative to the window, which moves along with the pointer, so the
        // press point stays the reference for the whole drag. Pressed at x = 30 and dragged to 35,
        // the window moves by 5.
        if (dragging_)
            position(x() + Fl::event_x() - dragX_, y() + Fl::event_y() - dragY_);
        return 1;
    case FL_FOCUS:
        return 1;
    default:
        break;
    }
    return Fl_Double_Window::handle(event);
}

// Null until OpenKeyTargetPopup has run, so callers must check. Do not keep the pointer, since a
// theme change replaces the window.
ModuleKeyTableOverview* KeyTargetPopup() { return popupInstance; }

ModuleKeyTableOverview& OpenKeyTargetPopup()
{
    if (popupInstance != nullptr && popupTheme != LightThemeFlag) {
        popupInstance->hide();
        // The timeout holds a raw pointer to the popup, so it must be removed before the delete or
        // HideLater would run on a destroyed window.
        Fl::remove_timeout(ModuleKeyTableOverview::HideLater, popupInstance);
        delete popupInstance;
        popupInstance = nullptr;
    }
    if (popupInstance == nullptr) {
        Fl_Group* current = Fl_Group::current();
        // FLTK adds a new widget to the current group. Clearing that group makes the popup a
        // top-level window rather than a child of a group that happens to be open, and the old
        // group is restored afterwards.
        Fl_Group::current(nullptr);
        popupInstance = new ModuleKeyTableOverview();
        Fl_Group::current(current);
        popupTheme = LightThemeFlag;
    }
    return *popupInstance;
}
