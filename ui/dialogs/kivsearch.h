// kivsearch.h — the criteria window of the module search: the form for one search kind, its history, presets and the search itself.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <FL/Fl_Double_Window.H>

#include "common/searchpreset.h"

class Fl_Box;
class Fl_Button;
class Fl_Check_Button;
class KIVChoice;
class KIVIndexChoice;
class KIVIndexedInput;
class KIVInput;
class KIVLabel;
class KIV_Button_shortcut;

// Made once by the search panel; hiding keeps every entry for the next time it opens.
class SearchCriteriaWindow : public Fl_Double_Window {
public:
    SearchCriteriaWindow();

    // The segment choice and filter anew from the model (all segments first, chosen).
    void FillSegmentLists();
    // Shows the controls of the chosen kind and, for kinds 2 and 3, of the element type.
    void Arrange();
    void ArrangeAreas();
    // The form as a record and its description; false when it makes no valid search.
    bool BuildCriteria(SearchCriteria& record, std::string& description);
    // Loads a record into the form, each control's own reaction following.
    void SetCriteria(const SearchCriteria& record);
    // Builds, searches into the chosen result page and hides; nothing when the form is not valid.
    void RunSearch();
    // Appends the form as a preset and opens the presets dialog on it.
    void SaveAsPreset();
    // The pick list of the codes the entry's kind takes, over the modules the segment filter admits.
    void PickCode(KIVIndexedInput& entry);
    // The entry of a kind whose code is picked; null for the other kinds.
    KIVIndexedInput* CodeEntry(int kind) const;
    // The text first in the history, the oldest dropped beyond five.
    void RememberText(const std::string& text);

    KIVChoice* kindChoice = nullptr;
    KIVInput* textEntry = nullptr;
    KIVChoice* historyChoice = nullptr;
    KIVChoice* keyTableChoice = nullptr;
    KIVChoice* keyChoice = nullptr;
    KIVIndexChoice* segmentChoice = nullptr;
    KIVIndexChoice* moduleChoice = nullptr;
    KIVIndexChoice* elementTypeChoice = nullptr;
    KIVIndexChoice* elementChoice = nullptr;
    KIVIndexChoice* groupChoice = nullptr;
    KIVChoice* optionChoice = nullptr;
    // The entries of the kinds whose code is picked from the codes the project uses.
    KIVIndexedInput* sourceEntry = nullptr;
    KIVIndexedInput* hardwareEntry = nullptr;
    KIVIndexedInput* iPortDeviceEntry = nullptr;
    KIVIndexedInput* portDeviceEntry = nullptr;
    KIVIndexChoice* comparisonChoice = nullptr;
    Fl_Check_Button* wholeWordBox = nullptr;
    Fl_Check_Button* matchCaseBox = nullptr;
    KIVLabel* hint = nullptr;
    KIVIndexChoice* segmentFilter = nullptr;
    KIVIndexChoice* moduleFilter = nullptr;
    Fl_Check_Button* allAreasBox = nullptr;
    Fl_Check_Button* moreBox = nullptr;
    std::array<Fl_Check_Button*, 16> areaBoxes{};   // by bit position 0..15
    KIVChoice* pageChoice = nullptr;
    KIV_Button_shortcut* searchButton = nullptr;
    std::vector<std::string> history;

private:
    void FillElementTypes(int kind);
    void FillElementNumbers();
    void FillModules(KIVIndexChoice& modules, int segment);
    void FillGroups(int segment);
    int SegmentCount() const;
    std::string Describe(const SearchCriteria& record) const;
};

// Shows the main window's criteria window (the presets dialog's "+").
void OpenMainSearchPanel();
