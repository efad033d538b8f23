// assembledreadbacktests.cpp — every view kind's records, edited in the program main starts,
// programmed over the coupler and over the gateway, and read back from the bus into a fresh
// project byte for byte.
#include <gtest/gtest.h>

#include <FL/Fl_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Tabs.H>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "buscommunication/busconnection.h"
#include "protocol/commandcodes.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/sessionstate.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/iport/iportdevicedata.h"
#include "database/iport/iportdevicerecords.h"
#include "database/itemtable.h"
#include "database/modelbusoperations.h"
#include "database/moduleflags.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "tests/sim/simulatedmodules.h"
#include "tests/ui/assembledbusdoor.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/uievents.h"
#include "tests/ui/viewkindproject.h"
#include "ui/dialogs/connectdialog.h"

namespace {

constexpr std::uint8_t kReadBackOwnId = 1;
using ItemBytes = std::array<std::uint8_t, 14>;

// The configuration items go one byte per telegram, only the bytes named here.
struct ConfigBytes {
    int item;
    std::initializer_list<int> bytes;
};
const ConfigBytes kConfigBytes[] = {
    {Item::kConfigWord, {1, 2, 3}}, {Item::kPort, {1, 2, 3, 4, 5}}, {Item::kIPort, {1, 3, 5}}, {Item::kPPort, {1, 2, 3}}, {5, {1}},
};

// Items a view stores that programming and a read do not carry as one record; each with why.
constexpr int kNotReadBack[] = {
    12,                        // the variables' last item is written, but a read never asks for it
    Item::kTransponderEnable,  // the transponder enable record is read, never written
    Item::kStampLast,          // a read takes the change stamp as the module's stamp, not into the item
};

// The bytes of an item that programming writes and a read gives back: the configuration items'
// named bytes; a transponder code's, whose two halves go with their second byte 0; every other
// item's from byte 2 on.
bool SameOnTheBus(int item, const ItemBytes& want, const ItemBytes& got)
{
    const auto same = [&](int b) { return want[static_cast<std::size_t>(b)] == got[static_cast<std::size_t>(b)]; };
    for (const ConfigBytes& c : kConfigBytes)
        if (c.item == item)
            return std::ranges::all_of(c.bytes, same);
    const bool transponderCode = item >= Item::kTransponderFirst && item < Item::kTransponderEnable;
    for (int b = 2; b < static_cast<int>(want.size()); ++b)
        if (!(transponderCode && (b == 3 || b == 9)) && !same(b))
            return false;
    return true;
}
constexpr int kDeviceModule = 22;   // the module whose I-Port holds a flash device
constexpr std::uint8_t kTextWrite = 0xFC;   // the configuration items take their bytes from byte 1 on

// Module -> item -> data.
using ModuleItems = std::map<int, std::map<int, ItemBytes>>;

// Items of the project's modules as the model holds them now.
ModuleItems Snapshot(const std::vector<int>& modules)
{
    ModuleItems out;
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    for (const int id : modules)
        if (const ModuleData* m = model.GetModuleUnlocked(kViewKindSegment, id))
            for (int item = Item::kIdentity + 1; item < kItemCount; ++item)
                out[id][item] = m->items[static_cast<std::size_t>(item)].data;
    return out;
}

// The bus behind the project: each module of the project that has an identity, holding the
// project's items, in the program's own segment, whose coupler names that segment.
SimulatedModule BusModule(int id, std::uint8_t type, std::int32_t firmware, const std::map<int, ItemBytes>& items)
{
    SimulatedModule sim;
    sim.segmentByte = 0;
    sim.id = static_cast<std::uint8_t>(id);
    sim.serial = {0x21, 0x03, 0x0F, 0x44, static_cast<std::uint8_t>(id), 0x66};
    sim.hardwareType = type;
    sim.firmware = firmware;
    if (type == 12)
        sim.couplesSegment = kViewKindSegment;
    for (const auto& [item, data] : items)
        sim.items[item] = data;
    return sim;
}

// The settings record of the device on module kDeviceModule's I-Port, as the model holds it.
std::optional<IPortSettingsRecord> DeviceSettings()
{
    IPortSettingsRecord record;
    if (!LiveModel().GetIPortDeviceSettings(kViewKindSegment, kDeviceModule, kViewKindDeviceType, false, record))
        return std::nullopt;
    return record;
}

bool DeviceReadComplete()
{
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(kViewKindSegment, kDeviceModule);
    const IPortDeviceData* device = m ? m->devices[0].get() : nullptr;
    return device != nullptr && (device->state & DeviceState::kReadComplete) != 0;
}

class AssembledReadBack : public AssembledProgram, public ::testing::WithParamInterface<Door> {
protected:
    void TearDown() override
    {
        AssembledProgram::TearDown();
        SetConnectionOptionWord(0);
    }

    // Every module of the project, with its type and firmware: all of them answer on the bus, the
    // twins as well, since requests to two modules that never answer give the segment up.
    struct Present {
        int id;
        std::uint8_t type;
        std::int32_t firmware;
    };
    static constexpr Present kPresent[] = {
        {20, 8, 0x200515}, {21, 8, 0x150101}, {22, 8, 0x200515},          {23, 8, 0x200515},
        {40, 12, 0x200515}, {41, 16, 0x200515}, {20 + kViewKindTwin, 8, 0x200515}, {23 + kViewKindTwin, 8, 0x200515},
    };

    std::vector<int> PresentIds() const
    {
        std::vector<int> ids;
        for (const Present& p : kPresent)
            ids.push_back(p.id);
        return ids;
    }

    void BuildBus()
    {
        const ModuleItems items = Snapshot(PresentIds());
        for (const Present& p : kPresent) {
            SimulatedModule& added = bus.Add(BusModule(p.id, p.type, p.firmware, items.at(p.id)));
            // Every transponder code enabled, so that a read asks for all eight.
            added.items[Item::kTransponderEnable][4] = 0;
            added.items[Item::kTransponderEnable][5] = 0;
            if (p.id == kDeviceModule) {
                added.iportDevices = {kViewKindDeviceType};
                added.flashDevice.emplace(kViewKindDeviceType, static_cast<std::uint8_t>(p.id), 0, kReadBackOwnId);
            }
        }
        const auto answer = [this](std::span<const std::uint8_t> frame) {
            if (frame.size() > 7 && frame[5] == Command::kText && frame[6] == kTextWrite && frame[7] == TextCode::kChangeStamp)
                ++stampWrites[frame[4]];
            return bus.AnswerFrame(frame);
        };
        door = std::make_unique<BusDoor>(GetParam(), answer);
    }

    // Connects through the connect dialog over the door with the button's callback, and lets
    // the tick run until the session is online with every module of the bus found (and read,
    // when the button reads); bounded.
    bool ConnectThroughDialog(Fl_Callback* button, int seconds)
    {
        PickMenu(1599);
        Pump(0.1);
        Connect* dialog = ConnectDialog();
        if (dialog == nullptr || !door->Fill(*dialog))
            return false;
        button(dialog->host, nullptr);
        return TickUntil(
            [this] {
                door->Unpace();
                const auto session = CurrentSession();
                if (!session || session->GetState() != SessionState::kOnline)
                    return false;
                for (const Present& p : kPresent)
                    if (GetModuleFlags(LiveModel(), kViewKindSegment, p.id, ModuleFlag::kPresent) == 0)
                        return false;
                return !LiveModel().GetFlags(ModelFlag::kStampOnly) || LiveModel().GetFlags(ModelFlag::kReadFinished);
            },
            seconds);
    }

    // The module has taken every write the view's store asked for.
    bool Programmed(int id)
    {
        return GetModuleFlags(LiveModel(), kViewKindSegment, id, ModuleFlag::kWriting | ModuleFlag::kHasItemsToWrite) == 0 &&
               GetSegmentFlags(LiveModel(), kViewKindSegment, SegmentFlag::kProgrammingPending) == 0 &&
               GlobalRequestQueue().IsEmpty();
    }

    // Edits the kind's view of its module as a user does and stores it with Ctrl+S; online, the
    // store programs the module.
    void EditAndStore(const ViewKindCase& c)
    {
        OpenAllocPoolGroup(kViewKindSegment, c.module, c.kind, 0, 0, ModuleArea(), 0);
        Pump(0.01);
        PoolGroup* view = FindPoolGroupByKey(MakePoolKey(kViewKindSegment, c.module, c.kind, 0));
        ASSERT_NE(view, nullptr) << "the kind did not open as itself";
        EditView(*view);
        ASSERT_TRUE(view->changed);
        view->Save();
        Tick();
        CloseAllModuleViews();
    }

    SimulatedModules bus{kReadBackOwnId};
    // The change stamps written into each module: a store online ends with one.
    std::array<std::atomic<int>, 256> stampWrites{};
    std::unique_ptr<BusDoor> door;
};

}  // namespace

// Each kind's view stores its records into its module, which the program then programs; a read
// of the bus into a fresh project holds every byte the stores changed.
TEST_P(AssembledReadBack, EveryViewKindsRecordsReadBackAsStored)
{
    Start({SaveViewKindProject()});
    ASSERT_EQ(CopyTwinsToClipboard(), -1) << "the twin's view of this kind did not open as itself";
    Settings().vekPlusId = kReadBackOwnId;
    BuildBus();
    ASSERT_TRUE(ConnectThroughDialog(Connect::cb_connectAndSearch, 60));

    const std::vector<int> ids = PresentIds();
    ModuleItems before = Snapshot(ids);
    std::map<std::pair<int, int>, std::set<int>> changedBy;   // (module, item) -> kinds
    for (const ViewKindCase& c : kViewKindCases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " of module " << c.module);
        const int stampsBefore = stampWrites[static_cast<std::size_t>(c.module)];
        EditAndStore(c);
        ASSERT_TRUE(TickUntil([&] { return stampWrites[static_cast<std::size_t>(c.module)] > stampsBefore && Programmed(c.module); }, 60))
            << std::hex << "module flags " << GetModuleFlags(LiveModel(), kViewKindSegment, c.module, ~0u) << " segment flags "
            << GetSegmentFlags(LiveModel(), kViewKindSegment, ~0u) << " queue empty " << GlobalRequestQueue().IsEmpty();
        const ModuleItems after = Snapshot(ids);
        for (const auto& [id, items] : after)
            for (const auto& [item, data] : items)
                if (before[id][item] != data)
                    changedBy[{id, item}].insert(c.kind);
        before = after;
    }
    ASSERT_FALSE(changedBy.empty());
    const ModuleItems stored = before;
    const std::optional<IPortSettingsRecord> deviceStored = DeviceSettings();
    ASSERT_TRUE(deviceStored.has_value());
    ASSERT_TRUE(std::ranges::any_of(bus.Modules(), [](const SimulatedModule& m) { return m.flashDevice && m.flashDevice->WrittenStreams() > 0; }))
        << "the device's edit never reached it";

    PickMenu(1606);
    Tick();
    LiveModel().Clear();
    LiveModel().ClearFlags(~ModelFlag::kEmpty);
    ASSERT_TRUE(ConnectThroughDialog(Connect::cb_connectSearchAndRead, 120));
    const ModuleItems read = Snapshot(ids);
    for (const auto& [at, kinds] : changedBy) {
        const auto [id, item] = at;
        if (std::ranges::find(kNotReadBack, item) != std::end(kNotReadBack))
            continue;
        SCOPED_TRACE(::testing::Message() << "module " << id << " item " << item << " stored by kind " << *kinds.begin());
        ASSERT_TRUE(read.contains(id)) << "not read back";
        const ItemBytes& want = stored.at(id).at(item);
        const ItemBytes& got = read.at(id).at(item);
        EXPECT_TRUE(SameOnTheBus(item, want, got)) << ::testing::PrintToString(want) << " read back as " << ::testing::PrintToString(got);
    }
    // The device's records come in a transfer of their own once the module's items are read.
    ASSERT_TRUE(TickUntil([] { return DeviceReadComplete(); }, 60)) << "the device was not read back";
    const std::optional<IPortSettingsRecord> deviceRead = DeviceSettings();
    ASSERT_TRUE(deviceRead.has_value());
    EXPECT_EQ(std::memcmp(&*deviceStored, &*deviceRead, sizeof(IPortSettingsRecord)), 0) << "the device's settings read back otherwise";
}

INSTANTIATE_TEST_SUITE_P(Doors, AssembledReadBack, ::testing::Values(Door::Coupler, Door::Gateway), DoorName);
