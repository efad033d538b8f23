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

namespace {

constexpr int kDiagnosisHeadingTexts[] = {Text::kType_1711, Text::kSegment, Text::kModule, Text::kName, Text::kComment, Text::kSerialNumber, Text::kFirmware, Text::kTelegrams, Text::kAddressCount, Text::kRunTime, Text::kArrivalTime, Text::kBlockState, Text::kErrors, Text::kRepeats, Text::kMemoryState, Text::kGroups_2000};
constexpr Fl_Font kTableFont = 16;
constexpr int kTableFontSize = 12;
constexpr int kHeadingPadding = 6;
constexpr Fl_Color kCellBackground = 49;

int ExtraWidthOfColumn(int column)
{
    return column == 3 || column == 4 ? 80 : column == 7 ? 40 : 0;
}

}  // namespace

DiagnosticTable::DiagnosticTable(int x, int y, int w, int h) : Fl_Table(x, y, w, h)
{
    col_header(1);
    col_resize(1);
    row_resize(0);
    when(FL_WHEN_CHANGED);
    callback(cb_table, this);
    end();
}

int DiagnosticTable::ArrowWidth() const
{
    return arrow_ ? arrow_->w() + 3 : 0;
}

void DiagnosticTable::SetColumns(int mode)
{
    const int count = mode == kDiagnosisCouplers ? kDiagnosisColumns + 1 : kDiagnosisColumns;
    headings_.clear();
    for (int c = 0; c < count; ++c)
        headings_.push_back(LangText(kDiagnosisHeadingTexts[c]));
    cols(count);
    autoWidth = true;
    FitHeadings();
}

void DiagnosticTable::FitHeadings()
{
    if (!autoWidth)
        return;
    fl_font(kTableFont, kTableFontSize);
    int sum = 0;
    for (int c = 0; c < static_cast<int>(headings_.size()); ++c) {
        const int width = static_cast<int>(fl_width(headings_[static_cast<std::size_t>(c)].c_str())) + kHeadingPadding +
                          ExtraWidthOfColumn(c);
        col_width(c, width);
        sum += width;
    }
    if (sortColumn_ >= 0)
        sum += ArrowWidth();
    if (Fl_Window* owner = window())
        owner->size(sum, owner->h());
    autoWidth = false;
}

void DiagnosticTable::SetRows(std::vector<DiagnosisRow> newRows)
{
    raw_ = std::move(newRows);
    const std::time_t now = std::time(nullptr);
    shown_ = raw_;
    for (DiagnosisRow& row : shown_)
        for (std::size_t c = 0; c < row.size(); ++c)
            row[c] = DiagnosisDisplayText(static_cast<int>(c), row[c], now);
    rows(static_cast<int>(raw_.size()));
    if (sortColumn_ >= 0)
        Sort(sortColumn_, descending_);
}

void DiagnosticTable::Sort(int column, bool descending)
{
    std::vector<std::size_t> order(raw_.size());
    std::iota(order.begin(), order.end(), 0);
    const auto cell = [&](std::size_t r) -> const std::string& {
        static const std::string empty;
        return static_cast<std::size_t>(column) < raw_[r].size() ? raw_[r][static_cast<std::size_t>(column)] : empty;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int compared = CompareDiagnosisValues(column, cell(a), cell(b));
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
        if (static_cast<std::size_t>(row) < shown_.size() &&
            static_cast<std::size_t>(column) < shown_[static_cast<std::size_t>(row)].size())
            fl_draw(shown_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].c_str(), x, y, w, h,
                    FL_ALIGN_CENTER);
        fl_pop_clip();
        return;
    }
    default:
        return;
    }
}
