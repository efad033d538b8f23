// keytargetpopup.h — the small borderless window beside a key button that lists what the key sends and who uses it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>

#include "database/moduleareas.h"

class KIVLabel;
class KIVLayout;
class KIVOutput;

// The icon of one row of an entry: 0 target, 1 short, 2 long, 3 release; themed when built.
class IconBox : public Fl_Box {
public:
    explicit IconBox(int kind);
    std::uint8_t kind;
};

// One entry: target and three commands, each with its comment.
class KeyTargetDisplay : public Fl_Group {
public:
    KeyTargetDisplay();
    // Shows entry i of the list of key (table, key) of module (segment, module).
    void Fill(int segment, int module, int table, int key, int i, const KeyCommandList& entries);

    KIVLayout* layout = nullptr;
    KIVOutput* target = nullptr;
    KIVOutput* entryComment = nullptr;
    std::array<KIVOutput*, 3> commands{};
    std::array<KIVOutput*, 3> commandComments{};
};

inline constexpr int kShownKeyTargets = 6;

class ModuleKeyTableOverview : public Fl_Double_Window {
public:
    ModuleKeyTableOverview();

    // Fills the popup for the key and asks the send-request thread who uses it; the caller
    // places and shows it.
    void ShowKeyTargets(int segment, int module, int table, int key);
    // Cancels a pending HideLater before showing.
    void show() override;
    int handle(int event) override;
    // The usage found for a key; ignored unless the popup still shows that module's key.
    void SetTargetText(int segment, int module, const std::string& name, const std::string& description, int table,
                       int key);
    // Timer callback: hides the popup given as data.
    static void HideLater(void* popup);

    Fl_Box* caption = nullptr;
    Fl_Box* usageLine = nullptr;
    KIVLayout* layout = nullptr;
    std::array<KeyTargetDisplay*, kShownKeyTargets> displays{};
    KIVLabel* moreLabel = nullptr;
    int shownSegment = -1;
    int shownModule = -1;
    int shownTable = -1;
    int shownKey = -1;

private:
    void Arrange();
    bool dragging_ = false;
    int dragX_ = 0;
    int dragY_ = 0;
};

// The usage list of several users as one line of at most 65 characters: "a, b", or ending in
// "..." where the next user does not fit.
std::string JoinKeyUsers(const std::string& description);

// The program's one popup, null until first used.
ModuleKeyTableOverview* KeyTargetPopup();
// The popup, built on first use and built anew when the colour theme changed since.
ModuleKeyTableOverview& OpenKeyTargetPopup();
