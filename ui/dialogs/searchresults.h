// searchresults.h — the two result pages of the module search below the module area: one line per hit, a click opens its view.
#pragma once

#include <array>
#include <functional>
#include <string>

#include <FL/Fl_Group.H>
#include <FL/Fl_Tabs.H>

class Fl_Hold_Browser;
class Fl_Output;

// One page: a count line over a list of hit lines; line n belongs to the model's hit n - 1 of the page.
class KIVSearchResult : public Fl_Group {
public:
    // Page 0 or 1, labelled with its number from 1.
    KIVSearchResult(int x, int y, int w, int h, int page);

    // Nothing is dropped here: a drag over the page shows the no-entry cursor of the trees and
    // the panels, and its drop is refused.
    int handle(int event) override;

    // Counts and lists the line and shows it at once.
    void AddResultLine(const std::string& line);
    // Counts and lists the line; the count line and the list show it at the next ShowNewLines.
    void AppendResultLine(const std::string& line);
    void ShowNewLines();
    // Empty, count 0, and the description of the search about to fill it.
    void Prepare(const std::string& description);

    const int page;
    int hitCount = 0;
    std::string description;   // at most 99 bytes
    Fl_Output* countLine = nullptr;
    Fl_Hold_Browser* list = nullptr;

private:
    void ShowCount();

    bool unshownLines_ = false;
};

// The tab area of the two pages; it folds to its tab strip and comes back at least 67 high.
class SearchResultTabs : public Fl_Tabs {
public:
    SearchResultTabs(int x, int y, int w, int h);

    // A release on a folded area unfolds it and tells the main window's menu.
    int handle(int event) override;

    // The search group at the window's bottom with this height, the module area above it.
    void SetPanelHeight(int height);

    int savedHeight = 0;                     // the height before folding; 0 while unfolded
    std::function<void(bool)> visibleMark;   // sets the menu's check mark for the results
};

class SearchCriteriaWindow;
struct SearchCriteria;

// The module search panel: its result pages, and the criteria window it opens in place of showing itself.
class KIVSearch : public Fl_Group {
public:
    KIVSearch(int x, int y, int w, int h);
    ~KIVSearch() override;

    // Makes the criteria window on first use, places it at the module area's top right, refills
    // its segment lists and shows it.
    void show() override;
    // Hides the criteria window.
    void hide() override;
    // The form as a record and its description; false when it makes no valid search.
    bool BuildCriteria(SearchCriteria& record, std::string& description);
    // Loads the record into the form; call show() first.
    void SetCriteria(const SearchCriteria& record);

    // Prepares the page; the firmware check and a search bring it to the front, the tick does not.
    void PreparePage(int page, const std::string& description, bool toFront);
    void AddResultLine(int page, const std::string& line);
    // As AddResultLine, but what was appended shows only at the next ShowNewLines: a worker's
    // hits arrive faster than a display should be redrawn.
    void AppendResultLine(int page, const std::string& line);
    void ShowNewLines();
    // Both pages empty with count 0, as after closing a project.
    void ClearResults();

    SearchResultTabs* tabs = nullptr;
    std::array<KIVSearchResult*, 2> pages{};
    SearchCriteriaWindow* criteria = nullptr;   // made on the first show
};

// Opens the view a result line stands for: line n (from 1) of the page in front.
void OpenSearchHit(int page, int line);

// The search results fold to the 35-pixel tab strip and come back at their earlier height, at
// least 67. `collapsedFrom` is the panel height before folding, 0 while unfolded.
inline constexpr int kFoldedResultHeight = 35;
inline constexpr int kLowestResultHeight = 67;
void FoldSearchResults(bool show, int& collapsedFrom, int panelHeight, const std::function<void(int)>& setPanelHeight);
