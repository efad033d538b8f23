// iportcolourmapping.cpp — the device view's DALI colour mapping: how module values become DALI values, and their groups.
#include <string>

#include <FL/Fl_Group.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "kivelements/kivchoice.h"
#include "ui/iport/iporttexts.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/viewframe/viewrowcallback.h"

namespace {

constexpr int kColourOutputRows = 4;
constexpr std::uint8_t kColourNoGroup = 0xFF;
constexpr int kColourMappingNone = 255;
constexpr int kColourTunableWhite = 4;

struct ColourMappingItem {
    int value;
    const char* name;   // technical names, the same in every language
};
// Listed in the order the choice shows them, not by value. A mapping added here also needs a case
// in ColourUsedOutputRows, or all four output rows stay hidden for it.
constexpr ColourMappingItem kColourMappings[] = {
    {0, "KIV -> DALI"},          {1, "HSV -> Yxy (DT8)"}, {2, "HSV -> RGBWAF (DT8)"},
    {5, "RGBW -> RGBWAF (DT8)"}, {4, "Tunable White"},
};

// Relay numbers start again at 1 after the output rows: row 3 is output 4, row 4 is relay 1.
std::string ColourRowLabel(int row)
{
    return row < kColourOutputRows ? fmt::format("KIV {} {} ->", LangText(Text::kOutput), row + 1)
                             : fmt::format("KIV {} {} ->", LangText(Text::kRelay), row - kColourOutputRows + 1);
}

// How many of the four output rows a mapping uses.
int ColourUsedOutputRows(int mapping)
{
    switch (mapping) {
    case 0: return 4;
    case 1:
    case 2:
    case 5: return 1;
    // Only the count is right for this mapping: its two rows are the first and the third, so
    // UpdateColourMappingRows picks them by parity instead.
    case kColourTunableWhite: return 2;
    // "No command" (255) ends here too and uses no output row.
    default: return 0;
    }
}

}  // namespace

void ModuleIPortDevice::BuildColourMappingPanel(bool present)
{
    if (!BeginPageBuild(kColourPage, present)) {
        // Without the page the pointers are cleared, so that the tests of colours.mapping in the
        // show and collect methods skip it.
        if (!present)
            colours = {};
        return;
    }
    Fl_Group* group = PageGroup(kColourPage);
    const int x = group->x();
    const int y = group->y();
    PageBuilder build(*group);
    colours.mapping = build.Choice(x + 130, y + 48, 220, x + 10, 120, LangText(Text::kMapping));
    colours.mapping->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnColourMappingChoice>);
    colours.mapping->AddItem(kColourMappingNone, LangText(Text::kNoCommand));
    for (const ColourMappingItem& item : kColourMappings)
        colours.mapping->AddItem(item.value, item.name);
    const std::string groupName = LangText(Text::kGroup);
    for (int row = 0; row < kColourMappingRows; ++row) {
        const bool output = row < kColourOutputRows;
        const int column = output ? x : x + 320;
        const int line = output ? row : row - kColourOutputRows;
        KIVIndexChoice* choice = build.Choice(column + 130, y + 80 + 24 * line, 140, column + 10, 120, ColourRowLabel(row));
        choice->AddItem(kColourNoGroup, "-");
        // The stored group counts from 0 and the label from 1: value 0 reads as group 1, value 15
        // as group 16.
        for (int daliGroup = 0; daliGroup < 16; ++daliGroup)
            choice->AddItem(daliGroup, fmt::format("DALI {} {}", groupName, daliGroup + 1));
        colours.rows[static_cast<std::size_t>(row)] = choice;
    }
}

void ModuleIPortDevice::ShowColourMappingPanel(bool show)
{
    if (!TogglePage(kColourPage, show, colours.mapping != nullptr))
        return;
    // Loading must come first: the row update reads the loaded mapping and clears the group of
    // each output row which that mapping does not use.
    ColourFields().Load(extSettings);
    UpdateColourMappingRows();
}

// Byte 0 the mapping, bytes 1-12 the DALI group of each row; nothing chosen is no group.
FieldBindings<IPortExtSettingsRecord> ModuleIPortDevice::ColourFields()
{
    FieldBindings<IPortExtSettingsRecord> fields;
    // The fallback has the same value, 255, as kColourMappingNone, so it means "no command" for
    // this choice.
    BindChoiceValue(fields, colours.mapping, RecordByte(0), kColourNoGroup);
    for (std::size_t row = 0; row < kColourMappingRows; ++row)
        BindChoiceValue(fields, colours.rows[row], RecordByte(row + 1), kColourNoGroup);
    return fields;
}

// The mark stays while the page is shown, so a second store after further edits collects them too.
void ModuleIPortDevice::CollectColourMappingPanel()
{
    if (loaded_[kColourPage] && colours.mapping != nullptr)
        ColourFields().Store(extSettings);
}

// Only this path marks the view changed; ShowColourMappingPanel updates the rows directly, so
// showing the page is not taken for an edit.
void ModuleIPortDevice::OnColourMappingChoice()
{
    UpdateColourMappingRows();
    SetChanged(true);
    PageGroup(kColourPage)->redraw();
}

void ModuleIPortDevice::UpdateColourMappingRows()
{
    const int mapping = colours.mapping->GetSelectedValue();
    const int used = ColourUsedOutputRows(mapping);
    const bool paired = mapping == kColourTunableWhite;
    const std::string output = LangText(Text::kOutput);
    // Only the output rows depend on the mapping; the relay rows keep their groups and stay as
    // they are.
    for (int row = 0; row < kColourOutputRows; ++row) {
        KIVIndexChoice& choice = *colours.rows[static_cast<std::size_t>(row)];
        // Tunable white drives rows 1 and 3, each for a pair of outputs.
        const bool inUse = paired ? row % 2 == 0 : row < used;
        if (!inUse) {
            // The group is cleared before the row is hidden, since ColourFields also stores hidden
            // rows and would keep an old group. Switching to a smaller mapping and back therefore
            // leaves the newly shown rows without a group.
            SelectChoiceValue(choice, kColourNoGroup);
            choice.hide();
            continue;
        }
        // The label is set anew each time because it depends on the mapping: the third row ends in
        // "3|4 ->" for tunable white and in "3 ->" otherwise.
        choice.copy_label((paired ? fmt::format("KIV {} {}|{} ->", output, row + 1, row + 2) : ColourRowLabel(row)).c_str());
        choice.show();
    }
}
