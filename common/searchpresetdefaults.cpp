// searchpresetdefaults.cpp — fills an empty preset list with the defaults and names the defaults a loaded list holds.
#include "common/searchpresetdefaults.h"

#include <array>
#include <cstring>
#include <string>

#include "common/commontexts.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"

namespace {

// Builds the default command searches from one table of element types and keeps their names in the
// current language. Each row supplies both the criteria and the name of one preset. An empty list
// is filled from the rows in order, while in a filled list a preset is recognised by its criteria
// alone and only its name is rewritten.
struct DefaultPresetKind {
    int elementType;
    int elementText;   // 0: the preset for any element
};

// In list order: any element, keys, regulators, thresholds, outputs, relays, LEDs, sums.
constexpr std::array<DefaultPresetKind, 8> kDefaultPresetKinds = {{
    {-1, 0}, {1, Text::kElement}, {3, Text::kRegulators}, {4, Text::kThresholds}, {5, Text::kOutputs}, {6, Text::kMode}, {8, Text::kLED}, {9, Text::kSums},
}};

std::string DefaultPresetName(const DefaultPresetKind& kind)
{
    std::string name = kind.elementText == 0 ? LangText(Text::kCommandsToAnyElement)
                                             : FormatLangText(Text::kCommandsTo, LangText(kind.elementText));
    // One byte of the field stays free for the NUL, so a long translation keeps at most 95 bytes.
    CutUtf8(name, sizeof(SearchPreset::name) - 1);
    return name;
}

void SetDefaultPresetName(SearchPreset& preset, const std::string& name)
{
    // The whole field is cleared first because all 96 bytes are stored: a shorter new name would
    // otherwise leave the tail of the old one behind. The copy stops at 95 bytes, and
    // SearchPresetFromBytes refuses a name without a NUL.
    std::memset(preset.name, 0, sizeof(preset.name));
    std::memcpy(preset.name, name.data(), std::min(name.size(), sizeof(preset.name) - 1));
}

// The fields a default is recognised by; the others may differ.
bool HasDefaultCriteria(const SearchCriteria& c, int elementType)
{
    // The flags must match exactly, so a preset that also has kWholeWord set is not taken for a
    // default.
    return c.kind == SearchKind::kCommand && c.elementType == elementType && c.text[0] == '\0' && c.keyTable == 0 &&
           c.value == -1 && c.time == 0 && c.flags == SearchFlag::kElementAreas;
}

}  // namespace

SearchCriteria DefaultPresetCriteria(int elementType)
{
    SearchCriteria c;
    c.kind = SearchKind::kCommand;
    c.elementType = elementType;
    c.value = -1;
    c.flags = SearchFlag::kElementAreas;
    c.filterSegment = -1;
    c.filterModule = -1;
    return c;
}

void InitSearchPresets(std::vector<SearchPreset>& presets)
{
    if (presets.empty()) {
        for (const DefaultPresetKind& kind : kDefaultPresetKinds) {
            SearchPreset preset;
            SetDefaultPresetName(preset, DefaultPresetName(kind));
            preset.criteria = DefaultPresetCriteria(kind.elementType);
            presets.push_back(preset);
        }
        return;
    }
    // The element types in the table differ, so a preset matches one row at most.
    for (const DefaultPresetKind& kind : kDefaultPresetKinds)
        for (SearchPreset& preset : presets)
            if (HasDefaultCriteria(preset.criteria, kind.elementType)) {
                SetDefaultPresetName(preset, DefaultPresetName(kind));
                // Only the first match is renamed; later duplicates keep their names.
                break;
            }
}

void InitSearchPresets() { InitSearchPresets(Settings().searchPresets); }
