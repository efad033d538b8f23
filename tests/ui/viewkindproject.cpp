// viewkindproject.cpp — the project that carries every view kind.
#include "tests/ui/viewkindproject.h"

#include <cstdint>

#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/kivprojects.h"
#include "database/parameteraccess.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"

namespace {
constexpr std::uint8_t kViewKindDeviceType = 100;   // its page shows the range
constexpr std::uint8_t kViewKindG8Sampling = 0x42;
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
        for (ModuleItem& item : live.GetModuleUnlocked(seg, 20 + kViewKindTwin)->items)
            item.data.fill(0);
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
