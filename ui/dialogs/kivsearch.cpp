// kivsearch.cpp — the criteria window of the module search: the form for one search kind, its history, presets and the search itself.
#include "ui/dialogs/kivsearch.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <ctime>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Window.H>
#include <fmt/format.h>

#include "common/datetimetext.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleareas.h"
#include "database/moduledata.h"
#include "database/search/projectsearch.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/kivselector.h"
#include "ui/dialogs/dialogstexts.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/screenplace.h"
#include "ui/viewframe/viewpool.h"
#include "telegramtexts/nametables.h"
#include "ui/kit/helpcommand.h"
#include "ui/services/mainwindowdoors.h"
#include "ui/dialogs/searchpreseteditor.h"
#include "ui/dialogs/searchresults.h"
#include "ui/services/longjob.h"

namespace {

// Value behind the asterisk in the group list. BuildCriteria passes it on in targetModule, so 255
// there stands for all groups of the segment.
constexpr int kNoGroup = 255;
// Limit in bytes, not characters. It leaves at least five of the 104 bytes of a record's text
// field unwritten, and those keep the terminating zero that the freshly reset record already
// holds. RunSearch cuts the page description to the same length.
constexpr std::size_t kTextBytes = 99;
constexpr std::size_t kPresetNameBytes = 95;
constexpr std::size_t kHistoryLength = 5;
// In a text search the more box folds away the area boxes from this bit up to bit 13; bits 0 to 2
// stay on view.
constexpr int kMoreAreasFirstBit = 3;
constexpr const char* kCriteriaHelpPage = "Suchergebnmisse.htm";

// The kind choice in kind order.
constexpr std::array<int, kSearchKindCount> kKindTexts = {Text::kText, Text::kPanelKey, Text::kScene, Text::kTarget, Text::kGroup, Text::kVariable_2355, Text::kCommand_2350, Text::kSerialNumber,
                                                          Text::kElement_1942, Text::kBaseOverviewType, Text::kDimmingSteps_2063, Text::kIPortDevices, Text::kTarget_2352, 0,   Text::kModuleTarget, Text::kMissingTargets};
// Start value of the four code entries. NoteCode skips the same number, so a 255 found in a module
// does not appear in the pick list.
constexpr int kNoCode = 255;
// Area boxes by bit position: text and the column and row of the box (row 1 holds the more box at column 1).
struct AreaBox {
    int text;
    int column;
    int row;
};
// The index in this array is the bit in the search flags, so an entry must not be moved without
// changing the meaning of stored criteria. The constructor turns column and row into pixels: bit 8
// at column 2, row 3 lands at x = 20 + 320 = 340 and y = 160 + 72 = 232.
constexpr std::array<AreaBox, 16> kAreaBoxes = {{{Text::kAreas, 0, 0}, {Text::kCouplerNames, 1, 0}, {Text::kComments, 0, 1}, {Text::kElement, 0, 2},
                                                  {Text::kVariable_2355, 1, 2}, {Text::kRegulator, 2, 2}, {Text::kThresholds, 0, 3}, {Text::kOutputs, 1, 3},
                                                  {Text::kRelay, 2, 3}, {Text::kBinaryInput, 0, 4}, {Text::kLED, 1, 4}, {Text::kLogicSum, 2, 4},
                                                  {Text::kLightScenes, 0, 5}, {Text::kTransponder, 1, 5}, {Text::kTimer_2357, 2, 5}, {Text::kTPortKeys, 2, 0}}};
// These values are or-ed straight into the record's flags, so they must stay clear of the area
// bits 0 to 15. Equality is 0, which means a record without a comparison bit reads as "=". The
// labels below run in the same order.
constexpr std::array<int, 5> kComparisons = {0, 0x100000, 0x200000, 0x400000, 0x800000};
constexpr std::array<const char*, 5> kComparisonLabels = {"=", "<", ">", "<=", ">="};
// One entry of the element type choice. The code goes into the record, and count says how many
// numbers FillElementNumbers offers: 4 gives the labels 1 to 4 with the values 0 to 3. A count of
// 0 marks the types that do not take their list from here: -1 has no numbers and 1 builds a list
// of keys.
struct ElementType {
    int code;
    int text;
    int count;
};
constexpr std::array<ElementType, 8> kCommandTargets = {{{-1, Text::kAllRegions, 0}, {1, Text::kElement, 0}, {3, Text::kRegulators, 2},
                                                          {4, Text::kThresholds, 4}, {5, Text::kOutputs, 4}, {6, Text::kMode, 8}, {8, Text::kLED, 12},
                                                          {9, Text::kSums, 6}}};
constexpr std::array<ElementType, 6> kReferenceTargets = {
    {{-1, Text::kAllRegions, 0}, {2, Text::kVariable_2355, 12}, {5, Text::kOutputs, 4}, {6, Text::kMode, 8}, {7, Text::kBinaryInput, 8}, {9, Text::kSums, 6}}};
// Indexed by kind like the kind texts; 0 means that Arrange leaves the hint hidden for that kind.
constexpr std::array<int, 16> kKindHints = {0, Text::kKey_2359, Text::kElement_2361, Text::kElementType, Text::kGroup_2363, Text::kSource_2364, Text::kText_2365, 0, Text::kValue_2369, 0, 0, 0, 0, 0, Text::kModule_2366, Text::kMissingTargets_2367};
constexpr std::array<int, 3> kOptionTexts = {Text::kEqual, Text::kContains, Text::kStartsWith};

std::uint32_t AreaBit(int position) { return 1u << position; }

// The area bits a kind (and for kinds 2 and 3 its element type) searches.
std::uint32_t ShownAreas(int kind, int elementType)
{
    // The result is a mask over the positions in kAreaBoxes; a command on type 5, for example,
    // gives 0xE8, the boxes 3, 5, 6 and 7. A kind that yields 0 has no area boxes, and
    // ArrangeAreas then hides the all box too. Text covers bits 0 to 13; bits 14 and 15 come up
    // just for commands with type -1 or 1.
    switch (kind) {
    case SearchKind::kText: return 0x3FFF;
    case SearchKind::kCommand:
        switch (elementType) {
        case -1: return 0x8 | 0x20 | 0x40 | 0x2000 | 0x4000 | 0x8000;
        case 1: return 0x8 | 0x40 | 0x2000 | 0x4000 | 0x8000;
        case 3: return 0x8 | 0x20 | 0x40;
        case 4:
        case 8: return 0x8 | 0x40;
        case 5: return 0x8 | 0x20 | 0x40 | 0x80;
        case 6: return 0x8 | 0x20 | 0x40 | 0x100;
        case 9: return 0x800;
        default: return 0;
        }
    case SearchKind::kReference:
        switch (elementType) {
        case -1: return 0x10 | 0x400;
        case 2: return 0x10;
        case 5:
        case 6:
        case 7: return 0x400;
        case 9: return 0x400 | 0x800;
        default: return 0;
        }
    case SearchKind::kVariableSource: return 0x10 | 0x20 | 0x40;
    case SearchKind::kMissingTarget: return 0x8 | 0x40;
    default: return 0;
    }
}

// Decides two things that have to agree: whether Arrange shows the text entry with its history,
// and whether BuildCriteria adds the entry to that history.
bool UsesText(int kind)
{
    return kind == SearchKind::kText || kind == SearchKind::kChangeStamp || kind == SearchKind::kSerial ||
           kind == SearchKind::kFirmware;
}

// The group kind is not listed although it has a segment, because it pairs the segment with a
// group instead of a module and Arrange handles it separately.
bool UsesTarget(int kind)
{
    return kind == SearchKind::kCommand || kind == SearchKind::kReference || kind == SearchKind::kStatusReceiver ||
           kind == SearchKind::kMissingTarget;
}

void ShowSearchControlIf(Fl_Widget* widget, bool shown)
{
    if (shown)
        widget->show();
    else
        widget->hide();
}

// The menu entries and the values behind them are held separately and matched by position, so both
// have to be emptied before a refill. Clearing one alone would attach old values to new labels.
void EmptySearchChoice(KIVIndexChoice& choice)
{
    choice.clear();
    choice.values.clear();
}

// The cast is unchecked. It holds for controls that sit directly in the criteria window; a control
// inside a nested window would return that inner window instead.
SearchCriteriaWindow* CriteriaWindowOf(Fl_Widget* widget)
{
    return static_cast<SearchCriteriaWindow*>(widget->window());
}

// Writes no terminating zero, so the field must be zeroed beforehand; BuildCriteria does that by
// resetting the whole record first.
void CopyText(char (&field)[104], const std::string& text)
{
    std::string cut = text;
    CutUtf8(cut, kTextBytes);
    std::memcpy(field, cut.data(), cut.size());
}

// The entry after the leading blanks, dots, colons and digits of a date and time.
std::string TextAfterDate(const std::string& entry)
{
    // Only the leading run is dropped: "12.03.2024 14:05 hall 2" gives "hall 2". An entry that is
    // nothing but a date gives an empty string. The unsigned char parameter matters, as isdigit is
    // undefined for the negative values that UTF-8 bytes can have in a plain char.
    const auto first = std::find_if(entry.begin(), entry.end(), [](unsigned char c) {
        return c != ' ' && c != '.' && c != ':' && !std::isdigit(c);
    });
    return std::string(first, entry.end());
}

// The first six hexadecimal digits of the entry; empty when it has fewer.
std::string FirmwareDigits(const std::string& entry)
{
    // Other characters are skipped, so "1A-0B-2C" gives "1A0B2C", and digits after the sixth are
    // ignored. "1.2" yields two digits and therefore an empty result, which BuildCriteria takes as
    // no firmware given.
    std::string digits;
    for (const char c : entry)
        if (std::isxdigit(static_cast<unsigned char>(c)) && digits.size() < 6)
            digits.push_back(c);
    return digits.size() == 6 ? digits : std::string();
}

std::string ChosenText(const Fl_Choice& choice)
{
    // FLTK returns a null text while nothing is chosen, and a std::string must not be built from
    // null.
    return choice.text() != nullptr ? choice.text() : "";
}

void OnKindChosen(Fl_Widget* widget, void*) { CriteriaWindowOf(widget)->Arrange(); }

void OnHistoryChosen(Fl_Widget* widget, void*)
{
    auto* window = CriteriaWindowOf(widget);
    window->textEntry->value(ChosenText(*window->historyChoice).c_str());
}

void OnSearch(Fl_Widget* widget, void*) { CriteriaWindowOf(widget)->RunSearch(); }
void OnSaveAsPreset(Fl_Widget* widget, void*) { CriteriaWindowOf(widget)->SaveAsPreset(); }
void OnPresets(Fl_Widget*, void*) { EditSearchPresets(false); }
void OnClose(Fl_Widget* widget, void*) { widget->window()->hide(); }
void OnHelp(Fl_Widget*, void*) { ShowHelpPage(kCriteriaHelpPage); }

void OnAllAreas(Fl_Widget* widget, void*)
{
    auto* window = CriteriaWindowOf(widget);
    // Hidden boxes are set as well. That has no effect on the search, since BuildCriteria counts a
    // box only while it is visible.
    for (Fl_Check_Button* box : window->areaBoxes)
        box->value(window->allAreasBox->value());
}

void OnMoreAreas(Fl_Widget* widget, void*)
{
    auto* window = CriteriaWindowOf(widget);
    // Folding the boxes away keeps their ticks but takes their areas out of the search, because
    // BuildCriteria ignores hidden boxes. Opening them again brings the old ticks back.
    for (int bit = kMoreAreasFirstBit; bit < 14; ++bit)
        ShowSearchControlIf(window->areaBoxes[static_cast<std::size_t>(bit)], window->moreBox->value() != 0);
}

// A new element type changes both the numbers on offer and the areas that can be searched;
// ArrangeAreas refreshes the two together.
void OnElementType(Fl_Widget* widget, void*) { CriteriaWindowOf(widget)->ArrangeAreas(); }

void OnCodeEntryClicked(Fl_Widget* widget, void* window)
{
    static_cast<SearchCriteriaWindow*>(window)->PickCode(*static_cast<KIVIndexedInput*>(widget));
}

// A code in use together with the first place it was met. The place is kept because the name of a
// sensor source is looked up by segment and module as well as by code.
struct UsedCode {
    int code = 0;
    int segment = 0;   // where it was found first, for names that depend on the module
    int module = 0;
};

void NoteCode(std::vector<UsedCode>& codes, int code, int segment, int module)
{
    // Duplicates are judged by code alone and the first place wins: code 12 in module 5 and again
    // in module 9 is kept once, with module 5.
    if (code != kNoCode && std::none_of(codes.begin(), codes.end(), [code](const UsedCode& c) { return c.code == code; }))
        codes.push_back({code, segment, module});
}

// The codes of the kind over the modules of the segment (-1 all), under one hold of the model mutex.
std::vector<UsedCode> CollectUsedCodes(int kind, int segment)
{
    AllModuleData& model = LiveModel();
    std::vector<UsedCode> codes;
    // The hardware types come from one helper call and need no walk over the modules, so this
    // branch returns before the lock below is taken.
    if (kind == SearchKind::kHardwareType) {
        for (const std::uint8_t type : GetHardwareTypesInUse(model, segment))
            NoteCode(codes, type, segment, 0);
        return codes;
    }
    // Held for the whole walk, because GetModuleUnlocked hands out pointers into the live model.
    // The result contains plain numbers, so the caller can look up names after the lock is
    // released.
    const auto lock = model.Lock();
    std::array<std::uint8_t, 128> segments{};
    // A given segment is treated as a list of one, so the loop below serves both cases.
    const int segmentCount = segment >= 0 ? 1 : GetSegmentIds(model, 0, segments);
    if (segment >= 0)
        segments[0] = static_cast<std::uint8_t>(segment);
    for (int k = 0; k < segmentCount; ++k) {
        const int s = segments[static_cast<std::size_t>(k)];
        std::array<std::uint8_t, 256> ids{};
        const int moduleCount = GetModuleIds(model, s, 0, 0, ids);
        for (int n = 0; n < moduleCount; ++n) {
            const int m = ids[static_cast<std::size_t>(n)];
            ModuleData* record = model.GetModuleUnlocked(s, m);
            if (record == nullptr)
                continue;
            if (kind == SearchKind::kVariableSource) {
                VariablesRecord variables{};
                if (record->GetVariables(variables) > 0)
                    for (const std::uint8_t source : variables.item6)
                        NoteCode(codes, source, s, m);
            } else if (kind == SearchKind::kIPortDevice) {
                // An empty device slot is noted as code 0, so 0 enters the list as soon as one
                // module has a free slot.
                for (const auto& device : record->devices)
                    NoteCode(codes, device != nullptr ? device->type : 0, s, m);
            } else if (kind == SearchKind::kTPortDevice) {
                PortRecord port{};
                if (record->GetPortConfig(port))
                    NoteCode(codes, port.portType, s, m);
            }
        }
    }
    return codes;
}

std::string UsedCodeName(int kind, const UsedCode& used)
{
    switch (kind) {
    case SearchKind::kVariableSource: return GetSensorSourceName(used.segment, used.module, used.code);
    case SearchKind::kHardwareType: return std::string(GetModuleTypeName(used.code, true));
    case SearchKind::kIPortDevice: return GetPeripheryName(used.code, 0);
    default: return GetDeviceCodeName(used.code);
    }
}

}  // namespace

// Creates the controls for all kinds at once, many of them on the same spot at y = 48, and leaves
// it to Arrange to show those of the chosen kind. The segment lists stay empty here;
// KIVSearch::show fills them before the window appears.
SearchCriteriaWindow::SearchCriteriaWindow() : Fl_Double_Window(490, 336)
{
    copy_label(LangText(Text::kSearchTheProject).c_str());
    AddDialogTopBar(w());
    kindChoice = new KIVChoice(100, 16, 200, 20);
    kindChoice->copy_label(LangText(Text::kSearchFor).c_str());
    // The position in this choice is the kind number itself. The rest of the class uses
    // kindChoice->value() directly as kind and as array index, so no entry may be left out or
    // reordered.
    for (int kind = 0; kind < kSearchKindCount; ++kind) {
        const std::string label = kind == SearchKind::kDali ? std::string("DALI") : LangText(kKindTexts[kind]);
        kindChoice->add(label.c_str(), 0, nullptr, nullptr, 0);
    }
    kindChoice->value(0);
    kindChoice->callback(OnKindChosen);
    textEntry = new KIVInput(100, 48, 250, 20, "->");
    historyChoice = new KIVChoice(350, 48, 20, 20);
    historyChoice->callback(OnHistoryChosen);
    keyTableChoice = new KIVChoice(100, 48, 50, 20);
    keyTableChoice->copy_label(LangText(Text::kKeyTable).c_str());
    keyTableChoice->add(LangText(Text::kAsterisk).c_str());
    for (const char* table : {"A", "B", "C", "D", "P1", "P2"})
        keyTableChoice->add(table);
    // Position 0 is the asterisk, so this selects table A. BuildCriteria subtracts one from the
    // position, which turns the asterisk into -1.
    keyTableChoice->value(1);
    keyChoice = new KIVChoice(250, 48, 50, 20);
    keyChoice->copy_label(LangText(Text::kPanelKey).c_str());
    keyChoice->add(LangText(Text::kAsterisk).c_str());
    for (const char* key : {"1", "2", "3", "4", "5", "6", "7", "8"})
        keyChoice->add(key);
    keyChoice->value(1);
    segmentChoice = new KIVIndexChoice(100, 48, 50, 20);
    segmentChoice->copy_label(LangText(Text::kSegment).c_str());
    // Modules and groups both depend on the segment. Both lists are refilled whichever kind is
    // active, as only one of the two choices is on view at a time.
    segmentChoice->callback([](Fl_Widget* widget, void*) {
        auto* window = CriteriaWindowOf(widget);
        window->FillModules(*window->moduleChoice, window->segmentChoice->GetSelectedValue());
        window->FillGroups(window->segmentChoice->GetSelectedValue());
    });
    moduleChoice = new KIVIndexChoice(240, 48, 50, 20);
    moduleChoice->copy_label(LangText(Text::kModule).c_str());
    elementTypeChoice = new KIVIndexChoice(310, 16, 126, 20);
    elementTypeChoice->callback(OnElementType);
    elementChoice = new KIVIndexChoice(310, 48, 126, 20);
    groupChoice = new KIVIndexChoice(240, 48, 60, 20);
    groupChoice->copy_label(LangText(Text::kGroup).c_str());
    optionChoice = new KIVChoice(100, 48, 180, 20, "->");
    for (const int text : kOptionTexts)
        optionChoice->add(LangText(text).c_str());
    optionChoice->value(0);
    // The four code entries differ in width alone. A click opens the pick list through PickCode,
    // and the window travels as user data because the callback receives just the entry.
    const auto codeEntry = [this](int width) {
        auto* entry = new KIVIndexedInput(100, 48, width, 20, "->");
        entry->SetClickCallback(OnCodeEntryClicked, this);
        entry->selectedValue = kNoCode;
        return entry;
    };
    sourceEntry = codeEntry(250);
    hardwareEntry = codeEntry(120);
    iPortDeviceEntry = codeEntry(170);
    portDeviceEntry = codeEntry(170);
    comparisonChoice = new KIVIndexChoice(20, 48, 50, 20);
    for (std::size_t k = 0; k < kComparisons.size(); ++k)
        comparisonChoice->AddItem(kComparisons[k], kComparisonLabels[k]);
    comparisonChoice->value(0);
    wholeWordBox = new Fl_Check_Button(100, 80, 140, 18);
    wholeWordBox->copy_label(LangText(Text::kWholeWords).c_str());
    matchCaseBox = new Fl_Check_Button(250, 80, 180, 18);
    matchCaseBox->copy_label(LangText(Text::kMatchCase_2341).c_str());
    hint = new KIVLabel(20, 80, 250, 20, nullptr);
    auto* frame = new Fl_Box(FL_ENGRAVED_FRAME, 5, 120, 480, 184, nullptr);
    frame->copy_label(LangText(Text::kFilterFrame).c_str());
    frame->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
    segmentFilter = new KIVIndexChoice(170, 128, 50, 20);
    segmentFilter->copy_label(LangText(Text::kSegment).c_str());
    segmentFilter->callback([](Fl_Widget* widget, void*) {
        auto* window = CriteriaWindowOf(widget);
        window->FillModules(*window->moduleFilter, window->segmentFilter->GetSelectedValue());
    });
    moduleFilter = new KIVIndexChoice(310, 128, 50, 20);
    moduleFilter->copy_label(LangText(Text::kModule).c_str());
    allAreasBox = new Fl_Check_Button(380, 128, 60, 18);
    allAreasBox->copy_label(LangText(Text::kAsterisk).c_str());
    allAreasBox->value(1);
    allAreasBox->callback(OnAllAreas);
    for (std::size_t bit = 0; bit < kAreaBoxes.size(); ++bit) {
        const AreaBox& area = kAreaBoxes[bit];
        areaBoxes[bit] = new Fl_Check_Button(20 + 160 * area.column, 160 + 24 * area.row, 140, 18);
        areaBoxes[bit]->copy_label(LangText(area.text).c_str());
        areaBoxes[bit]->value(1);
    }
    moreBox = new Fl_Check_Button(180, 184, 140, 18);
    moreBox->copy_label(LangText(Text::kMore).c_str());
    moreBox->value(1);
    moreBox->callback(OnMoreAreas);
    pageChoice = new KIVChoice(220, 312, 100, 20);
    for (int page = 1; page <= 2; ++page)
        pageChoice->add(FormatLangText(Text::kPage, page).c_str());
    pageChoice->value(0);
    auto* presets = new Fl_Button(20, 312, 100, 20);
    presets->copy_label(LangText(Text::kPresets).c_str());
    presets->callback(OnPresets);
    auto* save = new Fl_Button(130, 312, 70, 20);
    save->copy_label(LangText(Text::kSave).c_str());
    save->callback(OnSaveAsPreset);
    searchButton = new KIV_Button_shortcut(330, 312, 70, 20);
    searchButton->copy_label(LangText(Text::kSearchButton).c_str());
    searchButton->shortcut(FL_Enter);
    // FLTK reports the Enter key of the number pad as a separate key, and a button has a single
    // shortcut of its own, hence the second one.
    searchButton->altShortcut = FL_KP_Enter;
    searchButton->callback(OnSearch);
    auto* close = new Fl_Button(410, 312, 74, 20);
    close->copy_label(LangText(Text::kClose).c_str());
    close->shortcut(FL_Escape);
    close->callback(OnClose);
    // Without size, yet shown: a hidden button would not take its shortcut.
    auto* help = new Fl_Button(0, 0, 0, 0);
    help->box(FL_NO_BOX);
    help->shortcut(FL_F + 1);
    help->callback(OnHelp);
    // Closes the window as the current FLTK group; without it, widgets created later elsewhere
    // would become children of this window.
    end();
    // Has to come last, since it touches nearly all the controls created above.
    Arrange();
}

int SearchCriteriaWindow::SegmentCount() const
{
    AllModuleData& model = LiveModel();
    const auto lock = model.Lock();
    return GetSegmentIds(model, 0);
}

// Refills the segment choice of the target and that of the filter and sets both back to all. It
// runs at each opening of the window, so a segment chosen earlier does not survive a reopening.
void SearchCriteriaWindow::FillSegmentLists()
{
    for (KIVIndexChoice* choice : {segmentChoice, segmentFilter}) {
        EmptySearchChoice(*choice);
        choice->AddItem(-1, LangText(Text::kAsterisk));
    }
    AllModuleData& model = LiveModel();
    // With a placeholder coupler and at most one segment there is nothing to choose. The filter is
    // hidden, and BuildCriteria and PickCode read a hidden filter as -1, all segments.
    const bool single = model.HasPlaceholderCoupler() && SegmentCount() <= 1;
    ShowSearchControlIf(segmentFilter, !single);
    if (!single) {
        std::array<std::uint8_t, 128> ids{};
        const int count = GetSegmentIdsLocked(model, 0, ids);
        for (int k = 0; k < count; ++k)
            for (KIVIndexChoice* choice : {segmentChoice, segmentFilter})
                choice->AddItem(ids[static_cast<std::size_t>(k)], fmt::format("{}", ids[static_cast<std::size_t>(k)]));
    }
    segmentChoice->SelectValue(-1);
    segmentFilter->SelectValue(-1);
}

// A module number means something only within one segment, so for all segments (-1) the list holds
// just the asterisk. The 256 places are enough for all values a one-byte module number can take.
void SearchCriteriaWindow::FillModules(KIVIndexChoice& modules, int segment)
{
    EmptySearchChoice(modules);
    modules.AddItem(-1, LangText(Text::kAsterisk));
    if (segment >= 0) {
        std::array<std::uint8_t, 256> ids{};
        const int count = GetModuleIdsLocked(LiveModel(), segment, 0, 0, ids);
        for (int k = 0; k < count; ++k)
            modules.AddItem(ids[static_cast<std::size_t>(k)], fmt::format("{}", ids[static_cast<std::size_t>(k)]));
    }
    modules.value(0);
}

// For all segments the list stays empty and nothing is selected. BuildCriteria then sees a
// position below 0 and refuses the group search until a segment is chosen.
void SearchCriteriaWindow::FillGroups(int segment)
{
    EmptySearchChoice(*groupChoice);
    if (segment < 0)
        return;
    groupChoice->AddItem(kNoGroup, LangText(Text::kAsterisk));
    for (const std::uint8_t group : GetSegmentGroups(LiveModel(), segment))
        groupChoice->AddItem(group, fmt::format("{}", group));
    groupChoice->value(0);
}

void SearchCriteriaWindow::FillElementTypes(int kind)
{
    EmptySearchChoice(*elementTypeChoice);
    // A generic lambda, because the two tables have different lengths and so are different array
    // types.
    const auto add = [this](const auto& types) {
        for (const ElementType& type : types)
            elementTypeChoice->AddItem(type.code, LangText(type.text));
    };
    if (kind == SearchKind::kCommand)
        add(kCommandTargets);
    else
        add(kReferenceTargets);
    elementTypeChoice->SelectValue(-1);
    FillElementNumbers();
}

// Rebuilds the number list for the selected type and puts it back on the asterisk. Whoever wants a
// certain number selected must therefore choose the type first and the number afterwards, as
// SetCriteria does.
void SearchCriteriaWindow::FillElementNumbers()
{
    EmptySearchChoice(*elementChoice);
    const int type = elementTypeChoice->GetSelectedValue();
    // ArrangeAreas comes through here for all kinds, so the visibility of the type choice is
    // checked too; otherwise the numbers could show up in a form that has no element type.
    ShowSearchControlIf(elementChoice, type != -1 && elementTypeChoice->visible());
    if (type == -1)
        return;
    elementChoice->AddItem(-1, LangText(Text::kAsterisk));
    // Keys are coded as table times 16 plus key, both from 0, with 15 as key for the whole table.
    // B3 is 1 * 16 + 2 = 18, and "B1 - 8" is 31.
    if (type == 1) {
        for (int table = 0; table < 4; ++table) {
            const char letter = static_cast<char>('A' + table);
            elementChoice->AddItem(table * 16 + 15, fmt::format("{}1 - 8", letter));
            for (int key = 0; key < 8; ++key)
                elementChoice->AddItem(table * 16 + key, fmt::format("{}{}", letter, key + 1));
        }
    } else {
        const int kind = kindChoice->value();
        // A type missing from the table of the kind counts as 0, which leaves the asterisk as the
        // sole entry.
        const auto count = [type](const auto& types) {
            const auto found = std::find_if(types.begin(), types.end(), [type](const ElementType& t) { return t.code == type; });
            return found != types.end() ? found->count : 0;
        };
        const int n = kind == SearchKind::kCommand ? count(kCommandTargets) : count(kReferenceTargets);
        for (int k = 0; k < n; ++k)
            elementChoice->AddItem(k, fmt::format("{}", k + 1));
    }
    elementChoice->value(0);
}

// Rebuilds the form for the chosen kind: everything that depends on the kind is hidden first, then
// the controls it needs are shown. Hiding is more than looks, since BuildCriteria and SetCriteria
// skip several controls that are not visible.
void SearchCriteriaWindow::Arrange()
{
    for (Fl_Widget* control : std::initializer_list<Fl_Widget*>{
             textEntry, historyChoice, keyTableChoice, keyChoice, segmentChoice, moduleChoice, elementTypeChoice,
             elementChoice, groupChoice, optionChoice, comparisonChoice, wholeWordBox, matchCaseBox, hint,
             sourceEntry, hardwareEntry, iPortDeviceEntry, portDeviceEntry})
        control->hide();
    const int segments = SegmentCount();
    // With a single segment the user has no segment to pick, so no segment callback would fill the
    // module lists. They are filled here from the own segment instead.
    if (segments <= 1) {
        FillModules(*moduleChoice, LiveModel().OwnSegment());
        FillModules(*moduleFilter, LiveModel().OwnSegment());
    }
    const int kind = kindChoice->value();
    const bool several = segments >= 2;
    if (UsesText(kind)) {
        textEntry->show();
        historyChoice->show();
    }
    ShowSearchControlIf(wholeWordBox, kind == SearchKind::kText);
    ShowSearchControlIf(matchCaseBox, kind == SearchKind::kText);
    // A range test, so it depends on the kinds with a comparison being numbered one after the
    // other.
    ShowSearchControlIf(comparisonChoice, kind >= SearchKind::kChangeStamp && kind <= SearchKind::kFirmware);
    ShowSearchControlIf(keyTableChoice, kind == SearchKind::kKey);
    ShowSearchControlIf(keyChoice, kind == SearchKind::kKey);
    ShowSearchControlIf(optionChoice, kind == SearchKind::kStepMode);
    if (KIVIndexedInput* entry = CodeEntry(kind))
        entry->show();
    if (UsesTarget(kind) && kind != SearchKind::kMissingTarget) {
        ShowSearchControlIf(segmentChoice, several);
        moduleChoice->show();
    }
    if (kind == SearchKind::kMissingTarget)
        moduleChoice->show();
    if (kind == SearchKind::kCommand || kind == SearchKind::kReference) {
        elementTypeChoice->show();
        FillElementTypes(kind);
    }
    if (kind == SearchKind::kGroup) {
        ShowSearchControlIf(segmentChoice, several);
        groupChoice->show();
        // Without a visible segment choice its callback does not run, so the groups are loaded
        // here directly.
        if (!several)
            FillGroups(LiveModel().OwnSegment() != 0 ? LiveModel().OwnSegment() : 5);
    }
    if (kKindHints[static_cast<std::size_t>(kind)] != 0) {
        hint->copy_label(LangText(kKindHints[static_cast<std::size_t>(kind)]).c_str());
        hint->show();
    }
    // Comes after the element types are filled, because the areas depend on the type selected
    // there.
    ArrangeAreas();
    redraw();
}

void SearchCriteriaWindow::ArrangeAreas()
{
    // First refreshes the numbers, which also resets the chosen number. The type read below
    // matters for commands and references; for other kinds ShownAreas ignores it.
    FillElementNumbers();
    const int kind = kindChoice->value();
    const std::uint32_t shown = ShownAreas(kind, elementTypeChoice->GetSelectedValue());
    for (std::size_t bit = 0; bit < areaBoxes.size(); ++bit)
        ShowSearchControlIf(areaBoxes[bit], (shown & AreaBit(static_cast<int>(bit))) != 0);
    ShowSearchControlIf(moreBox, kind == SearchKind::kText);
    // The mask has just shown all text areas again, so a closed more box must take bits 3 to 13
    // back out.
    if (kind == SearchKind::kText && moreBox->value() == 0)
        for (int bit = kMoreAreasFirstBit; bit < 14; ++bit)
            areaBoxes[static_cast<std::size_t>(bit)]->hide();
    ShowSearchControlIf(allAreasBox, shown != 0);
    redraw();
}

// Reads the form into a record and words a description of it. It returns false when a needed input
// is missing; RunSearch and SaveAsPreset then stop without a message. The text enters the history
// only after all checks have passed.
bool SearchCriteriaWindow::BuildCriteria(SearchCriteria& record, std::string& description)
{
    record = SearchCriteria{};
    description.clear();
    record.kind = kindChoice->value();
    const std::string entry = textEntry->value() != nullptr ? textEntry->value() : "";
    switch (record.kind) {
    case SearchKind::kText:
    case SearchKind::kSerial:
        if (entry.empty())
            return false;
        CopyText(record.text, entry);
        break;
    case SearchKind::kKey: {
        // Positions 1 to 4 (A to D) become 0 to 3, while P1 at position 5 becomes 4 + 3 = 7 and P2
        // becomes 8. SetCriteria reverses this, so the two must be changed together.
        int table = keyTableChoice->value() - 1;
        record.keyTable = table > 3 ? table + 3 : table;
        record.value = keyChoice->value() - 1;
        break;
    }
    case SearchKind::kCommand:
    case SearchKind::kReference:
        record.targetSegment = segmentChoice->GetSelectedValue();
        record.targetModule = moduleChoice->GetSelectedValue();
        record.elementType = elementTypeChoice->GetSelectedValue();
        // Without a type there is no number list to read, so the number is set to -1 as well.
        record.value = record.elementType == -1 ? -1 : elementChoice->GetSelectedValue();
        break;
    case SearchKind::kGroup:
        record.targetSegment = segmentChoice->GetSelectedValue();
        // The group number travels in the module field; the kind tells how the field is to be
        // read.
        record.targetModule = groupChoice->GetSelectedValue();
        if (groupChoice->value() < 0)
            return false;
        break;
    case SearchKind::kChangeStamp:
    case SearchKind::kFirmware: {
        if (entry.empty())
            return false;
        // A change stamp may hold a date, a text or both, and one of them is enough. For firmware
        // a readable date wins, and the entry is tried as six hexadecimal digits only if there is
        // none. With neither, the input is refused.
        record.time = ParseDateTimeText(entry);
        const std::string rest = record.kind == SearchKind::kChangeStamp ? TextAfterDate(entry)
                                 : record.time > 0                       ? std::string()
                                                                         : FirmwareDigits(entry);
        CopyText(record.text, rest);
        if (record.time <= 0 && rest.empty())
            return false;
        break;
    }
    case SearchKind::kStepMode: record.value = optionChoice->value(); break;
    case SearchKind::kVariableSource:
    case SearchKind::kHardwareType:
    case SearchKind::kIPortDevice:
    case SearchKind::kTPortDevice: {
        // CodeEntry returns an entry for exactly these four kinds, so the pointer can be followed
        // without a check.
        const KIVIndexedInput& chosen = *CodeEntry(record.kind);
        // The text decides whether something was picked, because selectedValue starts at 255 and
        // does not show by itself that the entry is empty.
        if (chosen.value() == nullptr || chosen.value()[0] == '\0')
            return false;
        record.value = chosen.selectedValue;
        break;
    }
    case SearchKind::kStatusReceiver:
        record.targetSegment = segmentChoice->GetSelectedValue();
        record.targetModule = moduleChoice->GetSelectedValue();
        break;
    case SearchKind::kDali:
    case SearchKind::kMissingTarget: break;
    default: return false;
    }
    record.filterSegment = segmentFilter->visible() ? segmentFilter->GetSelectedValue() : -1;
    record.filterModule = moduleFilter->GetSelectedValue();
    // The max keeps a negative selection out: -1 as an unsigned number would set all bits of the
    // flags, areas included.
    record.flags = static_cast<std::uint32_t>(std::max(comparisonChoice->GetSelectedValue(), 0));
    // A tick counts only on a visible box, so ticks left over from another kind do not leak into
    // the record.
    const auto set = [](const Fl_Check_Button* box) { return box->visible() && box->value() != 0; };
    if (set(wholeWordBox))
        record.flags |= SearchFlag::kWholeWord;
    if (set(matchCaseBox))
        record.flags |= SearchFlag::kCaseSensitive;
    for (std::size_t bit = 0; bit < areaBoxes.size(); ++bit)
        if (set(areaBoxes[bit]))
            record.flags |= AreaBit(static_cast<int>(bit));
    description = Describe(record);
    if (UsesText(record.kind))
        RememberText(entry);
    return true;
}

// Takes the wording from the controls and little more than kind and element type from the record.
// The result is therefore right only while the form still shows what the record was built from, as
// it does when BuildCriteria calls it.
std::string SearchCriteriaWindow::Describe(const SearchCriteria& record) const
{
    const std::string entry = textEntry->value() != nullptr ? textEntry->value() : "";
    const auto target = [&](int kindText) {
        // The colon separates the address from the target. SaveAsPreset looks for it to cut the
        // address off, so the separator must not change here alone.
        std::string text = fmt::format("{} {} {} {} : {} {}", LangText(Text::kSegment), ChosenText(*segmentChoice),
                                       LangText(Text::kModule), ChosenText(*moduleChoice), LangText(kindText),
                                       ChosenText(*elementTypeChoice));
        if (record.elementType != -1)
            text += fmt::format(" {}", ChosenText(*elementChoice));
        return text;
    };
    switch (record.kind) {
    case SearchKind::kKey:
        return fmt::format("{} {}, {} {}", LangText(Text::kKeyTable), ChosenText(*keyTableChoice), LangText(Text::kPanelKey),
                           ChosenText(*keyChoice));
    case SearchKind::kCommand: return target(Text::kScene);
    case SearchKind::kReference: return target(Text::kTarget);
    case SearchKind::kGroup:
        return fmt::format("{} {} {} {}", LangText(Text::kSegment), ChosenText(*segmentChoice), LangText(Text::kGroup),
                           ChosenText(*groupChoice));
    case SearchKind::kStepMode: return fmt::format("{}: {}", LangText(Text::kDimmingSteps_2063), ChosenText(*optionChoice));
    case SearchKind::kVariableSource:
    case SearchKind::kHardwareType:
    case SearchKind::kIPortDevice:
    case SearchKind::kTPortDevice:
        // The entry's text is not null at this point, as BuildCriteria has already refused an
        // empty code entry.
        return fmt::format("{} {}", LangText(kKindTexts[static_cast<std::size_t>(record.kind)]),
                           CodeEntry(record.kind)->value());
    case SearchKind::kDali: return "DALI";
    case SearchKind::kStatusReceiver:
        return fmt::format("{} {} {} {} : {}", LangText(Text::kSegment), ChosenText(*segmentChoice),
                           LangText(Text::kModule), ChosenText(*moduleChoice), LangText(Text::kModuleTarget));
    case SearchKind::kMissingTarget: return LangText(Text::kMissingTargets);
    default: return entry;
    }
}

KIVIndexedInput* SearchCriteriaWindow::CodeEntry(int kind) const
{
    switch (kind) {
    case SearchKind::kVariableSource: return sourceEntry;
    case SearchKind::kHardwareType: return hardwareEntry;
    case SearchKind::kIPortDevice: return iPortDeviceEntry;
    case SearchKind::kTPortDevice: return portDeviceEntry;
    default: return nullptr;
    }
}

// Fills the shared selector with the codes found in the filter segment and waits until it closes.
// The old content has to go first, because the same selector object is reused for each pick.
void SearchCriteriaWindow::PickCode(KIVIndexedInput& entry)
{
    const int kind = kindChoice->value();
    KIVSelector& selector = Selector();
    selector.browser->clear();
    selector.values.clear();
    for (const UsedCode& used : CollectUsedCodes(kind, segmentFilter->visible() ? segmentFilter->GetSelectedValue() : -1))
        selector.AddItem(used.code, UsedCodeName(kind, used).c_str());
    selector.Open(&entry, nullptr, -1, nullptr);
    // Keeps FLTK handling events in steps of at most 0.05 seconds, so the selector works like a
    // modal dialog while this call has not yet returned.
    while (selector.shown())
        Fl::wait(0.05);
    redraw();
}

// Keeps the last five different texts, newest first. A text already listed keeps its place and is
// not moved to the front; a sixth text pushes out the oldest.
void SearchCriteriaWindow::RememberText(const std::string& text)
{
    if (std::find(history.begin(), history.end(), text) != history.end())
        return;
    history.insert(history.begin(), text);
    if (history.size() > kHistoryLength)
        history.pop_back();
    historyChoice->clear();
    for (const std::string& line : history)
        historyChoice->add(line.c_str());
}

// Runs from the form to the background job: read the criteria, prepare the result page, hide the
// window, start the search. The window is hidden rather than destroyed, so its input is there
// again at the next opening.
void SearchCriteriaWindow::RunSearch()
{
    SearchCriteria record;
    std::string description;
    if (!BuildCriteria(record, description))
        return;
    CutUtf8(description, kTextBytes);
    record.resultPage = pageChoice->value() == 1 ? 1 : 0;
    // Checked before the result page is prepared, so that a page is not set up for a search that
    // cannot start.
    if (LongJobRunning())
        return;
    if (KIVSearch* panel = MainSearchPanel())
        panel->PreparePage(record.resultPage, description, true);
    hide();
    // The record is captured by copy, because this function may return while the job still needs
    // it. The job does not read the form, which the user can change meanwhile.
    StartLongJob(
        Text::kSearchingTheProject,
        [record](JobProgress& progress) {
            SearchProject(LiveModel(), record, &progress);
            return true;
        },
        [](bool, bool) {
            if (Fl_Window* window = MainWindowWidget())
                window->redraw();
        });
}

void SearchCriteriaWindow::SaveAsPreset()
{
    SearchPreset preset;
    std::string name;
    if (!BuildCriteria(preset.criteria, name))
        return;
    const int kind = preset.criteria.kind;
    // These kinds may carry a segment and module in the description. The preset's name should tell
    // the target, so the address part is removed; a status receiver keeps its full text when no
    // segment is set.
    const bool dropsAddress = kind == SearchKind::kCommand || kind == SearchKind::kReference ||
                              kind == SearchKind::kGroup ||
                              (kind == SearchKind::kStatusReceiver && preset.criteria.targetSegment != -1);
    if (dropsAddress) {
        // Cuts through the colon and the blank after it: "Segment 1 Module 5 : Target Outputs 2"
        // becomes "Target Outputs 2". The min covers a colon at the very end of the name.
        const std::size_t colon = name.find(':');
        name.erase(0, colon == std::string::npos ? 1 : std::min(colon + 2, name.size()));
    }
    CutUtf8(name, kPresetNameBytes);
    std::memcpy(preset.name, name.data(), name.size());
    Settings().searchPresets.push_back(preset);
    EditSearchPresets(true);
}

// Puts a stored record back into the form, roughly the reverse of BuildCriteria. The order
// matters: the kind decides which controls are visible, the type which numbers exist, and the
// segment which modules exist.
void SearchCriteriaWindow::SetCriteria(const SearchCriteria& record)
{
    kindChoice->value(record.kind);
    // FLTK does not run the callback when a value is set by code, so it is called by hand; without
    // it the form would still be arranged for the previous kind.
    kindChoice->do_callback();
    if (record.kind == SearchKind::kCommand || record.kind == SearchKind::kReference) {
        elementTypeChoice->SelectValue(record.elementType);
        // Rebuilds the number list for this type and must run before the number is selected, since
        // the rebuild returns it to the asterisk.
        elementTypeChoice->do_callback();
        if (record.elementType != -1)
            elementChoice->SelectValue(record.value);
    }
    if (record.text[0] != '\0') {
        textEntry->value(record.text);
    } else if (record.time != 0) {
        const std::time_t seconds = static_cast<std::time_t>(record.time);
        std::tm local{};
        localtime_r(&seconds, &local);
        char date[16] = {};
        std::strftime(date, sizeof date, "%d.%m.%Y", &local);
        textEntry->value(date);
    }
    // The record counts tables all, A..D, P1, P2 as -1, 0..3, 7, 8 and keys all, 1..8 as -1, 0..7.
    const int table = record.keyTable > 3 ? record.keyTable - 3 : record.keyTable;
    // size() includes the closing entry of an FLTK menu. The seven tables give 8, so positions 0
    // to 6 pass and a value from outside that range leaves the choice untouched.
    if (table >= -1 && table + 1 < keyTableChoice->size() - 1)
        keyTableChoice->value(table + 1);
    // The kind is tested because other kinds use the same field for other numbers, such as a
    // device code.
    if (record.kind == SearchKind::kKey && record.value >= -1 && record.value + 1 < keyChoice->size() - 1)
        keyChoice->value(record.value + 1);
    const auto choose = [](KIVIndexChoice* choice, int value) {
        if (choice->visible()) {
            choice->SelectValue(value);
            choice->do_callback();
        }
    };
    // Each segment goes before its module: the segment's callback refills the module list and
    // would wipe out a module selected earlier.
    choose(segmentChoice, record.targetSegment);
    choose(moduleChoice, record.targetModule);
    choose(segmentFilter, record.filterSegment);
    choose(moduleFilter, record.filterModule);
    const int comparison = static_cast<int>(record.flags & SearchFlag::kComparisons);
    // A comparison pattern that is not in the list leaves the choice without a selection instead
    // of showing a wrong sign.
    if (std::find(kComparisons.begin(), kComparisons.end(), comparison) != kComparisons.end())
        comparisonChoice->SelectValue(comparison);
    else
        comparisonChoice->value(-1);
    const auto setBox = [&record](Fl_Check_Button* box, std::uint32_t bit) {
        if (box->visible())
            box->value((record.flags & bit) != 0);
    };
    setBox(wholeWordBox, SearchFlag::kWholeWord);
    setBox(matchCaseBox, SearchFlag::kCaseSensitive);
    // The all box ends up ticked when no visible area is unticked; hidden areas do not count
    // against it.
    bool all = true;
    for (std::size_t bit = 0; bit < areaBoxes.size(); ++bit) {
        setBox(areaBoxes[bit], AreaBit(static_cast<int>(bit)));
        all = all && (!areaBoxes[bit]->visible() || areaBoxes[bit]->value() != 0);
    }
    if (allAreasBox->visible())
        allAreasBox->value(all);
    redraw();
}

// The panel owns the criteria window. Deleting null is harmless, so a panel that was never opened
// needs no check.
KIVSearch::~KIVSearch()
{
    delete criteria;
}

// Builds the criteria window at the first call and keeps it afterwards, so entries and history
// last as long as the panel. The segment lists are refilled each time, as the segments in the
// model may have changed since.
void KIVSearch::show()
{
    if (criteria == nullptr) {
        criteria = new SearchCriteriaWindow();
        if (KIVTabs* area = ModuleArea(); area != nullptr && area->window() != nullptr) {
            const Fl_Window* main = area->window();
            // The area's position is relative to its window, so the window's own position is
            // added. With a window at x = 100 and an area at 200 that is 1000 wide, the left edge
            // is 100 + 200 + 1000 - 20 - 490 = 790, which leaves 20 pixels to the right edge of
            // the area.
            criteria->position(main->x() + area->x() + area->w() - 20 - criteria->w(), main->y() + area->y() + 84);
        }
    }
    criteria->FillSegmentLists();
    ShowOnScreen(*criteria);
}

void KIVSearch::hide()
{
    if (criteria != nullptr)
        criteria->hide();
}

// Returns false as long as the window has not been opened once; the record and description are
// then left as the caller passed them.
bool KIVSearch::BuildCriteria(SearchCriteria& record, std::string& description)
{
    return criteria != nullptr && criteria->BuildCriteria(record, description);
}

// Does nothing before the first show(). It should also follow show() on later calls, because
// opening the window sets the segment choices back to all.
void KIVSearch::SetCriteria(const SearchCriteria& record)
{
    if (criteria != nullptr)
        criteria->SetCriteria(record);
}

void OpenMainSearchPanel()
{
    if (KIVSearch* panel = MainSearchPanel())
        panel->show();
}
