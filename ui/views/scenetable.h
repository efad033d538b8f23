// scenetable.h — the grid of a light-scene table: ten scenes, one column per value of the colour mode, edited in place.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <FL/Fl_Table.H>

#include "common/scenevalues.h"

class Fl_Input;

inline constexpr int kSceneRows = 10;
// A scene's bytes as the view keeps them: value and ramp code of outputs 1 to 4.
using SceneBytes = std::array<std::array<std::uint8_t, kSceneSlotCount>, kSceneRows>;

class SceneTable : public Fl_Table {
public:
    // The table shows and edits the bytes the view owns.
    SceneTable(int width, SceneBytes& bytes);

    // The mode's columns over the view's bytes; the colour modes leave the ramp bytes alone.
    void LoadFromView();
    void StoreToView();
    // Switches the shown columns; the slots keep their bytes.
    void SetMode(int mode);
    int Mode() const { return look.mode; }

    void StartEdit(int row, int column);
    void FinishEdit();
    void FinishEditIfOpen();
    // Enter in the editor: store the typed value.
    void OnEditorEnter();
    void OnTableEvent();
    // The text a cell shows.
    std::string CellText(int row, int column) const;
    bool IsEditing() const;

    int handle(int event) override;

    SceneView look;
    std::array<SceneSlots, kSceneRows> slots{};
    int editRow = -1;
    int editColumn = -1;
    Fl_Input* editor = nullptr;

protected:
    void draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) override;

private:
    void DrawHeaderCell(const std::string& text, Fl_Align align, int x, int y, int w, int h);
    void DrawSwatch(int row, int column, int x, int y, int w, int h);
    std::string ColumnHeader(int column) const;

    SceneBytes& bytes_;
};
