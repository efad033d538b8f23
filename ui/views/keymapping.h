// keymapping.h — the key mapping of a T-Port push-button panel without widgets: layouts offered, assignment names, the mapping record built from a layout and matched against a stored one, element lists and cell sizes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/queries/panelkeylayout.h"
#include "database/parameterrecords.h"

struct PanelLayoutItem {
    int layout;
    const char* text;
};
// The layouts a panel type offers, in the order the layout choice lists them; none for types
// without a picture or without layouts.
std::span<const PanelLayoutItem> PanelLayoutItems(int panelType);
// The mapping's layout byte counts from this layout number of the panel's family; -1 none.
int PanelLayoutBase(int panelType);

// "A,B+D": the first key's letter, each change of letter after a comma, the separator as "+".
std::string AssignmentItemText(std::string_view assignment);

// The key codes (table x 16 + key) of an assignment string, without the separator.
std::vector<std::uint8_t> AssignmentKeyCodes(std::string_view assignment);

// The mapping of the layout's selected assignment: one entry per sensor position (a group of
// positions gives its positions and the pairs of neighbours inside it the same key), then one
// per pair of positions pressed together. At most the record's 30 entries are written. False,
// with the record untouched, for a panel type without position codes.
bool BuildTPortMapping(const PanelKeyLayout& layout, TPortMapping& mapping);

// Whether a stored mapping is the built one as far as both name the same position codes; a
// stored mapping without entries matches anything.
bool MappingMatches(const TPortMapping& stored, const TPortMapping& built);

// The unscaled picture of a panel type and the size of its cells.
struct PanelPicture {
    int width = 0;
    int height = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int tallWidth = 0;    // the two tall cells of the eight-key panel
    int tallHeight = 0;
};
// None for the types that show no picture.
std::optional<PanelPicture> PanelPictureOf(int panelType, int positions);

struct PanelElementItem {
    int value;
    std::string text;
};
// The buttons of the selected assignment (value table x 16 + key), then its combinations.
std::vector<PanelElementItem> ButtonElementItems(const PanelKeyLayout& layout);
// One item per sensor position with an LED (value the position).
std::vector<PanelElementItem> LedElementItems(const PanelKeyLayout& layout);
