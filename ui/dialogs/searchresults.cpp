// searchresults.cpp — the search result pages: count line, hit list, opening a hit's view, folding the area.
#include "ui/dialogs/searchresults.h"

#include <algorithm>

#include <FL/Fl.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Window.H>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "kivelements/panelevents.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/viewpool.h"

namespace {

// Shows the hits of a module search on two tabbed pages, opens the view behind a clicked hit and
// folds the area to its tab strip and back. KIVSearch hands each line to a page, which counts and
// lists it and refreshes at once or at the next ShowNewLines. A list line holds text only: a click
// turns page and line number into a packed hit read from the live model, so list and model must
// keep the same order. The fold state is a single number, the height before folding or 0, which
// FoldSearchResults changes together with the panel height.
constexpr int kResultAreaMargin = 35;   // tab strip and bottom margin around a page
constexpr int kResultTabsHeight = 25;
constexpr int kResultMainStripHeight = 30;
constexpr std::size_t kDescriptionBytes = 99;
constexpr Fl_Color kHitSelectionColor = 0xFFD90000;
// Pixel widths of the tab-separated columns. The 0 ends the array for Fl_Browser, and the text
// after the third tab takes the remaining width.
constexpr int kHitColumnWidths[] = {80, 80, 140, 0};

void OpenSelectedSearchHit(Fl_Widget* widget, void* data)
{
    auto* page = static_cast<KIVSearchResult*>(data);
    OpenSearchHit(page->page, static_cast<Fl_Hold_Browser*>(widget)->value());
}

}  // namespace

void OpenSearchHit(int page, int line)
{
    if (line <= 0 || page < 0 || page > 1)
        return;
    std::uint32_t hit = 0;
    {
        // The hit is copied inside this block, so the lock is released before a view is opened.
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        const auto& hits = model.searchResults[static_cast<std::size_t>(page)];
        // The list keeps its lines until the next Prepare while the model's hits may already be
        // fewer, so the line is checked against the model.
        if (static_cast<std::size_t>(line) > hits.size())
            return;
        hit = hits[static_cast<std::size_t>(line - 1)];
    }
    // One byte per value, lowest first: 0x02050301 gives 1, 3 and 5 for the first three arguments
    // and the sub-index 2 from the top byte.
    const int subIndex = static_cast<int>(hit >> 24);
    OpenAllocPoolGroup(static_cast<int>(hit & 0xFF), static_cast<int>((hit >> 8) & 0xFF),
                       static_cast<int>((hit >> 16) & 0xFF), 1, subIndex, ModuleArea(), subIndex);
}

KIVSearchResult::KIVSearchResult(int x, int y, int w, int h, int pageIndex)
    : Fl_Group(x, y, w, h), page(pageIndex)
{
    copy_label(FormatLangText(Text::kPage, pageIndex + 1).c_str());
    countLine = new Fl_Output(x + 10, y + 8, w - 20, 18);
    countLine->box(FL_FLAT_BOX);
    countLine->color(FL_BACKGROUND_COLOR);
    list = new Fl_Hold_Browser(x + 1, y + 32, w - 2, h - 33);
    list->selection_color(kHitSelectionColor);
    list->column_widths(kHitColumnWidths);
    list->column_char('\t');
    list->callback(OpenSelectedSearchHit, this);
    list->when(FL_WHEN_CHANGED);
    // Extra height goes to the list; the count line keeps its 18 pixels.
    resizable(list);
    end();
    ShowCount();
}

// Only a count of 1 takes the singular text; 0 takes the plural one.
void KIVSearchResult::ShowCount()
{
    const int text = hitCount == 1 ? Text::kOneHitFor : Text::kHitsFor;
    countLine->value(FormatLangText(text, hitCount, '"', description, '"').c_str());
}

void KIVSearchResult::AddResultLine(const std::string& line)
{
    AppendResultLine(line);
    ShowNewLines();
}

void KIVSearchResult::AppendResultLine(const std::string& line)
{
    ++hitCount;
    // The model ends each line for a file; the list shows it without the line end.
    std::string shown = line;
    if (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    list->add(shown.c_str());
    unshownLines_ = true;
}

void KIVSearchResult::ShowNewLines()
{
    // KIVSearch::ShowNewLines asks both pages, and a page without new lines is not redrawn.
    if (!unshownLines_)
        return;
    unshownLines_ = false;
    ShowCount();
    redraw();
}

// The text must not be this page's own description, which is emptied before the text is read.
void KIVSearchResult::Prepare(const std::string& text)
{
    description.clear();
    hitCount = 0;
    unshownLines_ = false;
    ShowCount();
    list->clear();
    description = text;
    CutUtf8(description, kDescriptionBytes);
    ShowCount();
    redraw();
}

int KIVSearchResult::handle(int event)
{
    // A result of 0 or more is the final answer to a drag event; a negative one passes the event
    // on to the group.
    const int refused = RefuseDragEvent(event);
    return refused >= 0 ? refused : Fl_Group::handle(event);
}

SearchResultTabs::SearchResultTabs(int x, int y, int w, int h) : Fl_Tabs(x, y, w, h) {}

// With a window 800 high and a height of 200, the search group starts at 600, the pages start at
// 625 and are 165 high, and the module area gets 570. At the folded height of 35 the pages are 0
// high.
void SearchResultTabs::SetPanelHeight(int height)
{
    Fl_Group* search = parent();
    Fl_Window* main = window();
    if (search == nullptr || main == nullptr)
        return;
    search->resize(search->x(), main->h() - height, search->w(), height);
    // Resizing the group above also rescales its children, so the tabs and pages get their exact
    // sizes afterwards.
    resize(search->x(), search->y(), search->w(), height);
    for (int i = 0; i < children(); ++i)
        child(i)->resize(child(i)->x(), y() + kResultTabsHeight, child(i)->w(), height - kResultAreaMargin);
    if (KIVTabs* area = ModuleArea())
        area->resize(area->x(), area->y(), area->w(), main->h() - height - kResultMainStripHeight);
    main->redraw();
}

int SearchResultTabs::handle(int event)
{
    if (event == FL_RELEASE && savedHeight != 0) {
        // savedHeight is passed by reference and comes back as 0, so the next release is an
        // ordinary one. This release still reaches Fl_Tabs below, which can select the clicked
        // tab.
        FoldSearchResults(true, savedHeight, h(), [this](int height) { SetPanelHeight(height); });
        redraw();
        if (visibleMark)
            visibleMark(true);
    }
    return Fl_Tabs::handle(event);
}

// The tabs are the current group from their construction to their end(), which makes the pages
// their children.
KIVSearch::KIVSearch(int x, int y, int w, int h) : Fl_Group(x, y, w, h)
{
    tabs = new SearchResultTabs(x, y, w, h);
    for (int i = 0; i < 2; ++i)
        pages[static_cast<std::size_t>(i)] = new KIVSearchResult(x, y + kResultTabsHeight, w, h - kResultAreaMargin, i);
    tabs->end();
    tabs->value(pages[0]);
    resizable(tabs);
    end();
}

void KIVSearch::PreparePage(int page, const std::string& description, bool toFront)
{
    if (page < 0 || page > 1)
        return;
    KIVSearchResult* result = pages[static_cast<std::size_t>(page)];
    result->Prepare(description);
    if (toFront)
        tabs->value(result);
}

void KIVSearch::AddResultLine(int page, const std::string& line)
{
    if (page == 0 || page == 1)
        pages[static_cast<std::size_t>(page)]->AddResultLine(line);
}

void KIVSearch::AppendResultLine(int page, const std::string& line)
{
    if (page == 0 || page == 1)
        pages[static_cast<std::size_t>(page)]->AppendResultLine(line);
}

void KIVSearch::ShowNewLines()
{
    for (KIVSearchResult* page : pages)
        page->ShowNewLines();
}

void KIVSearch::ClearResults()
{
    for (KIVSearchResult* page : pages)
        page->Prepare({});
    redraw();
}

// Folding at 200 stores 200 and sets 35; unfolding sets 200 and stores 0. A panel folded at 50
// comes back at 67. A repeated call does nothing, otherwise a second fold would store 35 as the
// earlier height. The panel height must not be 0 when folding, as 0 means unfolded.
void FoldSearchResults(bool show, int& collapsedFrom, int panelHeight, const std::function<void(int)>& setPanelHeight)
{
    if (show) {
        if (collapsedFrom == 0)
            return;
        setPanelHeight(std::max(collapsedFrom, kLowestResultHeight));
        collapsedFrom = 0;
        return;
    }
    if (collapsedFrom != 0)
        return;
    collapsedFrom = panelHeight;
    setPanelHeight(kFoldedResultHeight);
}
