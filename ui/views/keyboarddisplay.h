// keyboarddisplay.h — the keypad picture of the T-Port view: layout, assignment and element choices, the drawn panel with its numbered buttons and LEDs, and the extra-key row.
#pragma once

#include <array>

#include <FL/Fl_Group.H>

#include "database/queries/panelkeylayout.h"
#include "database/parameterrecords.h"

class Fl_Button;
class Fl_Round_Button;
class KIVChoice;
class KIVIndexChoice;
class KIVLabel;

inline constexpr int kPanelPositionsMax = 12;

class KeyboardDisplay : public Fl_Group {
public:
    // At (x, y) of the view; the picture is drawn at the factor times one and a half.
    KeyboardDisplay(int x, int y, double factor);

    // Shows the picture of the panel type and selects the layout and assignment the mapping
    // holds; hides the whole display for types without a picture.
    void SetPanel(int panelType, const TPortMapping& mapping);
    // The chosen layout and assignment as a mapping; false (record untouched) for a panel
    // type without position codes.
    bool BuildMapping(TPortMapping& mapping) const;

    void draw() override;
    // The screen places of the sensor cells for the next drawing.
    void PlaceKeys();
    void FillElementChoice();

    void OnLayoutChosen();
    void OnAssignmentChosen();
    void OnElementChosen();
    void OpenElementView();
    void OnExtraTableChosen();
    void OpenExtraKeyView();

    KIVIndexChoice* layoutChoice = nullptr;
    KIVChoice* assignmentChoice = nullptr;
    Fl_Round_Button* buttonsRadio = nullptr;
    Fl_Round_Button* ledsRadio = nullptr;
    KIVIndexChoice* elementChoice = nullptr;
    Fl_Button* elementButton = nullptr;
    KIVLabel* extraLabel = nullptr;
    KIVIndexChoice* extraTable = nullptr;
    KIVChoice* extraKey = nullptr;
    Fl_Button* extraButton = nullptr;

    PanelKeyLayout layout;
    int pictureWidth = 0;
    int pictureHeight = 0;
    std::array<int, kPanelPositionsMax> cellX{};
    std::array<int, kPanelPositionsMax> cellY{};
    int selectedCombination = -1;
    int selectedButton = -1;
    int selectedLed = -1;
    double scale = 1.5;        // of the panel shown: a tall one shrinks to fit above the view's buttons
    double fullScale = 1.5;
    int cellWidth = 22;
    int cellHeight = 17;
    int tallWidth = 0;
    int tallHeight = 0;

private:
    void ClearSelections();
    void MarkOwnerChanged();
    void DrawCell(int k, int& number, unsigned covered);
};
