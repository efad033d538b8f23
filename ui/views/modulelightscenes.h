// modulelightscenes.h — the view of one light-scene table of a module: ten scenes as values or colours, and the table's comment.
#pragma once

#include <array>

#include "ui/viewframe/poolgroup.h"
#include "ui/views/scenetable.h"

class Fl_Choice;
class KIVLabel;
class KIVOutput;

// The colour mode the next light scenes view starts in; the mode choice of every view sets it.
int& LastLightSceneMode();

class ModuleLightscenes : public PoolGroup {
public:
    ModuleLightscenes();

    // The sub-index is the table number.
    void Load(int segment, int module, int table, int mode) override;
    // Writes all ten scenes, changed or not.
    void SaveContent(bool toClipboard) override;

    void OnModeChanged();
    void OnCommentClicked();
    void LoadTableComment(int table, int mode);
    int Table() const { return subIndex; }

    int outputCount = 4;
    SceneBytes sceneBytes{};
    KIVLabel* caption = nullptr;
    KIVOutput* comment = nullptr;
    Fl_Choice* modeChoice = nullptr;
    SceneTable* table = nullptr;

private:
    void ReadScenes(int mode);
    void TakeDaliDeviceMode();
    void SelectMode(int mode);

    std::array<bool, kSceneRows> unread_{};   // the module gave no such scene at the last load
    SceneBytes loadedBytes_{};
    int startMode_ = -1;   // the mode a new view starts in, until its first load
};

PoolGroup* MakeModuleLightscenes();
