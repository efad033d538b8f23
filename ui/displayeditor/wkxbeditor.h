// wkxbeditor.h — the display page of the display key panels: a preview of the panel's screen with
// its 21 elements, the display's general settings, its own command and the menu of layouts,
// panel modes and display templates.
#pragma once

#include <array>
#include <cstdint>

#include "database/iport/iportdevicerecords.h"
#include "ui/commandeditor/commandtarget.h"
#include "ui/displayeditor/displayeditorframe.h"

class Fl_Box;
class Fl_Button;
class Fl_Check_Button;
class Fl_Menu_Bar;
class KIVIndexChoice;
class KIVOutput;
class DisplayDeviceView;
class ViewStore;

// Element indexes of the editor, in their order inside the element area.
inline constexpr int kDisplayStatusIcons = 6;
inline constexpr int kDisplayTextRows = 4;
inline constexpr int kDisplaySplitFields = 4;
inline constexpr int kDisplayKeys = 6;
inline constexpr int kFirstDisplayTextRow = 6;
inline constexpr int kFirstDisplaySplitField = 10;
inline constexpr int kDisplayGaugeElement = 14;
inline constexpr int kFirstDisplayKey = 15;
inline constexpr int kDisplayElements = 21;

// The display's general settings (settings area).
struct DisplaySettingsWidgets {
    Fl_Check_Button* enabled = nullptr;          // settings byte 9
    Fl_Check_Button* extEnabled = nullptr;       // extended settings byte 0
    KIVIndexChoice* option = nullptr;            // settings bytes 4-7
    KIVIndexChoice* symbolSet = nullptr;         // extended settings byte 3
    KIVIndexChoice* separators = nullptr;        // extended settings byte 4
    Fl_Button* commandButton = nullptr;
    Fl_Check_Button* lightBackground = nullptr;  // extended settings byte 17
};

// The display's own command (extended settings bytes 5-15).
struct DisplayCommandWidgets {
    Fl_Check_Button* active = nullptr;
    KIVOutput* target = nullptr;
    KIVIndexChoice* type = nullptr;
    KIVIndexChoice* parameter = nullptr;
    KIVIndexChoice* action = nullptr;
    KIVIndexChoice* time = nullptr;
    Fl_Check_Button* dim = nullptr;
};

class WKxBEditor : public DisplayEditorFrame {
public:
    static constexpr int kWidth = 780;
    static constexpr int kHeight = 384;
    static constexpr int kRowWidth = 130;
    static constexpr int kRowHeight = 18;
    static constexpr int kSpacing = 2;

    // Built inside the current group of a device view, which it takes its device type from.
    WKxBEditor(int x, int y);

    void draw() override;
    int handle(int event) override;
    void LargeTextChanged(WKxBEditorObj& row) override;

    // Places the elements for layout 3 (split bottom row) or 4 (four text rows).
    void SetLayout(int newLayout);
    // Mode 0 reads the view's module, 2 the clipboard module, 4 the defaults.
    void LoadFromDevice(bool useDefaults, int mode);
    // Writes what changed into the view's module, or everything into the clipboard module.
    void StoreToDevice(ViewStore& store);

    WKxBEditorObj* Element(int index) const;
    DisplayDeviceView* View() const;
    // The value of the panel-mode item that is on; -1 when none is.
    int PanelMode() const;
    // Turns the panel-mode item of the value on, or the free layout when no item has it.
    void SelectPanelMode(int value);
    bool LayoutFourChosen() const;
    // The menu's item with the label, or -1.
    int MenuItemIndex(const char* label) const;

    // The menu actions.
    void ResetToDefaults();
    void LoadTemplate();
    void SaveTemplate();

    int previewW = 0;
    int previewH = 0;
    int rowLeft = 0;
    int rowTop = 0;
    int layout = 3;
    std::uint8_t deviceType = 255;
    CommandTargetBytes commandTarget{0, 0xFF, 0xFF};

    Fl_Menu_Bar* menu = nullptr;
    Fl_Group* elementArea = nullptr;
    Fl_Group* commandPanel = nullptr;
    Fl_Group* settingsArea = nullptr;
    Fl_Box* versionLabel = nullptr;
    std::array<WKxBEditorObj*, kDisplayTextRows> pageRows{};
    DisplaySettingsWidgets settings;
    DisplayCommandWidgets command;

private:
    void BuildMenu();
    void BuildElements();
    void BuildCommandPanel();
    void BuildSettingsArea();
    void FillSeparatorChoice();
    // The layout items of the menu follow the layout the editor shows.
    void ShowLayoutInMenu();
    void ApplyLargeTextRule(WKxBEditorObj& row);
    void PlaceElement(int index, int px, int py, int pw, int ph);
    int RowIndexForLargeText(const WKxBEditorObj& row) const;
    void OfferIconsForVersion(std::uint8_t version, std::uint8_t subVersion);
    void LoadSettings(const IPortSettingsRecord& general, const IPortExtSettingsRecord& ext);
    void LoadCommand(const IPortExtSettingsRecord& ext);
    void LoadTextRows(int sourceSegment, int sourceModule, bool defaults, bool pending);
    void StoreCommand(IPortExtSettingsRecord& ext) const;
    void StoreSettings(ViewStore& store);
    void StoreTextRows(ViewStore& store);
    void CopySplitFieldsIntoRow();
    void CopyRowIntoSplitFields();
    void FlipLineColours();
    void DrawSeparatorLines() const;

public:
    // The handlers of the editor's own widgets.
    static void SettingEdited(Fl_Widget* widget, void*);
    static void LightBackgroundRule(Fl_Widget* check, void*);
    static void CommandActiveRule(Fl_Widget* check, void*);
    static void CommandTargetPick(Fl_Widget* field, void*);
    static void CommandTypeRule(Fl_Widget* choice, void*);
    static void CommandEdited(Fl_Widget* widget, void*);
    static void ShowCommandPanel(Fl_Widget* button, void*);
    void ApplyCommandActiveRule();
    void ApplyCommandTypeRule();
};

// The separator line drawn at the top of each of the four text rows (-1 for none) for the layout
// and the separator-style index; the last item and any unknown index draw none.
std::array<int, 4> SeparatorLinesOf(int layout, int style);

// The editor among the widget's parents, or null.
WKxBEditor* FindWKxBEditor(Fl_Widget* widget);
