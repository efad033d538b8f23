// diagnostictable.h — the diagnosis window's table: one row per module, sortable by a click on any heading.
#pragma once

#include <string>
#include <vector>

#include <FL/Fl_Table.H>

#include "database/queries/diagnosisrows.h"

class Fl_Image;

class DiagnosticTable : public Fl_Table {
public:
    DiagnosticTable(int x, int y, int w, int h);

    // The headings of the mode's columns; the widths follow the headings, and the window's
    // width their sum.
    void SetColumns(int mode);
    // Raw rows; the shown texts are made from them, and the rows keep the current sort. While
    // the widths follow the content, a column grows to its widest text.
    void SetRows(std::vector<DiagnosisRow> newRows);
    void Sort(int column, bool descending);
    // A click on a heading: the sorted column again reverses the direction.
    void ClickHeading(int column);

    const std::vector<DiagnosisRow>& RawRows() const { return raw_; }
    const std::vector<DiagnosisRow>& ShownRows() const { return shown_; }
    int SortColumn() const { return sortColumn_; }
    bool Descending() const { return descending_; }
    // The widths follow headings and content until the user sizes a column or the window.
    bool autoWidth = true;
    // True while the table sizes its own window, which is no sizing by the user.
    bool SizingWindow() const { return sizingWindow_; }

protected:
    void draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) override;

private:
    static void cb_table(Fl_Widget* widget, void* data);
    // Each column as wide as its heading and its widest shown text (name and comment up to a
    // limit), never narrower than it is; the window as wide as the columns, within the screen.
    void FitColumns();
    int ArrowWidth() const;

    bool sizingWindow_ = false;
    bool descending_ = false;
    int sortColumn_ = -1;
    Fl_Image* arrow_ = nullptr;
    std::vector<std::string> headings_;
    std::vector<DiagnosisRow> raw_;
    std::vector<DiagnosisRow> shown_;
};
