// assembledsilentsegmenttests.cpp — a far segment that falls silent during the read, in the program
// main starts, over the coupler and over the gateway: once it answers again, the segment's menu reads it.
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "buscommunication/busconnection.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/sessionbase.h"
#include "buscommunication/sessionstate.h"
#include "common/languagetext.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/modelbusoperations.h"
#include "database/moduleflags.h"
#include "tests/sim/simulatedmodules.h"
#include "tests/ui/assembledbusdoor.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/treemenucapture.h"
#include "ui/dialogs/connectdialog.h"
#include "ui/projecttree/projecttreetexts.h"

namespace {

constexpr std::uint8_t kOwnBusId = 1;
constexpr int kOwnSegment = 9;
constexpr int kFarSegment = 12;
constexpr std::uint8_t kCouplerType = 12;
constexpr int kFarModules[] = {30, 31, 41};   // 41 couples the far segment

// One component of the bus; a coupler names the segment it couples.
SimulatedModule BusComponent(int segmentByte, int id, int couples)
{
    SimulatedModule sim;
    sim.segmentByte = static_cast<std::uint8_t>(segmentByte);
    sim.id = static_cast<std::uint8_t>(id);
    sim.serial[4] = static_cast<std::uint8_t>(id);
    sim.SetText(Item::kNameFirst, 10, 2, ("Room " + std::to_string(id)).c_str());
    if (couples != 0) {
        sim.hardwareType = kCouplerType;
        sim.couplesSegment = static_cast<std::uint8_t>(couples);
    }
    return sim;
}

class AssembledSilentSegment : public AssembledProgram, public ::testing::WithParamInterface<Door> {
protected:
    void TearDown() override
    {
        AssembledProgram::TearDown();
        SetConnectionOptionWord(0);
    }

    // Own segment: its coupler and a module; the far one: its coupler and two modules. Requests
    // to the muted segment still echo on the bus, but nothing there answers.
    void BuildBus()
    {
        bus.Add(BusComponent(0, 40, kOwnSegment));
        bus.Add(BusComponent(0, 20, 0));
        bus.Add(BusComponent(kFarSegment, 41, kFarSegment));
        bus.Add(BusComponent(kFarSegment, 30, 0));
        bus.Add(BusComponent(kFarSegment, 31, 0));
        const auto answer = [this](std::span<const std::uint8_t> frame) {
            constexpr std::size_t kSegmentByte = 3;
            if (muted.load() && frame.size() > kSegmentByte && frame[kSegmentByte] == kFarSegment)
                return std::vector<Telegram>{};
            return bus.AnswerFrame(frame);
        };
        door = std::make_unique<BusDoor>(GetParam(), answer);
    }

    // Connects through the connect dialog with "search and read" over the door.
    void ConnectSearchAndRead()
    {
        PickMenu(1599);
        Pump(0.1);
        Connect* dialog = ConnectDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(door->Fill(*dialog));
        Connect::cb_connectSearchAndRead(dialog->host, nullptr);
    }

    bool Until(const std::function<bool()>& condition, int seconds)
    {
        return TickUntil(
            [&] {
                door->Unpace();
                return condition();
            },
            seconds);
    }

    // The far modules with all of `flags` and any of `anyOf` (none asked: 0).
    static int FarModulesWith(std::uint32_t flags, std::uint32_t anyOf = 0)
    {
        return static_cast<int>(std::ranges::count_if(kFarModules, [&](int module) {
            return GetModuleFlags(LiveModel(), kFarSegment, module, flags) == flags &&
                   (anyOf == 0 || GetModuleFlags(LiveModel(), kFarSegment, module, anyOf) != 0);
        }));
    }

    static std::string FarModuleFlags()
    {
        std::string text;
        for (const int module : kFarModules)
            text += "; M" + std::to_string(module) + " " + std::to_string(GetModuleFlags(LiveModel(), kFarSegment, module, ~0u));
        return text;
    }

    static bool SessionIn(std::uint32_t state)
    {
        const std::shared_ptr<SessionBase> session = CurrentSession();
        return session != nullptr && session->GetState() == state;
    }

    SimulatedModules bus{kOwnBusId};
    std::atomic<bool> muted{false};
    std::unique_ptr<BusDoor> door;
};

}  // namespace

// The far segment falls silent while its modules are read and is given up; once it answers
// again, "read segment" from its menu reads every module of it to its end.
TEST_P(AssembledSilentSegment, ASegmentGivenUpIsReadCompletelyFromItsMenuOnceItAnswersAgain)
{
    Start();
    Settings().vekPlusId = kOwnBusId;
    BuildBus();
    ConnectSearchAndRead();
    ASSERT_TRUE(Until([] { return FarModulesWith(ModuleFlag::kPresent) == 3 && SessionIn(SessionState::kModuleRead); }, 60));
    muted = true;
    ASSERT_TRUE(Until([] { return FarModulesWith(ModuleFlag::kPresent) == 0 && SessionIn(SessionState::kOnline) && GlobalRequestQueue().IsEmpty(); }, 90))
        << "the far segment was not given up";
    muted = false;
    // The menu offers the read once nothing runs in the segment any more.
    constexpr std::uint32_t kSegmentBusy = SegmentFlag::kBeingRead | SegmentFlag::kSearchRunning;
    constexpr std::uint32_t kModuleBusy = ModuleFlag::kReadRunning | ModuleFlag::kWriting;
    ASSERT_TRUE(Until([] { return GetSegmentFlags(LiveModel(), kFarSegment, kSegmentBusy) == 0 && FarModulesWith(0, kModuleBusy) == 0; }, 30))
        << "segment flags " << std::hex << GetSegmentFlags(LiveModel(), kFarSegment, ~0u) << FarModuleFlags();

    TreeMenuCapture capture{window->projectTree, {}};
    Fl::add_timeout(0.02, TreeMenuCapture::Take, &capture);
    window->projectTree->ShowSegmentMenu(kFarSegment, 10, 10);
    Fl::remove_timeout(TreeMenuCapture::Take, &capture);
    const auto read = std::ranges::find_if(capture.lines, [](const TreeMenuLine& line) { return line.label == LangText(Text::kReadSegment); });
    ASSERT_NE(read, capture.lines.end());
    ASSERT_TRUE(read->Active()) << "segment flags " << std::hex << GetSegmentFlags(LiveModel(), kFarSegment, ~0u);
    read->Choose();

    constexpr std::uint32_t kRead = ModuleFlag::kPresent | ModuleFlag::kReadComplete;
    EXPECT_TRUE(Until([] { return FarModulesWith(kRead) == 3 && SessionIn(SessionState::kOnline); }, 60))
        << FarModulesWith(kRead) << " of 3 read; segment flags " << std::hex << GetSegmentFlags(LiveModel(), kFarSegment, ~0u) << FarModuleFlags();
    for (const int module : kFarModules)
        EXPECT_EQ(GetModuleFlags(LiveModel(), kFarSegment, module, ModuleFlag::kFailed), 0u) << "module " << module;
}

INSTANTIATE_TEST_SUITE_P(Doors, AssembledSilentSegment, ::testing::Values(Door::Coupler, Door::Gateway), DoorName);
