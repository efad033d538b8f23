// wkxbeditorobj.h — one element of a display page in the display editor: its property widgets,
// shown while it is selected, and its rectangle in the editor's preview, which it paints.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <FL/Fl_Group.H>

#include "database/iport/iportdevicerecords.h"
#include "ui/commandeditor/commandtarget.h"

class DisplayEditorFrame;
class Fl_Box;
class Fl_Button;
class Fl_Check_Button;
class KIVIndexChoice;
class KIVInput;
class KIVLabel;
class KIVOutput;

enum DisplayElementKind : int {
    kTextRowElement = 0,
    kStatusIconElement = 1,
    kGaugeElement = 2,
    kKeyElement = 3,
};

inline constexpr int kDisplayLanguages = 9;
inline constexpr int kDisplayLines = 4;
inline constexpr int kDisplayTextBytes = 64;      // one text, without its terminating zero
inline constexpr int kDisplayPageBudget = 462;    // all texts of a page together
inline constexpr int kRightToLeftLanguage = 5;
inline constexpr int kDisplayPreviewFont = 16;   // the user-interface font slot

// A value's scaling formula: A x + B, or e^(A x + B) + C.
struct DisplayFormula {
    bool on = false;
    double a = 0;
    double b = 0;
    double c = 0;
};

// The widgets of a text row (kind 0); a split field keeps the language choice, the budget and line 0.
struct TextRowWidgets {
    std::array<KIVIndexChoice*, 2> source{};
    std::array<KIVLabel*, 2> comment{};
    std::array<KIVOutput*, 2> target{};
    std::array<KIVIndexChoice*, 2> unit{};
    std::array<Fl_Button*, 2> formula{};
    KIVIndexChoice* language = nullptr;
    Fl_Check_Button* largeText = nullptr;
    KIVLabel* budget = nullptr;
    std::array<KIVInput*, kDisplayLines> line{};
    std::array<Fl_Widget*, kDisplayLines> colourLabel{};
    std::array<Fl_Button*, kDisplayLines> colour{};
    std::array<KIVIndexChoice*, kDisplayLines> alignment{};
};

// The widgets of a gauge (kind 2).
struct GaugeWidgets {
    Fl_Button* scaleButton = nullptr;
    KIVIndexChoice* side = nullptr;
    KIVIndexChoice* style = nullptr;
    KIVInput* lowerValue = nullptr;     // bytes 4-5
    KIVIndexChoice* unit = nullptr;
    KIVInput* upperValue = nullptr;     // bytes 2-3
    std::array<KIVOutput*, 2> target{};
    std::array<Fl_Button*, 2> colour{};
    std::array<KIVIndexChoice*, 2> source{};
    std::array<Fl_Button*, 2> pointer{};
    Fl_Check_Button* secondPointer = nullptr;
    Fl_Group* secondGroup = nullptr;
};

class WKxBEditorObj : public Fl_Group {
public:
    static constexpr int kMarkerSize = 7;

    // Builds the element into the editor's property area; it must be created inside the editor.
    WKxBEditorObj(int x, int y, int w, int h, int kind, const char* title);

    void draw() override;
    int handle(int event) override;
    // Selection: neither changes whether the toolkit shows the group, only whether it draws
    // its widgets and takes events.
    void show() override;
    void hide() override;

    // Each kind loads and stores its own record; another kind's record is refused (false, nothing changed).
    bool LoadPanelEntry(const IPortPanelEntryRecord& entry);
    bool StorePanelEntry(IPortPanelEntryRecord& entry) const;
    void LoadGauge(const IPortExtraRecord& record);
    // False, with nothing written, when the element is disabled.
    bool StoreGauge(IPortExtraRecord& record) const;
    void LoadKey(const IPortChannelRecord& record);
    bool StoreKey(IPortChannelRecord& record) const;
    // Text rows: sub -1 loads the whole row, 0-3 one line of the record into a split field.
    void LoadPage(const IPortPageRecord& record, int sub);
    bool StorePage(IPortPageRecord& record);
    void SwitchLanguage(int language, int sub);
    void LinkToPage(WKxBEditorObj* row, int sub);
    void ApplySourceKinds(int value);
    void FillUnitChoice(KIVIndexChoice& choice, int source, int valueIndex);
    void ShowSourceComment(bool first);
    // A gauge's preview x follows its side choice.
    void ApplySide();

    std::uint8_t TargetSegment(int i) const;
    std::uint8_t TargetModule(int i) const;

    // The program-wide unit the gauges show their limits in.
    static int GaugeUnit();

    int previewX = 0;
    int previewY = 0;
    int previewW = 0;
    int previewH = 0;
    int leftX = 0;
    int rightX = 0;
    int kind = kTextRowElement;
    bool deselected = false;
    DisplayEditorFrame* editor = nullptr;
    WKxBEditorObj* linkedRow = nullptr;
    bool modified = false;

    CommandTargetBytes target{};
    std::array<int, 3> icons{255, 255, 255};
    std::uint8_t scaleIndex = 0;
    CommandTargetBytes target2{};
    std::array<int, 2> pointers{};
    std::array<DisplayFormula, 2> formulas{};
    int currentLanguage = 0;
    int lastEditedLine = 0;
    std::array<std::array<int, kDisplayLines>, kDisplayLanguages> lengths{};
    std::array<std::array<std::string, kDisplayLines>, kDisplayLanguages> texts{};
    int splitLine = -1;   // the line of a split field

    Fl_Box* titleBox = nullptr;
    Fl_Check_Button* activeCheck = nullptr;
    Fl_Check_Button* alternative = nullptr;
    KIVOutput* targetField = nullptr;
    KIVIndexChoice* typeChoice = nullptr;
    KIVIndexChoice* parameterChoice = nullptr;
    std::array<KIVLabel*, 3> rowLabels{};
    std::array<Fl_Button*, 3> iconButtons{};        // status icon
    std::array<KIVIndexChoice*, 3> keyModes{};           // key: rows 1, 2, 3
    GaugeWidgets gauge;
    TextRowWidgets row;

    // The handlers of the property widgets.
    static void Edited(Fl_Widget* widget, void*);
    static void EditedWithEditorRedraw(Fl_Widget* widget, void* editor);
    static void ActiveRule(Fl_Widget* check, void* partner);
    static void AlternativeRule(Fl_Widget* check, void* partner);
    static void TargetPick(Fl_Widget* field, void*);
    static void TypeRule(Fl_Widget* choice, void* parameters);
    static void IconPick(Fl_Widget* button, void* slot);
    static void ScalePick(Fl_Widget* button, void*);
    static void PointerPick(Fl_Widget* button, void* which);
    static void SideRule(Fl_Widget* choice, void*);
    static void SecondPointerRule(Fl_Widget* check, void* group);
    static void UnitChange(Fl_Widget* choice, void*);
    static void ColourPick(Fl_Widget* button, void*);
    static void TextRule(Fl_Widget* field, void* line);
    static void LanguageRule(Fl_Widget* choice, void*);
    static void LargeTextRule(Fl_Widget* check, void*);
    static void SourceRule(Fl_Widget* choice, void* valueIndex);
    static void UnitRule(Fl_Widget* choice, void* formulaButton);
    static void LinearFormulaPick(Fl_Widget* button, void* valueIndex);
    static void ExponentialFormulaPick(Fl_Widget* button, void* valueIndex);

private:
    void BuildStatusIcon();
    void BuildGauge();
    void BuildSecondPointer();
    void BuildKey();
    void BuildTextRow();
    void BuildTextLine(int line);
    void ApplyTextRule(int line);
    void ApplySourceRule(int valueIndex);
    void ApplyUnitRule(int valueIndex);
    void SaveLanguageFields(int language, int sub);
    void ShowLanguageFields(int language, int sub);
    void ShowLineWidgets(int line, bool shown);
    void RefillSecondSource(int firstValue);
    int TextLength(int language, const std::string& text) const;
    std::array<std::array<int, kDisplayLines>, kDisplayLanguages>& LengthTable();
    void LoadLineLook(const IPortPageRecord& record, int line, int widgetLine);
    std::uint8_t StoredSourceCode(int valueIndex) const;
    void SelectStoredSource(KIVIndexChoice& choice, std::uint8_t code);
    void PaintTextRow(int px, int py) const;
    // The target field, the type and the parameter choice of a status icon or a key.
    void BuildTargetAndType(int targetY, int typeY, int typeWidth, int parameterY);
    void MarkModified();
    bool LightBackground() const;
    int ViewSegment() const;
    int ViewModule() const;
    void ShowTarget(KIVOutput& field, const CommandTargetBytes& bytes, std::size_t chars);
    void ApplyActiveRule(Fl_Check_Button& check, Fl_Check_Button* partner);
    void ApplyAlternativeRule();
    void ApplyTypeRule();
    int TypeParameterCount(int typeItem) const;
    Fl_Widget* RowThreeWidget() const;
    static void OpenPickerBeside(class ImageSelector& picker, const Fl_Widget& button, int dx, int dy);
    void ShowIcon(int slot);
    void ShowScale();
    void ShowPointer(int which);
    void ApplySecondPointer();
    std::int32_t GaugeSourceValue(int which) const;
    void LoadGaugeColour(int which, std::uint16_t packed);
    std::uint16_t GaugeColourValue(int which) const;
    bool StepFlag() const;
    void LoadGaugeValue(KIVInput& field, std::uint16_t raw, int slot);
    std::uint16_t GaugeFieldRaw(const KIVInput& field, int slot) const;
    void PaintStatusIcon(int px, int py) const;
    void PaintGauge(int px, int py) const;
    void PaintKey(int px, int py) const;

    std::string title_;
    // The gauge fields as loaded: an unedited field stores its raw value unchanged.
    std::array<std::string, 2> loadedGaugeText_{};
    std::array<std::uint16_t, 2> loadedGaugeRaw_{};
    int loadedUnit_ = 0;
    // The line colours as loaded, packed and as shown.
    std::array<std::uint16_t, kDisplayLines> loadedLineColour_{};
    std::array<Fl_Color, kDisplayLines> loadedLineColourShown_{};
    // The colours as loaded, packed and as shown.
    std::array<std::uint16_t, 2> loadedColour_{};
    std::array<Fl_Color, 2> loadedColourShown_{};
    // The value sources as loaded: kept when their choice has no item for them.
    std::array<std::int32_t, 2> loadedSource_{-1, -1};
};

// The 36 texts of a page record's text area, language by language, four lines each.
using DisplayPageTexts = std::array<std::string, kDisplayLanguages * kDisplayLines>;
DisplayPageTexts ReadDisplayPageTexts(const IPortPageRecord& record);
// Writes the texts packed with their zeros into the text area; the rest of the area becomes 0.
void WriteDisplayPageTexts(IPortPageRecord& record, const DisplayPageTexts& pageTexts);

// Appends the display value list: items with their source codes.
void FillValueSourceList(KIVIndexChoice& choice);
// " #" appended to a text that is not empty and holds no '#'.
std::string AppendValueMarker(const std::string& text);

// The first element among the widget and its parents, or null.
WKxBEditorObj* FindDisplayElement(Fl_Widget* widget);
