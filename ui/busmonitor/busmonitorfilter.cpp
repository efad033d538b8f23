// busmonitorfilter.cpp — the filter window's form, entry list and option check buttons.
#include "ui/busmonitor/busmonitorfilter.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Output.H>

#include "common/languagetext.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivchoice.h"
#include "kivelements/screenplace.h"
#include "telegramtexts/monitor/monitorlines.h"
#include "ui/busmonitor/busmonitorbrowser.h"
#include "ui/busmonitor/busmonitortexts.h"
#include "ui/busmonitor/monitorhelppage.h"
#include "ui/kit/helpcommand.h"

namespace {

// Builds the form that edits the monitor's filter entries and turns its options on and off. The
// entries and the options word live in the MonitorLines object the window refers to, so the list
// is refilled from there after a change. Choosing a list line copies its entry into the form, and
// changes to the kinds or numbers rewrite the preview. Adding reads the form back into an entry,
// which replaces the chosen line or is appended, and then the rebuild callback runs. A check
// button stores its bit in the settings and hands it to MonitorLines, whose answer decides between
// a rebuild and a column update.
constexpr int kFilterWindowWidth = 400;
constexpr int kFilterWindowHeight = 512;
// Stored as the entry's kind when the kind choice reports a negative value, which would not fit
// the unsigned byte.
constexpr int kFilterNoKindChosen = 255;

constexpr int kCheckBoxRoom = 28;   // the check box and the gap before its label

// The option buttons stand in two columns; row y, column 0 or 1.
struct FilterOptionButton {
    int column, y;
    std::uint32_t bit;
    int text;                // 0: the fixed label
    const char* fixedLabel;
};

// The check buttons in the window's order, each with its option bit.
constexpr std::array<FilterOptionButton, 13> kFilterOptionButtons{{
    {0, 288, MonitorOption::kOther, Text::kOtherTelegrams, nullptr},
    {1, 288, MonitorOption::kModuleNames, Text::kShowModuleNames, nullptr},
    {0, 320, MonitorOption::kStatus, Text::kStatusTelegrams, nullptr},
    {1, 320, MonitorOption::kAcks, Text::kAcknowledgementsBetweenModules, nullptr},
    {0, 352, MonitorOption::kValues, Text::kValues_41, nullptr},
    {1, 352, MonitorOption::kStatus105, Text::kStatusTelegramsOfCommand105, nullptr},
    {0, 384, MonitorOption::kDate, Text::kDateBeforeTime, nullptr},
    {1, 384, MonitorOption::kAlternate, Text::kAlternateBackgroundAfterPause, nullptr},
    {0, 416, MonitorOption::kCommands, Text::kProgrammingCommands, nullptr},
    {1, 416, MonitorOption::kHex, Text::kHexMonitor, nullptr},
    {0, 448, MonitorOption::kSumHidden, Text::kHiddenTelegrams, nullptr},
    {1, 448, MonitorOption::kPings, 0, "Ping"},
    {0, 480, MonitorOption::kGarbage, Text::kShowGarbageBytes, nullptr},
}};

// The low 8 bits of the number typed, 0 for none.
std::uint8_t FilterInputByte(const Fl_Int_Input& input)
{
    // An empty input leaves number at 0, since from_chars writes nothing when it finds no digits.
    // A typed 300 becomes 300 & 0xFF = 44.
    const std::string text = input.value();
    long number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return static_cast<std::uint8_t>(number & 0xFF);
}

// The counterpart of FilterInputByte: 0 is shown as an empty input, and an empty input is read
// back as 0.
void ShowFilterNumber(Fl_Int_Input& input, int number)
{
    input.value(number == 0 ? "" : std::to_string(number).c_str());
}

// Makes the kind choice for one side of the telegram. The item values are the kSide constants that
// ReadEntryForm stores in the entry, and the group item is offered for the target side only. FLTK
// adds a new widget to the group being built, so this must run before the constructor calls end().
KIVIndexChoice* MakeFilterSideChoice(int x, bool withGroup, Fl_Callback* callback, void* self)
{
    auto* choice = new KIVIndexChoice(x, 172, 120, 18);   // below the frame's title
    choice->AddItem(kSideAny, LangText(Text::kAnySender));
    choice->AddItem(kSideSegment, LangText(Text::kSegment));
    choice->AddItem(kSideModule, LangText(Text::kModule));
    if (withGroup)
        choice->AddItem(kSideGroup, LangText(Text::kGroup));
    choice->AddItem(kSidePc, "VEK+");
    choice->callback(callback, self);
    return choice;
}

Fl_Int_Input* MakeFilterNumberInput(int x, const char* label, void* self)
{
    auto* input = new Fl_Int_Input(x, 194, 30, 18, label);
    input->box(FL_THIN_DOWN_BOX);
    // The callback runs while the user types, so the preview follows the input without waiting for
    // Enter or a change of focus.
    input->when(FL_WHEN_CHANGED);
    input->callback(BusMonitorFilter::cb_preview, self);
    return input;
}

}  // namespace

// Creates the widgets at fixed places for a 400 wide window, then widens the window if the option
// labels need more room in the current language.
BusMonitorFilter::BusMonitorFilter(MonitorLines& lines, BusMonitorBrowser& browser, std::function<void()> applyFilter)
    : Fl_Double_Window(kFilterWindowWidth, kFilterWindowHeight),
      lines_(lines),
      browser_(browser),
      applyFilter_(std::move(applyFilter))
{
    copy_label(LangText(Text::kMonitorFilter).c_str());
    AddHelpKey(kMonitorHelpPage);
    auto* bar = new Fl_Box(0, 0, 400, 4);
    bar->box(FL_FLAT_BOX);
    bar->color(fl_rgb_color(255, 217, 0));
    entryList = new Fl_Hold_Browser(10, 16, 380, 128);
    entryList->box(FL_THIN_DOWN_BOX);
    entryList->selection_color(fl_rgb_color(255, 217, 0));
    entryList->callback(cb_select, this);
    kindChoice = new KIVIndexChoice(10, 224, 180, 18);
    // Each item's label comes from formatting an entry with nothing but its kind filled in, so the
    // choice and the list use the same wording.
    for (int kind : {kFilterHide, kFilterShowOnly, kFilterHighlight4, kFilterHighlight5, kFilterHighlight6, kFilterHighlight7})
        kindChoice->AddItem(kind, FormatFilterEntryText({static_cast<std::uint8_t>(kind)}, 0));
    kindChoice->SelectValue(kFilterShowOnly);
    kindChoice->callback(cb_preview, this);
    sourceKindChoice = MakeFilterSideChoice(30, false, cb_sourceKind, this);
    sourceSegmentInput = MakeFilterNumberInput(50, "Seg\u2794", this);
    sourceModuleInput = MakeFilterNumberInput(150, "Mod\u2794", this);
    targetKindChoice = MakeFilterSideChoice(230, true, cb_targetKind, this);
    targetSegmentInput = MakeFilterNumberInput(250, "\u2794Seg", this);
    targetModuleInput = MakeFilterNumberInput(350, "\u2794Mod", this);
    addButton = new KIV_Button_shortcut(210, 224, 40, 18, "+");
    addButton->copy_tooltip(LangText(Text::kAddFilterEntry).c_str());
    // An FLTK button holds one shortcut, so the keypad's Enter is kept in a field of its own.
    addButton->shortcut(FL_Enter);
    addButton->altShortcut = FL_KP_Enter;
    addButton->callback(cb_add, this);
    removeButton = new Fl_Button(300, 224, 40, 18, "-");
    removeButton->copy_tooltip(LangText(Text::kRemoveFilterEntry).c_str());
    removeButton->shortcut(FL_Delete);
    removeButton->callback(cb_remove, this);
    preview = new Fl_Output(10, 256, 380, 16);
    // Created before the check buttons because children are drawn in order: this box fills its
    // area and would otherwise paint over them.
    auto* optionFrame = new Fl_Box(FL_BORDER_BOX, 15, 280, 370, 224, nullptr);
    const std::uint32_t options = lines_.options;
    int columnWidth = 0;
    for (std::size_t i = 0; i < kFilterOptionButtons.size(); ++i) {
        const FilterOptionButton& b = kFilterOptionButtons[i];
        // The x and width are provisional. The column width is known only after every label has
        // been measured, and the second loop then sets both.
        auto* button = new Fl_Check_Button(0, b.y, 100, 18);
        button->copy_label(b.text != 0 ? LangText(b.text).c_str() : b.fixedLabel);
        button->value((options & b.bit) != 0 ? 1 : 0);
        // The callback data carries the option bit instead of the window, so cb_option has to find
        // the window through the button.
        button->callback(cb_option, reinterpret_cast<void*>(static_cast<std::uintptr_t>(b.bit)));
        optionButtons[i] = button;
        // A starting width of 0 makes the label be measured without wrapping.
        int lw = 0;
        int lh = 0;
        button->measure_label(lw, lh);
        columnWidth = std::max(columnWidth, lw + kCheckBoxRoom);
    }
    // Each column as wide as its longest label in this language; the window grows to hold both.
    columnWidth = std::max(columnWidth, (kFilterWindowWidth - 40) / 2);
    // With the least column width, (400 - 40) / 2 = 180, the columns start at x = 20 and x = 200.
    // A label 200 wide needs 228, which moves the second column to x = 248.
    for (std::size_t i = 0; i < kFilterOptionButtons.size(); ++i)
        optionButtons[i]->resize(20 + kFilterOptionButtons[i].column * columnWidth, kFilterOptionButtons[i].y, columnWidth,
                                 18);
    // A column width of 180 gives the original 400, and 228 gives 496. The widths below are
    // derived from it, so at 400 they equal the ones the widgets were built with.
    const int width = 2 * columnWidth + 40;
    optionFrame->size(width - 30, optionFrame->h());
    bar->size(width, bar->h());
    entryList->size(width - 20, entryList->h());
    preview->size(width - 20, preview->h());
    // A frame type draws just the border, so it can be created after the choices and inputs it
    // surrounds without covering them.
    auto* sourceFrame = new Fl_Box(FL_BORDER_FRAME, 5, 152, 180, 64, nullptr);
    sourceFrame->copy_label(LangText(Text::kFilterSourceFrame).c_str());
    sourceFrame->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
    auto* targetFrame = new Fl_Box(FL_BORDER_FRAME, 205, 152, 180, 64, nullptr);
    targetFrame->copy_label(LangText(Text::kFilterTargetFrame).c_str());
    targetFrame->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
    // Closes the group, so that widgets created later elsewhere do not become children of this
    // window.
    end();
    // The number inputs start inactive. ArrangeSide activates them when a side is chosen that
    // needs them.
    for (Fl_Int_Input* input : {sourceSegmentInput, sourceModuleInput, targetSegmentInput, targetModuleInput})
        input->deactivate();
    // Widened with its widgets where they stand; the user's resizing still scales them all.
    resizable(nullptr);
    size(width, h());
    resizable(this);
    // A negative coordinate counts as not remembered, each axis for itself. On a screen 1920 wide,
    // a window 400 wide then gets x = (1920 - 400) / 2 = 760.
    const WindowGeometry& place = Settings().busMonitorFilter;
    // A first opening centres the window on the screen; a remembered place stays on the screen.
    position(place.x >= 0 ? place.x : (Fl::w() - w()) / 2, place.y >= 0 ? place.y : (Fl::h() - h()) / 2);
    KeepOnScreen(*this);
}

void BusMonitorFilter::AddFilterEntry(const MonitorFilterEntry& entry)
{
    lines_.filters.Add(entry);
    ShowEntries();
}

// Clears and refills the whole list, which also drops the selection, so a caller that needs the
// selected line must read it first. Browser lines count from 1: line n shows filters[n - 1].
void BusMonitorFilter::ShowEntries()
{
    entryList->clear();
    const MonitorFilterSet& filters = lines_.filters;
    for (std::size_t i = 0; i < filters.Count(); ++i)
        entryList->add(FormatFilterEntryText(filters[i], OwnSegmentId()).c_str());
}

// Refills the list first, because the line menu adds entries to the shared set without touching
// this window. The loop keeps handling events, so callbacks and timeouts go on running while the
// caller waits.
void BusMonitorFilter::ShowAndWait()
{
    ShowEntries();
    show();
    take_focus();
    while (shown())
        Fl::wait();
}

// The entry is complete before the reset touches the form, so the values set by the reset never
// end up in it. The preview reads with reset false and adding reads with reset true.
MonitorFilterEntry BusMonitorFilter::ReadEntryForm(bool reset)
{
    MonitorFilterEntry entry;
    const int kind = kindChoice->GetSelectedValue();
    entry.kind = static_cast<std::uint8_t>(kind < 0 ? kFilterNoKindChosen : kind);
    entry.sourceKind = static_cast<std::uint8_t>(sourceKindChoice->GetSelectedValue());
    entry.sourceSegment = FilterInputByte(*sourceSegmentInput);
    entry.sourceModule = FilterInputByte(*sourceModuleInput);
    entry.targetKind = static_cast<std::uint8_t>(targetKindChoice->GetSelectedValue());
    entry.targetSegment = FilterInputByte(*targetSegmentInput);
    entry.targetModule = FilterInputByte(*targetModuleInput);
    if (reset) {
        kindChoice->SelectValue(kFilterShowOnly);
        sourceKindChoice->SelectValue(kSideAny);
        targetKindChoice->SelectValue(kSideAny);
        for (Fl_Int_Input* input : {sourceSegmentInput, sourceModuleInput, targetSegmentInput, targetModuleInput})
            input->value("");
    }
    return entry;
}

void BusMonitorFilter::ShowPreview()
{
    preview->value(FormatFilterEntryText(ReadEntryForm(false), OwnSegmentId()).c_str());
}

// Activates the inputs the chosen kind needs: segment and module for values from kSideModule up,
// the segment alone for kSideSegment, and neither otherwise. It ends by rewriting the preview,
// since the kind is part of the entry's text.
void BusMonitorFilter::ArrangeSide(KIVIndexChoice& kind, Fl_Int_Input& segment, Fl_Int_Input& module)
{
    const int value = kind.GetSelectedValue();
    if (value >= kSideModule) {
        segment.activate();
        module.activate();
        // For an input, size() without arguments is the length of its text. An empty segment is
        // filled with 0, which reads back as the same value.
        if (segment.size() == 0)
            segment.value("0");
    } else if (value == kSideSegment) {
        segment.activate();
        module.deactivate();
    } else {
        segment.deactivate();
        module.deactivate();
    }
    ShowPreview();
}

// The numbers are written after both ArrangeSide calls, because those may put a "0" into an empty
// segment input, which would otherwise remain. The previews made on the way still use the old
// numbers, so the caller sets the preview afterwards.
void BusMonitorFilter::ShowEntryInForm(const MonitorFilterEntry& entry)
{
    const int own = OwnSegmentId();
    kindChoice->SelectValue(entry.kind);
    sourceKindChoice->SelectValue(entry.sourceKind);
    ArrangeSide(*sourceKindChoice, *sourceSegmentInput, *sourceModuleInput);
    targetKindChoice->SelectValue(entry.targetKind);
    ArrangeSide(*targetKindChoice, *targetSegmentInput, *targetModuleInput);
    // The own segment is shown as an empty input: with own segment 3, an entry for segment 3
    // leaves it blank, while segment 5 shows "5".
    ShowFilterNumber(*sourceSegmentInput, entry.sourceSegment == own ? 0 : entry.sourceSegment);
    ShowFilterNumber(*sourceModuleInput, entry.sourceModule);
    ShowFilterNumber(*targetSegmentInput, entry.targetSegment == own ? 0 : entry.targetSegment);
    ShowFilterNumber(*targetModuleInput, entry.targetModule);
}

// Unlike the reset in ReadEntryForm, this also drops the list selection and the preview, and the
// caller picks the source kind to start from.
void BusMonitorFilter::SetFormBack(int sourceKind)
{
    entryList->deselect();
    preview->value("");
    kindChoice->SelectValue(kFilterShowOnly);
    sourceKindChoice->SelectValue(sourceKind);
    targetKindChoice->SelectValue(kSideAny);
    for (Fl_Int_Input* input : {sourceSegmentInput, sourceModuleInput, targetSegmentInput, targetModuleInput})
        input->value("");
}

void BusMonitorFilter::cb_select(Fl_Widget*, void* self)
{
    auto* filter = static_cast<BusMonitorFilter*>(self);
    const int line = filter->entryList->value();
    const MonitorFilterSet& filters = filter->lines_.filters;
    // The browser reports 0 when no line is selected. The upper check keeps the index inside the
    // set.
    if (line < 1 || static_cast<std::size_t>(line) > filters.Count()) {
        filter->preview->value("");
        return;
    }
    filter->ShowEntryInForm(filters[static_cast<std::size_t>(line - 1)]);
    // Takes the finished text from the list line, replacing the previews ShowEntryInForm caused
    // before it had filled in the numbers.
    filter->preview->value(filter->entryList->text(line));
}

void BusMonitorFilter::cb_preview(Fl_Widget*, void* self) { static_cast<BusMonitorFilter*>(self)->ShowPreview(); }

void BusMonitorFilter::cb_sourceKind(Fl_Widget*, void* self)
{
    auto* filter = static_cast<BusMonitorFilter*>(self);
    filter->ArrangeSide(*filter->sourceKindChoice, *filter->sourceSegmentInput, *filter->sourceModuleInput);
}

void BusMonitorFilter::cb_targetKind(Fl_Widget*, void* self)
{
    auto* filter = static_cast<BusMonitorFilter*>(self);
    filter->ArrangeSide(*filter->targetKindChoice, *filter->targetSegmentInput, *filter->targetModuleInput);
}

// Replaces the selected entry, or appends when none is selected. The selected line is read before
// ShowEntries clears the list, and the rebuild runs last so that it sees the changed set.
void BusMonitorFilter::cb_add(Fl_Widget*, void* self)
{
    auto* filter = static_cast<BusMonitorFilter*>(self);
    filter->ShowPreview();
    MonitorFilterSet& filters = filter->lines_.filters;
    const int line = filter->entryList->value();
    const MonitorFilterEntry entry = filter->ReadEntryForm(true);
    if (line >= 1 && static_cast<std::size_t>(line) <= filters.Count()) {
        filters.Replace(static_cast<std::size_t>(line - 1), entry);
    } else {
        // With ten held and none chosen to replace, the oldest makes room, as for any other add.
        if (filters.Count() == MonitorFilterSet::kMaxEntries)
            filters.Remove(0);
        filters.Append(entry);
    }
    filter->ShowEntries();
    filter->entryList->deselect();
    filter->preview->value("");
    filter->applyFilter_();
}

void BusMonitorFilter::cb_remove(Fl_Widget*, void* self)
{
    auto* filter = static_cast<BusMonitorFilter*>(self);
    MonitorFilterSet& filters = filter->lines_.filters;
    const int selected = filter->entryList->value();
    const std::size_t count = filters.Count();
    const bool removed = count > 0;
    if (removed)
        filters.Remove(selected >= 1 && static_cast<std::size_t>(selected) <= count ? static_cast<std::size_t>(selected - 1)
                                                                                    : count - 1);
    filter->ShowEntries();
    filter->SetFormBack(kSidePc);
    if (removed)
        filter->applyFilter_();
}

// Changes the one bit in the stored settings word and leaves the others: 5 with bit 4 switched off
// becomes 5 & ~4 = 1. A true result from ChangeOption leads to a rebuild of the lines, a false one
// just has the browser told about its columns.
void BusMonitorFilter::OptionChanged(std::uint32_t bit, bool on)
{
    int& stored = Settings().busMonitorFilterFlags;
    // The bit operations are done unsigned, while the settings keep the word as an int.
    const auto word = static_cast<std::uint32_t>(stored);
    stored = static_cast<int>(on ? word | bit : word & ~bit);
    if (lines_.ChangeOption(bit, on))
        applyFilter_();
    else
        browser_.ColumnsChanged();
}

void BusMonitorFilter::cb_option(Fl_Widget* button, void* bit)
{
    // The cast holds only while the check buttons' nearest enclosing window is the filter window
    // itself. FLTK has already toggled the button when the callback runs, so value() is the new
    // state.
    auto* filter = static_cast<BusMonitorFilter*>(button->window());
    filter->OptionChanged(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(bit)),
                          static_cast<Fl_Check_Button*>(button)->value() != 0);
}
