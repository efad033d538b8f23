// modelcascades.cpp — the read cascades' steps for the bus layer: which item to ask for next.
#include "database/modelcascades.h"

#include <mutex>

#include "database/allmoduledata.h"
#include "database/modelbuslink.h"

namespace {

// Finds the next item a module still has to be asked for and turns it into the numbers a request
// carries. The exported functions each hand a small step to CascadeStep, which looks the module up
// and runs the step under the model mutex. Progress is kept in the items' status bits alone: the
// Update functions pass the work to the module's own methods, a preparing NextKeyRequest settles
// which keys are needed, and the other Next functions just report the first item left. Reporting
// does not mark an item as requested, so a repeated call returns the same one until its status
// changes.
constexpr int kCascadeTransponderCodes = 8;
constexpr int kKeyTables = 10;
constexpr int kCascadeEntriesPerTable = 16;
constexpr int kTextRequestBase = 219;   // text items are asked for by their distance to this item
constexpr int kItemRequestBase = 55;
constexpr std::uint16_t kOpenMask = ItemStatus::kReceived | ItemStatus::kNotNeeded | ItemStatus::kNotPresent |
                                    ItemStatus::kToRequest;

// To request, and neither received, not needed nor not present.
bool IsOpen(const ModuleItem& item)
{
    // The four bits are compared as a group: kToRequest together with kReceived fails, and so does
    // a status with none of them. Bits outside the mask have no say.
    return (item.status & kOpenMask) == ItemStatus::kToRequest;
}

// The table code counts down from 255 for table 0; keys 9..16 are the second actions of 1..8.
void KeyCodes(int table, int entry, int& tableCode, int& keyCode)
{
    // Table 0 gives 255 and table 9 gives 246. Entry 8 keeps key code 8, entry 9 becomes 0x81 and
    // entry 16 becomes 0x88.
    tableCode = 255 - table;
    keyCode = entry <= 8 ? entry : (entry - 8) | 0x80;
}

// Runs `step` on the module under the mutex; when the cascades are through afterwards, the
// module's I-Port devices are read once the mutex is released.
template <typename Step>
auto CascadeStep(AllModuleData& model, int segment, int module, bool mayReadDevices, Step step)
{
    using Result = decltype(step(std::declval<ModuleData&>()));
    Result result{};
    bool readDevices = false;
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(segment, module);
        // Result{} is 0 or false, the same value the steps return when they find nothing, so
        // callers cannot tell a missing module from a finished one.
        if (!m)
            return Result{};
        result = step(*m);
        // Judged after the step, which may itself settle the last open items, and still under the
        // mutex because it reads the module record.
        readDevices = mayReadDevices && m->AreCascadesFinished();
    }
    // The call may wait on the request queue, so it comes after the inner block has released the
    // lock, and it takes the ids rather than the record.
    if (readDevices)
        ModelBus().ReadIPortDevices(segment, module);
    return result;
}

}  // namespace

void UpdateTransponderCascade(AllModuleData& model, int segment, int module)
{
    // The 0 is a dummy; CascadeStep needs a result it can store.
    CascadeStep(model, segment, module, true, [](ModuleData& m) {
        m.UpdateTransponderItems();
        return 0;
    });
}

int NextTransponderRequest(AllModuleData& model, int segment, int module)
{
    // Results are shifted up by one so that 0 can mean none: k = 3 returns 7 here and 6 to the
    // caller, while 0 becomes -1.
    const int found = CascadeStep(model, segment, module, true, [](ModuleData& m) {
        for (int k = 0; k < kCascadeTransponderCodes; ++k)
            if (IsOpen(m.items[static_cast<std::size_t>(Item::kTransponderFirst + k)]))
                return 2 * k + 1;
        return 0;
    });
    return found - 1;   // twice the code pair's index, -1 when none
}

bool NextKeyRequest(AllModuleData& model, int segment, int module, int& tableCode, int& keyCode, bool prepare)
{
    return CascadeStep(model, segment, module, true, [&](ModuleData& m) {
        // ANDing the two statuses keeps kReceived only when both mask items have arrived. Until
        // then no key item is touched, so false does not prove that the keys are done.
        if (prepare && !((m.items[Item::kKeyMaskFirst].status & m.items[Item::kKeyMaskSecond].status) & ItemStatus::kReceived))
            return false;
        bool found = false;
        for (int t = 0; t < kKeyTables; ++t) {
            // Byte 1 + t of each mask item belongs to table t, the second item supplying entries 9
            // to 16. With 0x01 in the first and 0x80 in the second the mask is 0x8001, so entries
            // 1 and 16 are needed.
            const unsigned mask = prepare ? m.items[Item::kKeyMaskSecond].data[static_cast<std::size_t>(1 + t)] << 8 |
                                                m.items[Item::kKeyMaskFirst].data[static_cast<std::size_t>(1 + t)]
                                          : 0;
            for (int e = 1; e <= kCascadeEntriesPerTable; ++e) {
                ModuleItem& item = m.items[static_cast<std::size_t>(Item::kKeyFirst + kCascadeEntriesPerTable * t + e - 1)];
                if (prepare) {
                    // The key masks say which entries hold commands; the rest need no request.
                    if (mask >> (e - 1) & 1) {
                        item.status |= ItemStatus::kToRequest;
                    } else {
                        item.status = static_cast<std::uint16_t>((item.status & ~ItemStatus::kToRequest) |
                                                                 ItemStatus::kNotNeeded);
                        item.data.fill(0xFF);
                    }
                }
                if (!found && IsOpen(item)) {
                    KeyCodes(t, e, tableCode, keyCode);
                    found = true;
                    // Preparing runs on through the remaining tables so that each entry gets its
                    // status; the codes keep the first open entry.
                    if (!prepare)
                        return true;
                }
            }
        }
        return found;
    });
}

bool NextItemRequest(AllModuleData& model, int segment, int module, int first, int last, int& parameter)
{
    return CascadeStep(model, segment, module, true, [&](ModuleData& m) {
        // The range is cut to the item table at both ends. parameter is written only when an open
        // item is found.
        for (int i = std::max(first, 0); i <= last && i < kItemCount; ++i) {
            if (!IsOpen(m.items[static_cast<std::size_t>(i)]))
                continue;
            const bool text = ItemTable[static_cast<std::size_t>(i)].subCommand == 0xFF;
            // Text item 222 gives 3, and an ordinary item 60 gives 5.
            parameter = i - (text ? kTextRequestBase : kItemRequestBase);
            return true;
        }
        return false;
    });
}

bool UpdateLightSceneCascade(AllModuleData& model, int segment, int module)
{
    return CascadeStep(model, segment, module, true, [](ModuleData& m) { return m.ApplyLightSceneMask(); });
}

bool NextLightSceneRequest(AllModuleData& model, int segment, int module, int& table, int& scene)
{
    return CascadeStep(model, segment, module, true, [&](ModuleData& m) {
        // Unlike IsOpen, this does not look at kToRequest: a scene is reported until one of these
        // bits settles it.
        constexpr std::uint16_t kSettled =
            ItemStatus::kReceived | ItemStatus::kNotNeeded | ItemStatus::kOnDemand | ItemStatus::kNotPresent;
        for (int t = 0; t < 10; ++t) {
            for (int s = 0; s < 10; ++s) {
                // Ten scenes per table: table 3, scene 4 is the item at offset 34.
                if (!(m.items[static_cast<std::size_t>(Item::kLightSceneFirst + 10 * t + s)].status & kSettled)) {
                    table = t;
                    scene = s;
                    return true;
                }
            }
        }
        return false;
    });
}

bool UpdateTPortCascade(AllModuleData& model, int segment, int module)
{
    // The false keeps this step from starting the I-Port device read, even if it leaves the
    // cascades finished.
    return CascadeStep(model, segment, module, false, [](ModuleData& m) { return m.UpdateTPortMappingItems(); });
}
