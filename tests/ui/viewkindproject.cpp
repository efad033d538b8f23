// viewkindproject.cpp — the project that carries every view kind, and the edit a user makes in each kind.
#include "tests/ui/viewkindproject.h"

#include <cstdint>

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input_.H>

#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/projectfiles/kivprojects.h"
#include "database/access/parameteraccess.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"

namespace {
constexpr std::uint8_t kViewKindG8Sampling = 0x42;
constexpr std::uint8_t kViewKindTPortPanel = 193;

// What a user's edit does: a new value, the widget's change mark and its callback.
void ChangeValue(Fl_Widget& w)
{
    if (auto* input = dynamic_cast<Fl_Input_*>(&w)) {
        input->value((std::string(input->value()) + "1").c_str());
    } else if (auto* choice = dynamic_cast<Fl_Choice*>(&w)) {
        choice->value((choice->value() + 1) % (choice->size() - 1));
    } else {
        auto& button = static_cast<Fl_Button&>(w);
        button.value(button.value() == 0 ? 1 : 0);
    }
    w.set_changed();
    w.do_callback();
}
}  // namespace

std::string SaveViewKindProject()
{
    const std::string path = (MakeTestFolder("viewkinds") / "views.kve").string();
    constexpr int seg = kViewKindSegment;
    AllModuleData& live = LiveModel();
    live.SetOwnSegment(seg);
    for (const int id : {20, 20 + kViewKindTwin, 23, 23 + kViewKindTwin})
        AddKnownModule(live, seg, id, 8, 0x200515);
    // The older variables: the project file keeps the identity answer, so it says the firmware.
    AddKnownModule(live, seg, 21, 8, 0x150101).items[Item::kIdentity].data = {
        0, 0x15, 1, 1, 0, 0, 0, 0x15, 1, 1, 0, 8, 0, 0};
    AddKnownModule(live, seg, 22, 8, 0x200515);
    SetIPortDevice(live, seg, 22, 0, kViewKindDeviceType);
    AddKnownModule(live, seg, 40, 12, 0x200515);   // a coupler
    AddKnownModule(live, seg, 41, 16, 0x200515);   // an interface
    {
        auto lock = live.Lock();
        ModuleData& twin = *live.GetModuleUnlocked(seg, 20 + kViewKindTwin);
        for (ModuleItem& item : twin.items)
            item.data.fill(0);
        // A T-Port panel, whose key mapping a read asks for, and three groups.
        twin.items[Item::kPort].data[1] = kViewKindTPortPanel;
        twin.items[Item::kSettingsRecord].data = {3, 9, 1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        for (int item = Item::kIdentity + 1; item < kItemCount; ++item)
            live.GetModuleUnlocked(seg, 23 + kViewKindTwin)->items[item].data.fill(0);
        // Binary inputs fed by a G8 device, which shows their sampling time.
        live.GetModuleUnlocked(seg, 20)->items[Item::kPPort].data[2] = kViewKindG8Sampling;
    }
    const bool saved = live.SaveProjectFile(path, "tester");
    live.Clear();
    live.ClearFlags(~0u);
    return saved ? path : std::string();
}

void CollectEditable(Fl_Group& group, std::vector<Fl_Widget*>& found)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* w = group.child(i);
        if (!w->visible_r() || !w->active_r())
            continue;
        if (auto* input = dynamic_cast<Fl_Input_*>(w)) {
            if (!input->readonly() && (input->type() & FL_INPUT_READONLY) == 0)
                found.push_back(w);
        } else if (auto* choice = dynamic_cast<Fl_Choice*>(w)) {
            if (choice->size() > 2)
                found.push_back(w);
        } else if (auto* button = dynamic_cast<Fl_Button*>(w); button != nullptr && button->type() == FL_TOGGLE_BUTTON) {
            found.push_back(w);
        } else if (Fl_Group* inner = w->as_group()) {
            CollectEditable(*inner, found);
        }
    }
}

bool EditedInPlace(int kind)
{
    return kind <= kCouplerOverviewViewKind || kind == kVariablesOldViewKind || kind == kBinarySensorViewKind ||
           kind == kIPortDeviceViewKind;
}

int CopyTwinsToClipboard()
{
    for (const ViewKindCase& c : kViewKindCases) {
        if (EditedInPlace(c.kind))
            continue;
        OpenAllocPoolGroup(kViewKindSegment, c.module + kViewKindTwin, c.kind, 0, 0, ModuleArea(), 0);
        PoolGroup* twin = FindPoolGroupByKey(MakePoolKey(kViewKindSegment, c.module + kViewKindTwin, c.kind, 0));
        if (twin == nullptr)
            return c.kind;
        twin->Copy();
        CloseAllModuleViews();
    }
    return -1;
}

void EditView(PoolGroup& view)
{
    if (!EditedInPlace(view.kind)) {
        view.Paste();
        return;
    }
    std::vector<Fl_Widget*> editable;
    CollectEditable(view, editable);
    for (Fl_Widget* w : editable) {
        ChangeValue(*w);
        if (view.changed)
            return;
    }
}
