// scenetable.cpp — draws the scene grid with its swatches and edits one cell at a time.
#include "ui/views/scenetable.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/views/viewstexts.h"

namespace {

// Draws the scenes as a table whose columns depend on the mode in look, and edits cells through
// one input that is moved over the clicked cell. LoadFromView copies the view's bytes into slots
// and StoreToView writes them back; in between, edits change only slots and mark the view changed.
// A click commits an open edit before it starts the next one, Enter commits and closes, and Escape
// or Tab closes without storing.
constexpr int kSceneRowHeight = 23;
constexpr int kSceneEditorChars = 5;
// Read with column - 1 in the two RGB modes, so column 0 has no entry here.
constexpr int kSceneColourTexts[] = {Text::kSwitchMode, Text::kSwitch_1934, Text::kDim_1935, Text::kChannel_1936};

void cb_sceneTableEvent(Fl_Widget* widget, void*) { static_cast<SceneTable*>(widget)->OnTableEvent(); }
void cb_sceneEditorEnter(Fl_Widget*, void* table) { static_cast<SceneTable*>(table)->OnEditorEnter(); }

// The colour modes keep only the values: the ramp bytes are not theirs.
bool SceneModeSkipsRamps(int mode) { return SceneColumnCount(mode) != SceneColumnCount(kSceneValuesMode); }

void DefaultSceneCursor(Fl_Widget& widget)
{
    // A widget that is not inside a window has none to reset.
    if (Fl_Window* window = widget.window())
        window->cursor(FL_CURSOR_DEFAULT);
}

}  // namespace

SceneTable::SceneTable(int width, SceneBytes& bytes) : Fl_Table(10, 48, width, 256), bytes_(bytes)
{
    // The colour modes load into slots from 1 on and leave the others alone, so slots that get no
    // byte keep this marker.
    for (SceneSlots& row : slots)
        row.fill(kSceneNoValue);
    // Created before end(), so the input becomes a child of the table and can lie over its cells.
    editor = new Fl_Input(360, 128, 0, 0);
    editor->hide();
    editor->maximum_size(kSceneEditorChars);
    // Enter calls back even when the text was not altered, so it closes the editor in that case
    // too.
    editor->when(FL_WHEN_ENTER_KEY_ALWAYS);
    editor->callback(cb_sceneEditorEnter, this);
    end();
    callback(cb_sceneTableEvent, this);
    when(FL_WHEN_NOT_CHANGED | when());
    LoadFromView();
    rows(kSceneRows);
    row_header(1);
    row_height_all(kSceneRowHeight);
    row_resize(0);
    col_header(1);
    col_resize(0);
    const int columns = SceneColumnCount(look.mode);
    cols(columns);
    // The row header takes one share of the width, less 8 pixels. With a width of 450 and 8
    // columns each column gets 450 / 9 = 50 and the header 42.
    const int columnWidth = width / (columns + 1);
    col_width_all(columnWidth);
    row_header_width(columnWidth - 8);
}

void SceneTable::SetMode(int mode)
{
    // The slots are not rearranged here. Byte 4 sits in slot 4 when ramps are shown but in slot 3
    // when they are not, so storing after such a switch without a LoadFromView in between would
    // write values to other bytes.
    look.mode = mode;
    cols(SceneColumnCount(mode));
    redraw();
}

void SceneTable::LoadFromView()
{
    const bool colour = SceneModeSkipsRamps(look.mode);
    for (int r = 0; r < kSceneRows; ++r) {
        for (int j = 0; j < kSceneSlotCount; ++j) {
            if (colour && j % 2 == 1)
                continue;
            // With ramps the slot number equals the byte number. Without them the value bytes 0,
            // 2, 4 and 6 go to slots 1, 2, 3 and 4.
            slots[static_cast<std::size_t>(r)][static_cast<std::size_t>(colour ? j / 2 + 1 : j)] =
                bytes_[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)];
        }
    }
    redraw();
}

void SceneTable::StoreToView()
{
    const bool colour = SceneModeSkipsRamps(look.mode);
    for (int r = 0; r < kSceneRows; ++r) {
        for (int j = 0; j < kSceneSlotCount; ++j) {
            // The odd bytes are skipped, so the ramps the view already holds survive a store in a
            // colour mode. The slot mapping must remain the mirror of the one in LoadFromView.
            if (colour && j % 2 == 1)
                continue;
            bytes_[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(
                slots[static_cast<std::size_t>(r)][static_cast<std::size_t>(colour ? j / 2 + 1 : j)]);
        }
    }
}

std::string SceneTable::CellText(int row, int column) const
{
    const int slot = SceneSlotOfColumn(look, column);
    // A column without a slot of its own has no text.
    if (slot < 0)
        return {};
    return SceneCellText(look, column, slots[static_cast<std::size_t>(row)][static_cast<std::size_t>(slot)]);
}

bool SceneTable::IsEditing() const { return editor->visible() != 0; }

std::string SceneTable::ColumnHeader(int column) const
{
    if (IsSceneSwatchColumn(look.mode, column))
        return LangText(Text::kColour);
    switch (look.mode) {
    case kSceneHsvMode:
        return LangText(column == 1 ? Text::kHue : column == 2 ? Text::kSaturation : Text::kBrightness);
    case kSceneRgbwMode:
    case kSceneRgbMode: return LangText(kSceneColourTexts[column - 1]);
    case kSceneTunableWhiteMode:
        return LangText(column == 1 || column == 4 ? Text::kBrightness : Text::kColourTemperature_940);
    // Columns come in pairs of value and ramp: columns 2 and 3 both get the number 2, for the
    // second output.
    default: return FormatLangText(column % 2 == 0 ? Text::kSceneValue : Text::kRamp, column / 2 + 1);
    }
}

void SceneTable::DrawHeaderCell(const std::string& text, Fl_Align align, int x, int y, int w, int h)
{
    fl_push_clip(x, y, w, h);
    fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, row_header_color());
    fl_color(FL_BLACK);
    fl_draw(text.c_str(), x + 3, y, w - 6, h, align);
    fl_pop_clip();
}

void SceneTable::DrawSwatch(int row, int column, int x, int y, int w, int h)
{
    const std::optional<std::uint32_t> colour =
        SceneSwatchColour(look, column, slots[static_cast<std::size_t>(row)]);
    fl_push_clip(x, y, w, h);
    // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the
    // casts cut off the higher bits. A row that yields no colour is shown white.
    fl_color(colour ? fl_rgb_color(static_cast<uchar>(*colour >> 16), static_cast<uchar>(*colour >> 8),
                                   static_cast<uchar>(*colour))
                    : FL_WHITE);
    fl_rectf(x, y, w, h);
    fl_color(color());
    fl_rect(x, y, w, h);
    fl_pop_clip();
}

void SceneTable::draw_cell(TableContext context, int row, int column, int x, int y, int w, int h)
{
    switch (context) {
    // The font is set once at the start of a redraw and serves the cells drawn after it.
    case CONTEXT_STARTPAGE: fl_font(FL_HELVETICA, 12); return;
    case CONTEXT_ROW_HEADER:
        DrawHeaderCell(FormatLangText(Text::kSceneRow, row + 1), FL_ALIGN_LEFT, x, y, w, h);
        return;
    case CONTEXT_COL_HEADER: DrawHeaderCell(ColumnHeader(column), FL_ALIGN_BOTTOM, x, y, w, h); return;
    case CONTEXT_CELL: {
        // The cell being edited is left to the input lying over it, so the old value is not
        // painted there.
        if (row == editRow && column == editColumn && IsEditing())
            return;
        fl_push_clip(x, y, w, h);
        fl_color(FL_WHITE);
        fl_rectf(x, y, w, h);
        fl_color(FL_BLACK);
        fl_draw(CellText(row, column).c_str(), x, y, w, h, FL_ALIGN_CENTER);
        fl_color(color());
        fl_rect(x, y, w, h);
        fl_pop_clip();
        // The swatch goes over the cell just drawn, so it has to come last.
        if (IsSceneSwatchColumn(look.mode, column))
            DrawSwatch(row, column, x, y, w, h);
        return;
    }
    default: return;
    }
}

// The column must have a slot, because the slot number is used as an index without a check.
// OnTableEvent keeps swatch columns and positions outside the grid away.
void SceneTable::StartEdit(int row, int column)
{
    editRow = row;
    editColumn = column;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    find_cell(CONTEXT_CELL, row, column, x, y, w, h);
    editor->resize(x, y, w, h);
    const int slot = SceneSlotOfColumn(look, column);
    const std::string text =
        SceneEditorText(look, column, slots[static_cast<std::size_t>(row)][static_cast<std::size_t>(slot)]);
    editor->value(text.c_str());
    // Selects the whole text, so typing replaces the old value.
    editor->position(0, editor->size());
    editor->show();
    editor->take_focus();
}

void SceneTable::FinishEdit()
{
    const int slot = SceneSlotOfColumn(look, editColumn);
    // The position is checked because editRow and editColumn start at -1 and a column may have no
    // slot; the editor is closed in either case.
    if (editRow >= 0 && editRow < kSceneRows && slot >= 0) {
        int& held = slots[static_cast<std::size_t>(editRow)][static_cast<std::size_t>(slot)];
        const int raw = SceneRawOfText(look, editColumn, editor->value());
        // Raw values are compared, not texts, so retyping the same value does not mark the view as
        // changed.
        if (raw != held) {
            held = raw;
            if (PoolGroup* view = FindPoolGroupOf(this))
                view->SetChanged(true);
        }
    }
    editor->hide();
    DefaultSceneCursor(*this);
}

void SceneTable::FinishEditIfOpen()
{
    if (IsEditing()) {
        FinishEdit();
        redraw();
    }
}

void SceneTable::OnEditorEnter()
{
    FinishEditIfOpen();
    editor->hide();
    // The focus goes back to the table, so further keys do not go to the hidden input.
    take_focus();
}

void SceneTable::OnTableEvent()
{
    const TableContext context = callback_context();
    // A click on a header or on the empty area beside the cells commits the open edit and starts
    // none.
    if (context == CONTEXT_ROW_HEADER || context == CONTEXT_COL_HEADER || context == CONTEXT_TABLE) {
        FinishEditIfOpen();
        return;
    }
    if (context != CONTEXT_CELL || Fl::event() != FL_PUSH)
        return;
    // Must run before StartEdit, which overwrites editRow, editColumn and the input's text. It
    // also runs for a swatch click, which then opens nothing.
    FinishEditIfOpen();
    const int row = callback_row();
    const int column = callback_col();
    if (IsSceneSwatchColumn(look.mode, column) || row < 0 || row >= rows() || column < 0 || column >= cols())
        return;
    StartEdit(row, column);
}

int SceneTable::handle(int event)
{
    // The editor passes Escape on as a key of its parent, the window as a shortcut.
    const bool escape = (event == FL_SHORTCUT || event == FL_KEYDOWN) && Fl::event_key() == FL_Escape;
    const bool tab = event == FL_KEYDOWN && Fl::event_key() == FL_Tab;
    // While a cell is edited Escape and Tab leave it unchanged; otherwise they keep their
    // meaning for the view's window.
    if ((escape || tab) && IsEditing()) {
        // Hides the input without FinishEdit, so slots keeps the old value. Returning 1 uses up
        // the key, so Escape does not go on to the window.
        editor->hide();
        take_focus();
        DefaultSceneCursor(*this);
        redraw();
        return 1;
    }
    return Fl_Table::handle(event);
}
