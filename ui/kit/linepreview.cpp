// linepreview.cpp — the row preview: placed at the row's right end, drawn column by column on a shadow.
#include "ui/kit/linepreview.h"

#include <algorithm>
#include <string_view>

#include <FL/Fl.H>
#include <FL/Fl_Tree_Item.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "common/utf8text.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivtree.h"

namespace {

constexpr Fl_Color kPreviewAccent = 0xFFD90000;
constexpr Fl_Color kPreviewLightBackground = 0xF5F5F500;
constexpr Fl_Color kPreviewDarkBackground = 0x53535300;
constexpr Fl_Color kPreviewBlack = 56;
constexpr Fl_Color kPreviewShadow = 7;
constexpr int kPreviewFontSize = 14;
constexpr int kPreviewOverhang = 20;
constexpr double kPreviewRestSeconds = 4.0;

void HideLinePreview(void* data) { static_cast<LinePreview*>(data)->hide(); }

Fl_Color PreviewShadowShade(Fl_Color color) { return fl_color_average(color, FL_BLACK, 0.33f); }

// The label up to the tree's column count: the columns the tree shows, not the hidden ids.
std::string PreviewColumns(std::string_view label, int columnCount, char separator)
{
    std::size_t end = 0;
    for (int field = 1; field < columnCount && end != std::string_view::npos; ++field) {
        const std::size_t tab = label.find(separator, end);
        end = tab == std::string_view::npos ? tab : tab + 1;
    }
    std::string text(end == std::string_view::npos ? label : label.substr(0, label.find(separator, end)));
    CutUtf8(text, kPreviewTextBytes);
    return text;
}

}  // namespace

LinePreview::LinePreview(KIVTree& tree) : Fl_Widget(0, 0, 0, 0), tree_(tree)
{
    Fl_Widget::hide();
}

LinePreview::~LinePreview() { Fl::remove_timeout(HideLinePreview, this); }

void LinePreview::show()
{
    Fl::remove_timeout(HideLinePreview, this);
    Fl_Widget::show();
}

void LinePreview::hide()
{
    // The shadow reaches a pixel above the strip and beyond its right and lower edges, outside
    // the box the toolkit repaints; left there it would stay as a stray line.
    if (Fl_Window* window = this->window(); window != nullptr && visible())
        window->damage(FL_DAMAGE_ALL, x(), y() - 1, w() + 2, h() + 3);
    Fl::remove_timeout(HideLinePreview, this);
    text_.clear();
    Fl_Widget::hide();
}

void LinePreview::ShowForItem(Fl_Tree_Item* row)
{
    if (row == nullptr) {
        // Emptied and left standing a moment, it would be a box without content over the views.
        hide();
        return;
    }
    if (Fl_Window* window = this->window())
        window->damage(FL_DAMAGE_ALL, x(), y() - h(), w() + 2, 3 * h());
    text_ = PreviewColumns(row->label() != nullptr ? row->label() : "", tree_.columnCount, tree_.columnSeparator);

    int width = 0;
    std::string_view rest(text_);
    for (std::size_t k = 0;; ++k) {
        const std::size_t tab = rest.find(tree_.columnSeparator);
        if (tab == std::string_view::npos) {
            fl_font(FL_HELVETICA, kPreviewFontSize);
            width += static_cast<int>(fl_width(rest.data(), static_cast<int>(rest.size())));
            break;
        }
        width += k < tree_.columnWidths.size() ? tree_.columnWidths[k] : 0;
        rest.remove_prefix(tab + 1);
    }
    if (row->is_selected()) {
        textColor = kPreviewBlack;
        backgroundColor = kPreviewAccent;
    } else {
        textColor = row->labelfgcolor();
        backgroundColor = row->labelbgcolor();
    }
    const int inner = tree_.x() + Fl::box_dx(tree_.box()) + tree_.w() - Fl::box_dw(tree_.box());
    const int rowWidth = inner - row->label_x();
    if (width <= rowWidth) {
        // The tree shows the whole row: nothing to continue.
        hide();
        return;
    }
    resize(row->label_x() + rowWidth, row->y(), width - rowWidth + kPreviewOverhang, row->h());
    show();
    // A pointer resting on the tree lets the view beside it be seen again after a while.
    Fl::add_timeout(kPreviewRestSeconds, HideLinePreview, this);
    redraw();
}

void LinePreview::draw()
{
    if (text_.empty())
        return;
    Fl_Color background = backgroundColor;
    Fl_Color ink = textColor;
    if (LightThemeFlag == kDarkTheme) {
        if (background == kPreviewLightBackground)
            background = kPreviewDarkBackground;
        if (background == kPreviewAccent)
            ink = kPreviewBlack;
        else if (ink == kPreviewBlack)
            ink = FL_FOREGROUND_COLOR;
    }
    fl_rectf(x(), y(), w() + 2, h() + 2, PreviewShadowShade(PreviewShadowShade(kPreviewShadow)));
    fl_rectf(x(), y() - 1, w() + 1, h() + 2, PreviewShadowShade(kPreviewShadow));
    fl_push_clip(x(), y(), w(), h());
    fl_rectf(x(), y(), w(), h(), background);
    fl_font(FL_HELVETICA, kPreviewFontSize);
    fl_color(ink);
    const int baseline = y() + h() - fl_descent();
    const int right = x() + w();
    std::string_view rest(text_);
    int fieldX = x();
    for (int k = 0;; ++k) {
        const std::size_t tab = rest.find(tree_.columnSeparator);
        const bool last = tab == std::string_view::npos || k + 1 >= tree_.columnCount;
        const std::string field(rest.substr(0, tab));
        const int fieldEnd = last ? right : tree_.ColumnX(k + 1);
        fl_push_clip(fieldX, y(), std::max(0, fieldEnd - fieldX), h());
        fl_draw(field.c_str(), fieldX, baseline);
        fl_pop_clip();
        if (last)
            break;
        rest.remove_prefix(tab + 1);
        fieldX = tree_.ColumnX(k + 1);
    }
    fl_pop_clip();
}
