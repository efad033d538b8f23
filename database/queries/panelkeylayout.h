// panelkeylayout.h — which keys the buttons of a T-Port push-button panel send, and where a key sits on it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct TPortMapping;

// The T-Port mapping record as the model hands it out: bytes 0..3 the mapping length, byte 4
// the panel type a layout was chosen for, byte 5 that layout's offset from the type's default
// layout (255 = none), and from byte 38 on the keys assigned to the panel (table in the high
// nibble, key in the low nibble), ended by 255.
inline constexpr std::size_t kTPortMappingSize = 68;

// A layout lists key names ("A1" .. "D8") in button order; after the marker K follow the keys
// of the button pairs. Groups of buttons that act together count as one position.
struct PanelKeyLayout {
    static constexpr std::uint8_t kNoPanel = 255;

    int layoutNumber = 0;                     // 1..21, 0 none, anything else the default layout
    std::uint8_t panelType = kNoPanel;        // periphery types 193..200 and 232
    std::vector<std::uint16_t> groupMasks;    // bit n = button n
    std::vector<std::uint16_t> pairMasks;     // one per key after the marker
    std::vector<std::string> layoutStrings;   // alternatives of the same layout
    std::span<const std::uint8_t> keyCodeTable;   // the panel type's key code bytes, empty for none
    int keyCount = 0;                         // physical buttons
    int selectedIndex = -1;                   // the string that matches the module, -1 none

    void AllocLayoutStrings(int n);
    void AllocMasks(int n);
    void AllocPairMasks(int n);
    std::optional<std::string> GetLayoutString(int i) const;

    // Positions on the panel: buttons, less what the groups fold together.
    int CountPositions() const;

    // False, with nothing changed, when the panel type does not allow the layout.
    bool SelectLayout(int n);

    // Sets up the panel type with the layout the mapping chose (or the type's default) and
    // selects the layout string whose keys are the mapping's. An empty mapping stands for
    // none. The twelve-button key panel (232) gets its buttons and no layout, so it names no
    // key; types other than 193..200 and 232 leave the record without a panel.
    void InitForPanelType(int type, std::span<const std::uint8_t> mapping);
    void InitForPanelType(int type, const TPortMapping& mapping);

    // Position 1.. of key (table 0 = A, key 0..7) on the panel, none when the panel does not send it.
    std::optional<int> FindKeyPosition(int table, int key) const;
};
