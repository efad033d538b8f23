// onlinewindowlayouttests.cpp — the status, analog status and diagnosis windows of the assembled
// program online over a simulated gateway, opened as a user opens them and filled with rows, in
// English and German on a small and a large screen: no label over another widget, none beyond its
// window, no window beyond the screen.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <FL/Fl_Input.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>

#include "buscommunication/busconnection.h"
#include "buscommunication/sessionbase.h"
#include "buscommunication/sessionstate.h"
#include "common/settingsinifile.h"
#include "common/updateintervalthread.h"
#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/modelbusoperations.h"
#include "database/moduleflags.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivprogressbar.h"
#include "tests/sim/jxtgateway.h"
#include "tests/sim/simulatedmodules.h"
#include "tests/ui/layoutrules.h"
#include "tests/ui/uievents.h"
#include "tests/ui/viewkindproject.h"
#include "tests/ui/windowwalk.h"
#include "ui/dialogs/connectdialog.h"
#include "ui/projecttree/projecttree.h"
#include "ui/status/diagnostictable.h"
#include "ui/status/diagnosticwindow.h"
#include "ui/status/statusanalogwindow.h"
#include "ui/status/statuswindow.h"
#include "ui/services/toolwindows.h"
#include "ui/uitexts.h"

namespace {

constexpr std::uint8_t kOnlineOwnId = 1;
constexpr int kOnlineModule = 20;   // a regular module with outputs, keys, LEDs and variables
constexpr int kOnlineSeconds = 15;   // the longest wait for a window's rows

struct OnlineCase {
    const char* language;
    WalkScreen screen;
};
void PrintTo(const OnlineCase& c, std::ostream* out)
{
    *out << c.language << " on " << c.screen.width << " x " << c.screen.height;
}
const OnlineCase kOnlineCases[] = {
    {"ENG", {1024, 768}}, {"GER", {1024, 768}}, {"ENG", {1600, 1000}}, {"GER", {1600, 1000}}};

// The project's modules on the bus, each with its type and firmware.
struct OnBus {
    int id;
    std::uint8_t type;
    std::int32_t firmware;
};
constexpr OnBus kOnBus[] = {
    {20, 8, 0x200515}, {21, 8, 0x150101}, {22, 8, 0x200515}, {23, 8, 0x200515},
    {40, 12, 0x200515}, {41, 16, 0x200515}, {20 + kViewKindTwin, 8, 0x200515}, {23 + kViewKindTwin, 8, 0x200515},
};

constexpr int kRegularOnBus = 6;   // the diagnosis of modules leaves the coupler and the interface out

// The status answers of the widest figures: a run time of 65535 minutes and 59 seconds, and
// every output at its full level and highest source.
const std::map<int, std::array<std::uint8_t, 13>> kWidestStatus = {
    {0xFD00, {0xFF, 0xFF, 59, 0xFF}},
    {0xFB01, {1, 200, 200, 255, 200, 200, 255, 200, 200, 255, 200, 200, 255}},
    {0xFB02, {2, 255, 200, 0, 255, 200, 0, 255, 200, 0, 255, 200, 0}},
};

class OnlineWindowLayout : public WindowWalk, public ::testing::WithParamInterface<OnlineCase> {
protected:
    // Every module of the project answers, holding the project's items, behind the gateway.
    void BuildBus()
    {
        AllModuleData& model = LiveModel();
        for (const OnBus& b : kOnBus) {
            SimulatedModule sim;
            sim.id = static_cast<std::uint8_t>(b.id);
            sim.serial = {0x21, 0x03, 0x0F, 0x44, static_cast<std::uint8_t>(b.id), 0x66};
            sim.hardwareType = b.type;
            sim.firmware = b.firmware;
            if (b.type == 12)
                sim.couplesSegment = kViewKindSegment;
            {
                auto lock = model.Lock();
                if (const ModuleData* m = model.GetModuleUnlocked(kViewKindSegment, b.id))
                    for (int item = 1; item < kItemCount; ++item)
                        sim.items[item] = m->items[static_cast<std::size_t>(item)].data;
            }
            if (b.id == kOnlineModule)
                sim.statusValues = kWidestStatus;
            bus.Add(sim);
        }
        gateway = std::make_unique<JxtGateway>(JxtGateway::Options{});
        gateway->SetResponder([this](std::span<const std::uint8_t> frame) { return bus.AnswerFrame(frame); });
        Settings().gatewaySecurityPassword = "gateway-secret";
        Settings().vekPlusId = kOnlineOwnId;
    }

    // Connects and searches through the connect dialog; true once every module is found.
    bool GoOnline()
    {
        PickMenu(Text::kKIVBusConnect);
        Pump(0.1);
        Connect* dialog = ConnectDialog();
        if (dialog == nullptr)
            return false;
        dialog->tabs->value(dialog->lanTab);
        dialog->host->value("127.0.0.1");
        dialog->port->value(std::to_string(gateway->Port()).c_str());
        dialog->user->value("installer");
        dialog->password->value("bus-pass");
        Connect::cb_connectAndSearch(dialog->host, nullptr);
        return TickUntil([] {
            const auto session = CurrentSession();
            if (!session || session->GetState() != SessionState::kOnline)
                return false;
            for (const OnBus& b : kOnBus)
                if (GetModuleFlags(LiveModel(), kViewKindSegment, b.id, ModuleFlag::kPresent) == 0)
                    return false;
            return true;
        });
    }

    bool TickUntil(const std::function<bool()>& condition) { return AssembledProgram::TickUntil(condition, kOnlineSeconds); }

    void SelectInTree(int module)
    {
        Fl_Tree_Item* row = window->projectTree->FindModuleItem(kViewKindSegment, module);
        ASSERT_NE(row, nullptr);
        window->projectTree->select_only(row, 0);
    }

    void Check(const std::string& name, Fl_Window& shown)
    {
        for (const std::string& line : WindowFaults(name, shown))
            found_.push_back(line);
    }
    std::string Report() const
    {
        std::string text;
        for (const std::string& line : found_)
            text += "\n  " + line;
        return text;
    }

    SimulatedModules bus{kOnlineOwnId};
    std::unique_ptr<JxtGateway> gateway;
    std::vector<std::string> found_;
};

std::string OnlineCaseName(const ::testing::TestParamInfo<OnlineCase>& info)
{
    return std::string(info.param.language) + std::to_string(info.param.screen.width);
}

}  // namespace

// F6 and F7 on the module selected in the tree, then F9, each window checked once its rows show
// what the bus answered.
TEST_P(OnlineWindowLayout, StatusAnalogStatusAndDiagnosis)
{
    StartIn({GetParam().language, 0}, GetParam().screen);
    BuildBus();
    ASSERT_TRUE(GoOnline());
    SelectInTree(kOnlineModule);

    PickMenu(Text::kKIVBusStatus);
    auto* status = dynamic_cast<Status*>(ProgramUpdateThread().FindWindow(0, kOnlineModule, kStatusWindowKind));
    ASSERT_NE(status, nullptr) << "F6 opened no status window of the selected module";
    // The outputs' answer may come before or after the run time's: the check waits for both, so
    // it always sees the widest levels.
    EXPECT_TRUE(TickUntil([&] {
        return std::string(status->runTime->value()) == "45d12h15m59s" &&
               std::string(status->outputs[0].levelA->value()) == "100.0%";
    })) << "the status rows did not fill: " << status->runTime->value() << ", " << status->outputs[0].levelA->value();
    Check("status", *status);
    status->hide();
    Pump(0.02);

    PickMenu(Text::kKIVBusAnalogueStatus);
    auto* analog = dynamic_cast<StatusAnalog*>(ProgramUpdateThread().FindWindow(0, kOnlineModule, kAnalogStatusWindowKind));
    ASSERT_NE(analog, nullptr) << "F7 opened no analog status window of the selected module";
    // The simulated modules answer no measured values: the rows are placed, their fields stay empty.
    for (int turn = 0; turn < 10; ++turn) {
        Tick();
        Pump(0.04);
    }
    Check("analog status", *analog);
    analog->hide();
    Pump(0.02);

    PickMenu(Text::kKIVBusDiagnosis);
    auto* diagnosis = dynamic_cast<Diagnostic*>(ProgramUpdateThread().FindWindow(0, 0, kDiagnosticWindowKind));
    ASSERT_NE(diagnosis, nullptr) << "F9 opened no diagnosis";
    EXPECT_TRUE(TickUntil([&] {
        return diagnosis->table->rows() >= kRegularOnBus && !diagnosis->progress->visible();
    })) << "the diagnosis rows did not fill: " << diagnosis->table->rows();
    Check("diagnosis", *diagnosis);
    diagnosis->hide();
    Pump(0.02);

    EXPECT_TRUE(found_.empty()) << ::testing::PrintToString(GetParam()) << ":" << Report();
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndScreens, OnlineWindowLayout, ::testing::ValuesIn(kOnlineCases), OnlineCaseName);
