// lightsceneaccess.cpp — locked access to the light scenes: ten tables of up to ten scenes, one item each.
#include <algorithm>

#include "database/access/moduleaccess.h"
#include "database/access/lightsceneaccess.h"

namespace {

// Reads, writes and counts light scenes, each kept in an item of its own per table and scene. The
// module's firmware decides how many scenes a table has and how many outputs a scene covers, and
// so how many bytes are moved. Each access first checks scene and table against these limits, then
// computes the item's index. In a record, byte 0 tells the number of outputs and the scene data
// follows from byte 1.
int ScenesPerTable(ModuleData& m)
{
    if (m.IsCoupler())
        return 0;
    const std::int32_t firmware = m.Firmware();
    return firmware >= kFirstWithTenScenes ? 10 : firmware >= kFirstWithFiveScenes ? 5 : 0;
}

// Has no coupler test of its own; the callers run IsScene first, which turns couplers away.
int SceneOutputs(ModuleData& m)
{
    const std::int32_t firmware = m.Firmware();
    return firmware < kFirstWithThreeSceneOutputs ? 2 : firmware < kFirstWithFourOutputs ? 3 : 4;
}

// Data bytes 2.. of a scene item that the output count covers.
int SceneBytes(int outputs)
{
    return outputs == 2 ? 4 : outputs == 3 ? 6 : 9;
}

// The stride is ten even where the firmware offers only five scenes: scene 3 of table 2 is always
// item 23 of the block.
int SceneItem(int scene, int table)
{
    return Item::kLightSceneFirst + 10 * table + scene;
}

bool IsScene(ModuleData& m, int scene, int table)
{
    return table >= 0 && table < kLightSceneTables && scene >= 0 && scene < ScenesPerTable(m);
}

}  // namespace

int CountLightScenes(AllModuleData& model, int segment, int module, int scene)
{
    return WithModule(model, segment, module, 0, [&](ModuleData& m) {
        // Table 0 stands in for all tables, as the scene limit is the same for each.
        if (!IsScene(m, scene, 0))
            return 0;
        const int outputs = SceneOutputs(m);
        int count = 0;
        for (int table = 0; table < kLightSceneTables; ++table) {
            const ModuleItem& item = m.items[SceneItem(scene, table)];
            const auto& d = item.data;
            // A table counts as soon as one covered output has something other than 0xFF in its
            // first byte.
            if (item.IsKnown() && (d[2] != 0xFF || d[4] != 0xFF || (outputs >= 3 && d[6] != 0xFF) ||
                                   (outputs == 4 && d[8] != 0xFF)))
                ++count;
        }
        return count;
    });
}

bool GetLightScene(AllModuleData& model, int segment, int module, int scene, int table, LightSceneRecord& record)
{
    record.fill(0xFF);
    // Fallback for a missing module or scene; otherwise the real output count replaces it, even if
    // the item is not known yet.
    record[0] = 4;
    return WithModule(model, segment, module, false, [&](ModuleData& m) {
        if (!IsScene(m, scene, table))
            return false;
        const int outputs = SceneOutputs(m);
        record[0] = static_cast<std::uint8_t>(outputs);
        const ModuleItem& item = m.items[SceneItem(scene, table)];
        if (!item.IsKnown())
            return false;
        std::copy_n(item.data.begin() + 2, SceneBytes(outputs), record.begin() + 1);
        return true;
    });
}

void SetLightScene(AllModuleData& model, int segment, int module, int scene, int table, const LightSceneRecord& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        if (!IsScene(m, scene, table))
            return false;
        const int index = SceneItem(scene, table);
        // The module's output count sets the length, not byte 0 of the record. With three outputs
        // bytes 2 to 7 are replaced and the rest of the item stays as it was.
        std::copy_n(record.begin() + 1, SceneBytes(SceneOutputs(m)), m.items[index].data.begin() + 2);
        m.MarkItemEdited(index);
        return true;
    });
}
