// diagnostictable.cpp — the diagnosis table's columns, rows, sorting and cell drawing.
#include "ui/status/diagnostictable.h"

#include <algorithm>
#include <ctime>
#include <numeric>

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "kivelements/iconset.h"
#include "kivelements/screenplace.h"
#include "ui/status/statustexts.h"

namespace {

// Fills, sorts and draws the diagnosis table from two parallel row lists: raw_ holds the values
// that sorting compares, shown_ the texts that measuring and drawing use. SetColumns comes first,
// as it makes the headings and resets the widths; SetRows then converts the rows, fits the columns
// and repeats the current sort. A click on a heading reaches ClickHeading through cb_table, and
// Sort reorders both lists alike, so a row number means the same entry in both.
constexpr int kDiagnosisHeadingTexts[] = {Text::kType_1711, Text::kSegment, Text::kModule, Text::kName, Text::kComment, Text::kSerialNumber, Text::kFirmware, Text::kTelegrams, Text::kAddressCount, Text::kRunTime, Text::kArrivalTime, Text::kBlockState, Text::kErrors, Text::kRepeats, Text::kMemoryState, Text::kGroups_2000};
constexpr Fl_Font kTableFont = 16;
constexpr int kTableFontSize = 12;
constexpr int kCellPadding = 12;
constexpr Fl_Color kCellBackground = 49;
// The name and comment columns grow no wider by themselves: a long comment would push the window
// past the screen. Their texts show from the beginning; the user may widen the column.
constexpr int kNameColumn = 3;
// This and kNameColumn are positions in kDiagnosisHeadingTexts and in a row's cells, so both must
// follow when a column is inserted before them.
constexpr int kCommentColumn = 4;
constexpr int kWidestFreeTextColumn = 240;

int TextWidth(const std::string& text)
{
    // fl_width measures in the font set last, so fl_font must have run: FitColumns sets it itself,
    // draw_cell relies on the start of the page.
    return static_cast<int>(fl_width(text.c_str())) + kCellPadding;
}

int FittedTextWidth(int column, const std::string& text)
{
    const int width = TextWidth(text);
    return column == kNameColumn || column == kCommentColumn ? std::min(width, kWidestFreeTextColumn) : width;
}

}  // namespace

DiagnosticTable::DiagnosticTable(int x, int y, int w, int h) : Fl_Table(x, y, w, h)
{
    col_header(1);
    col_resize(1);
    row_resize(0);
    when(FL_WHEN_CHANGED);
    callback(cb_table, this);
    // The table is a group; closing it keeps widgets made afterwards from becoming its children.
    end();
}

int DiagnosticTable::ArrowWidth() const
{
    // An arrow 9 wide takes 12: draw_cell leaves 2 to its right and 1 between it and the heading's
    // area. Before the first click there is no arrow and no extra width.
    return arrow_ ? arrow_->w() + 3 : 0;
}

void DiagnosticTable::SetColumns(int mode)
{
    const int count = mode == kDiagnosisCouplers ? kDiagnosisColumns + 1 : kDiagnosisColumns;
    headings_.clear();
    for (int c = 0; c < count; ++c)
        headings_.push_back(LangText(kDiagnosisHeadingTexts[c]));
    cols(count);
    // FitColumns only widens, so the widths start again from zero; otherwise those of the previous
    // mode would remain as a minimum.
    for (int c = 0; c < count; ++c)
        col_width(c, 0);
    autoWidth = true;
    FitColumns();
}

void DiagnosticTable::FitColumns()
{
    if (!autoWidth)
        return;
    fl_font(kTableFont, kTableFontSize);
    int sum = 0;
    for (int c = 0; c < static_cast<int>(headings_.size()); ++c) {
        const auto column = static_cast<std::size_t>(c);
        // The present width enters the maximum, so a refresh with shorter texts does not make the
        // column jump narrower.
        int width = std::max(col_width(c), TextWidth(headings_[column]) + (c == sortColumn_ ? ArrowWidth() : 0));
        for (const DiagnosisRow& row : shown_)
            if (column < row.size())
                width = std::max(width, FittedTextWidth(c, row[column]));
        col_width(c, width);
        sum += width;
    }
    Fl_Window* owner = window();
    if (owner == nullptr || owner->w() == sum + Fl::box_dw(box()))
        return;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_work_area(sx, sy, sw, sh, owner->x() + owner->w() / 2, owner->y() + owner->h() / 2);
    // The new size arrives in Diagnostic::resize, which would take it for a sizing by the user and
    // switch autoWidth off. The flag stays up until the window has been moved into place as well.
    sizingWindow_ = true;
    owner->size(std::min(sum + Fl::box_dw(box()), sw), owner->h());
    KeepOnScreen(*owner);
    sizingWindow_ = false;
}

void DiagnosticTable::SetRows(std::vector<DiagnosisRow> newRows)
{
    raw_ = std::move(newRows);
    // One time serves the whole set, so texts that depend on it agree between rows.
    const std::time_t now = std::time(nullptr);
    shown_ = raw_;
    for (DiagnosisRow& row : shown_)
        for (std::size_t c = 0; c < row.size(); ++c)
            row[c] = DiagnosisDisplayText(static_cast<int>(c), row[c], now);
    rows(static_cast<int>(raw_.size()));
    FitColumns();
    // New rows come in their own order. Both lists must be filled by now, because Sort moves rows
    // out of both by the same index.
    if (sortColumn_ >= 0)
        Sort(sortColumn_, descending_);
}

void DiagnosticTable::Sort(int column, bool descending)
{
    // Row numbers are sorted first and the rows moved afterwards: an order of 2, 0, 1 puts old row
    // 2 first in raw_ and in shown_.
    std::vector<std::size_t> order(raw_.size());
    std::iota(order.begin(), order.end(), 0);
    const auto cell = [&](std::size_t r) -> const std::string& {
        static const std::string empty;
        // A row too short for the column compares as an empty text instead of being read past its
        // end.
        return static_cast<std::size_t>(column) < raw_[r].size() ? raw_[r][static_cast<std::size_t>(column)] : empty;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int compared = CompareDiagnosisValues(column, cell(a), cell(b));
        // Turning the test round, rather than the finished order, keeps equal rows in their
        // previous sequence in both directions.
        return descending ? compared > 0 : compared < 0;
    });
    std::vector<DiagnosisRow> raw;
    std::vector<DiagnosisRow> shown;
    for (std::size_t r : order) {
        raw.push_back(std::move(raw_[r]));
        shown.push_back(std::move(shown_[r]));
    }
    raw_ = std::move(raw);
    shown_ = std::move(shown);
    redraw();
}

void DiagnosticTable::ClickHeading(int column)
{
    if (column == sortColumn_)
        descending_ = !descending_;
    // The old arrow's width goes before arrow_ and sortColumn_ change, since ArrowWidth measures
    // the current icon. A second click on the same column thus takes the width off and adds it
    // again, and the column does not grow.
    if (sortColumn_ >= 0 && arrow_)
        col_width(sortColumn_, col_width(sortColumn_) - ArrowWidth());
    sortColumn_ = column;
    arrow_ = GetThemedIcon(descending_ ? kIconSortDown : kIconSortUp);
    col_width(column, col_width(column) + ArrowWidth());
    Sort(column, descending_);
}

void DiagnosticTable::cb_table(Fl_Widget*, void* data)
{
    auto* table = static_cast<DiagnosticTable*>(data);
    if (table->callback_context() != CONTEXT_COL_HEADER || Fl::event() != FL_RELEASE)
        return;
    // A release that ends the dragging of a column edge fixes the widths and must not sort.
    if (table->is_interactive_resize()) {
        table->autoWidth = false;
        return;
    }
    table->ClickHeading(table->callback_col());
}

void DiagnosticTable::draw_cell(TableContext context, int row, int column, int x, int y, int w, int h)
{
    switch (context) {
    case CONTEXT_STARTPAGE:
        fl_font(kTableFont, kTableFontSize);
        return;
    case CONTEXT_COL_HEADER: {
        fl_push_clip(x, y, w, h);
        fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, col_header_color());
        fl_color(FL_BLACK);
        if (static_cast<std::size_t>(column) < headings_.size()) {
            const bool sorted = column == sortColumn_ && arrow_;
            fl_draw(headings_[static_cast<std::size_t>(column)].c_str(), x, y, sorted ? w - ArrowWidth() : w, h,
                    FL_ALIGN_CENTER);
            if (sorted)
                arrow_->draw(x + w - arrow_->w() - 2, y + (h - arrow_->h()) / 2);
        }
        fl_pop_clip();
        return;
    }
    case CONTEXT_CELL: {
        fl_push_clip(x, y, w, h);
        fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, kCellBackground);
        fl_color(FL_BLACK);
        // The table's row and column counts are set separately from shown_, so both indexes are
        // checked; a cell without text is drawn as an empty box.
        if (static_cast<std::size_t>(row) < shown_.size() &&
            static_cast<std::size_t>(column) < shown_[static_cast<std::size_t>(row)].size()) {
            // A text the user's narrower column cannot hold keeps its beginning in view.
            const std::string& text = shown_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            // TextWidth includes the padding of 12: a text of 95 needs 107 and is therefore
            // aligned left in a column of 100.
            const Fl_Align align = TextWidth(text) > w ? FL_ALIGN_LEFT : FL_ALIGN_CENTER;
            fl_draw(text.c_str(), x + kCellPadding / 2, y, w - kCellPadding, h, align);
        }
        fl_pop_clip();
        return;
    }
    default:
        return;
    }
}
