// busmonitorlinemenu.cpp — the bus monitor's line menu: filters for a side or a conversation, the sender's view, copying the telegram.
#include <algorithm>
#include <array>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>

#include "common/languagetext.h"
#include "common/logging.h"
#include "common/ownsegment.h"
#include "common/ownsender.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "ui/busmonitor/busmonitortexts.h"
#include "ui/viewframe/viewpool.h"
#include "telegramtexts/monitor/monitorlinemenu.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/busmonitorbrowser.h"

namespace {

// Shows a popup menu for the current monitor line and carries out the chosen item. The x of the
// click decides whether the source or the target side is meant, by comparing it with the drawn
// width of the text before the arrow. That answer sets which items are active and is passed on
// when the item is run. Items either open the module's view, copy the telegram, or add filter
// entries to the shared set, after which the filter is applied and the filter window shown.
constexpr int kLineMenuLabelSize = 16;
constexpr int kLineMenuOpenView = 0;
constexpr int kLineMenuCopy = 5;
constexpr int kLineMenuFirstConversation = 6;
constexpr int kLineMenuItems = 10;
// The position in this table is the item number that RunLineMenuItem receives, so the order must
// agree with the constants above and with the action numbers 1 to 4 derived there.
constexpr std::array<int, kLineMenuItems> kLineMenuTexts = {Text::kOpen, Text::kFilter, Text::kHighlight, Text::kHide, Text::kRemoveFilter, Text::kCopyTelegram, Text::kShowOnlyThisConversation, Text::kHighlightThisConversation, Text::kHideThisConversation, Text::kRemoveFiltersOfThisConversation};
constexpr std::string_view kLineArrow = "\u2192";

struct ClickedSides {
    MonitorLineSide clicked;
    MonitorLineSide other;
};

// Orders the two ends of the telegram by the click, so later code can speak of the clicked side
// and the other one.
ClickedSides SidesOf(const TelegramClass& a, bool targetClicked)
{
    const MonitorLineSide source{a.sourceSegment, a.source};
    const MonitorLineSide target{a.targetSegment, a.target};
    return targetClicked ? ClickedSides{target, source} : ClickedSides{source, target};
}

// Segment 0 stands for the own segment, so both spellings of the program's address match.
bool IsProgramItself(MonitorLineSide side)
{
    return (side.segment == 0 || side.segment == OwnSegmentId()) && side.module == OwnBusId();
}

bool ModuleInProject(MonitorLineSide side)
{
    return LiveModel().ModuleExists(side.segment == 0 ? OwnSegmentId() : side.segment, side.module);
}

}  // namespace

bool BusMonitor::ClickedOnTarget(int x) const
{
    const int line = browser_->CurrentLine();
    if (line < 1 || line > lines_.LineCount())
        return false;
    const std::string text = lines_.LineText(line);
    // Searches from the end, so the last arrow in the line separates source from target.
    const std::size_t arrow = text.rfind(kLineArrow);
    if (arrow == std::string::npos || arrow == 0)
        return false;
    // Only the drawn part counts: the format codes before it take no room on screen.
    const std::size_t body = std::min(MonitorLineBodyStart(text), arrow);
    // fl_width measures with the current font, so the browser's font has to be set first.
    fl_font(browser_->textfont(), browser_->textsize());
    const double width = fl_width(text.c_str() + body, static_cast<int>(arrow - body));
    // With the browser at x = 10 and 120 pixels of text before the arrow, clicks beyond x = 130
    // count as the target.
    return x > browser_->x() + static_cast<int>(width);
}

void BusMonitor::ShowLinePopup(int x, int y)
{
    const int line = browser_->CurrentLine();
    const MonitorEntry* shown = lines_.EntryOfLine(line);
    if (shown == nullptr)
        return;
    const bool targetClicked = ClickedOnTarget(x);
    const MonitorEntry& entry = *shown;
    const ClickedSides sides = SidesOf(entry.address, targetClicked);
    // The menu items merely point at their texts, so these strings must live until the popup has
    // closed.
    std::array<std::string, kLineMenuItems> labels;
    // The extra item stays zeroed; its null text ends the menu for FLTK.
    std::array<Fl_Menu_Item, kLineMenuItems + 1> menu{};
    const bool conversation = MonitorConversationItemsActive(entry.address, sides.clicked);
    for (int i = 0; i < kLineMenuItems; ++i) {
        labels[static_cast<std::size_t>(i)] = LangText(kLineMenuTexts[static_cast<std::size_t>(i)]);
        Fl_Menu_Item& item = menu[static_cast<std::size_t>(i)];
        item.text = labels[static_cast<std::size_t>(i)].c_str();
        item.labelsize_ = kLineMenuLabelSize;
        // Opening a view needs a clicked module that is in the project and is not this program.
        // The four conversation items share one condition, and the rest are always active.
        const bool active = i == kLineMenuOpenView ? !IsProgramItself(sides.clicked) && ModuleInProject(sides.clicked)
                          : i >= kLineMenuFirstConversation ? conversation
                                                            : true;
        item.flags = active ? 0 : FL_MENU_INACTIVE;
    }
    const Fl_Menu_Item* chosen = menu[0].popup(x, y);
    // The popup returns a pointer into the menu array, so the distance from its start is the item
    // number.
    if (chosen != nullptr)
        RunLineMenuItem(static_cast<int>(chosen - menu.data()), targetClicked);
}

// Looks the line and its entry up again, because the popup handled events while it was open.
void BusMonitor::RunLineMenuItem(int item, bool targetClicked)
{
    const int line = browser_->CurrentLine();
    const MonitorEntry* shown = lines_.EntryOfLine(line);
    if (shown == nullptr)
        return;
    const MonitorEntry& entry = *shown;
    ClickedSides sides = SidesOf(entry.address, targetClicked);
    if (item == kLineMenuOpenView) {
        OpenAllocPoolGroup(sides.clicked.segment == 0 ? OwnSegmentId() : sides.clicked.segment, sides.clicked.module,
                           kRememberedKind, 1, 0, nullptr, 0);
        return;
    }
    if (item == kLineMenuCopy) {
        const std::string text = MonitorTelegramCopyText(entry.record.telegram);
        // Destination 1 is the clipboard, as opposed to the selection buffer.
        Fl::copy(text.c_str(), static_cast<int>(text.size()), 1, Fl::clipboard_plain_text);
        return;
    }
    // Both groups map to the same actions: items 1 to 4 stay as they are, and conversation items 6
    // to 9 become 1 to 4.
    const int action = item < kLineMenuFirstConversation ? item : item - kLineMenuCopy;
    // An item for a single side leaves the other side empty, so the entries are made without the
    // conversation partner.
    if (item < kLineMenuFirstConversation)
        sides.other = {};
    const std::uint8_t kind = action == 1   ? std::uint8_t{kFilterShowOnly}
                            : action == 2   ? NextMonitorHighlightKind(highlightCounter_)
                            : action == 3   ? std::uint8_t{kFilterHide}
                                            : std::uint8_t{kFilterRemove};
    // Removal goes through the same Add as the other actions, told apart by its kind. The filter
    // is applied once, after the last entry.
    for (const MonitorFilterEntry& filterEntry :
         MonitorSideFilterEntries(kind, sides.clicked, sides.other, OwnSegmentId(), OwnBusId()))
        lines_.filters.Add(filterEntry);
    FILE_LOG->info("LineMenuFilter kind {} S{} M{}", kind, sides.clicked.segment, sides.clicked.module);
    ApplyFilter();
    ShowFilterWindow();
}
