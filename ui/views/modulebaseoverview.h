// modulebaseoverview.h — the part every overview view shares: a module's identity, name, comment and change stamps.
#pragma once

#include <string>

#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"

class KIVInput;
class KIVMultilineInput;
class KIVMultilineOutput;
class KIVOutput;
class ViewStore;

// What every overview lets the user edit.
struct OverviewShown {
    std::string name;
    std::string comment;
};

// Overviews carry no clipboard data: they are loaded in mode 0 and saved into their module only.
class ModuleBaseOverview : public PoolGroup {
public:
    // The view is w x h, its group 4 pixels down.
    ModuleBaseOverview(int w, int h);

    // Mode 0 takes the address, any other mode reloads the stored one. Fills the identity part
    // and the title; the changed mark stays as it was.
    void Load(int segment, int module, int subIndex, int mode) override;
    // Name and comment, then the mark is cleared.
    void SaveContent(bool toClipboard) override;

    KIVOutput* moduleNumber = nullptr;
    KIVInput* name = nullptr;
    KIVMultilineInput* comment = nullptr;
    KIVOutput* typeName = nullptr;
    KIVOutput* serialNumber = nullptr;
    KIVOutput* firmware = nullptr;
    KIVMultilineOutput* projectStamps = nullptr;   // change stamps 1 and 2
    KIVMultilineOutput* moduleStamp = nullptr;     // change stamp 0

protected:
    // Stores what differs from the model and shows the new name in the project tree at once.
    void SaveNameAndComment(ViewStore& store);

private:
    FieldBindings<OverviewShown> fields_;
};

// "%d" of the segment in the field, which is hidden while the project has a single segment.
void ShowOverviewSegment(KIVOutput& field, int segment);
