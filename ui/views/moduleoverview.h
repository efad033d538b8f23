// moduleoverview.h — the module overview (kind 1): identity, the key grid and one button per module function, the way to every other view.
#pragma once

#include <array>
#include <cstdint>

#include <FL/Enumerations.H>

#include "database/moduleusage.h"
#include "ui/views/modulebaseoverview.h"

class Fl_Box;
class Fl_Button;
class Fl_Group;
class KIVHoverButton;
class KIVLabel;

inline constexpr int kOverviewKeyTables = 4;         // rows A to D
inline constexpr int kOverviewDeviceKeyTables[] = {7, 8};   // rows H and I: keys taken over by I-Port devices
inline constexpr int kOverviewDeviceSlots = 5;
inline constexpr int kOverviewThresholdRegisters = 4;
inline constexpr int kOverviewLightScenes = 10;

// Key button colours: no command, one command, two or more.
inline constexpr Fl_Color kKeyUnusedColor = 49;
inline constexpr Fl_Color kKeyOneEntryColor = 0x02C0FF00;
inline constexpr Fl_Color kKeyMoreEntriesColor = 0x044BFF00;

class ModuleOverview : public ModuleBaseOverview {
public:
    ModuleOverview();
    // Arms the hiding of the key-target popup, which outlives the view.
    ~ModuleOverview() override;

    void Load(int segment, int module, int subIndex, int mode) override;
    // A view shown in its place takes the key-target popup away with it.
    void hide() override;

    // What the key buttons do: the pointer entered (sub = table x 16 + key) or left (sub -1), or
    // the button was clicked with the mouse button.
    void KeyEntered(Fl_Widget& button, int sub);
    void KeyLeft();
    void KeyClicked(Fl_Widget& button, int sub, int mouseButton);
    // The function buttons: the view of the kind, at the sub-index.
    void OpenFunction(int kind, int sub);
    void OpenVariables();
    void OpenLightScene(int scene);

    KIVOutput* segmentNumber = nullptr;
    Fl_Group* keyGroup = nullptr;
    std::array<std::array<KIVHoverButton*, 8>, kOverviewKeyTables> keyButtons{};
    Fl_Group* deviceKeyRows = nullptr;
    std::array<Fl_Box*, 2> deviceKeyLabels{};
    std::array<std::array<KIVHoverButton*, 8>, 2> deviceKeyButtons{};

    Fl_Button* outputsButton = nullptr;
    Fl_Button* tPortButton = nullptr;
    Fl_Button* pPortButton = nullptr;
    Fl_Button* binarySensorButton = nullptr;
    Fl_Group* iPortGroup = nullptr;
    Fl_Button* iPortButton = nullptr;
    std::array<KIVLabel*, kOverviewDeviceSlots> deviceLabels{};
    std::array<Fl_Button*, kOverviewDeviceSlots> deviceButtons{};
    Fl_Button* lampsButton = nullptr;
    Fl_Button* sumsButton = nullptr;
    Fl_Group* sceneGroup = nullptr;
    std::array<Fl_Box*, kOverviewLightScenes> sceneLabels{};
    std::array<Fl_Button*, kOverviewLightScenes> sceneButtons{};
    Fl_Button* transponderButton = nullptr;
    Fl_Button* timerButton = nullptr;
    Fl_Button* settingsButton = nullptr;
    Fl_Button* commandsButton = nullptr;
    Fl_Button* variablesButton = nullptr;
    Fl_Button* regulatorsButton = nullptr;
    Fl_Group* thresholdGroup = nullptr;
    std::array<Fl_Box*, kOverviewThresholdRegisters> thresholdLabels{};
    std::array<Fl_Button*, kOverviewThresholdRegisters> thresholdButtons{};

private:
    void BuildKeyGroup();
    void BuildFunctionButtons();
    void BuildIPortGroup();
    void BuildSceneGroup();
    void BuildThresholdGroup();
    void LoadKeyGrid();
    void LoadDeviceKeyRows();
    void LoadFunctionButtons(const ModuleUsageSummary& summary);
    void LoadIPortRows(const ModuleUsageSummary& summary);
    void LoadThresholds(const ModuleUsageSummary& summary);
    void LoadScenes(const ModuleUsageSummary& summary);
    // Colours the key button by the number of command entries of the key.
    void ColourKey(Fl_Widget& button, int table, int key);
};

PoolGroup* MakeModuleOverview();

// The colour of a key button for the number of command entries of its key.
Fl_Color KeyEntryCountColor(int entries);
