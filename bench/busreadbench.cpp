// busreadbench.cpp — search and read of a bus of two segments over the pseudo-terminal coupler,
// against the time its bytes take on the wire and the waits the scans are meant to make.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/support/benchbusside.h"
#include "buscommunication/busconnection.h"
#include "buscommunication/modelbusrequests.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/rs232session.h"
#include "buscommunication/sendrequestthread.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/livetextmodel.h"
#include "protocol/sendrequestkind.h"
#include "tests/sim/ptycoupler.h"
#include "tests/sim/simulatedmodules.h"

namespace {

constexpr std::uint8_t kReadBenchOwnId = 1;
constexpr int kReadBenchOwnSegment = 9;
constexpr int kReadBenchFarSegment = 12;
constexpr int kModulesPerSegment = 20;
constexpr int kSegmentCount = 2;
constexpr std::uint8_t kCouplerHardware = 12;
constexpr int kBitsPerByte = 10;   // start, eight data bits, stop
constexpr auto kReadLimit = std::chrono::seconds(600);

// The waits the scans make by design, whatever the bus answers.
constexpr double kSegmentWaitS = 0.050;       // per look at the answering segments
constexpr int kSegmentLooks = 4;              // first count, unchanged count, two repetitions
constexpr double kSearchStepWaitS = 0.200;    // per module-search step and segment
constexpr int kSearchSteps = 7;
constexpr double kListenBeforeSendS = 0.003;  // the plain coupler listens before each telegram
constexpr double kSwitchDrainS = 0.010;       // the fast coupler's switch telegram leaves first

const bool readBenchFoldersMoved = MoveUserFoldersToTemporary("/tmp/kivbusreadbench.XXXXXX");

std::array<std::uint8_t, 14> FilledItem(std::uint8_t value)
{
    std::array<std::uint8_t, 14> data;
    data.fill(value);
    return data;
}

// Each segment: its coupler and kModulesPerSegment modules with a name, a comment, a
// configuration word and two keys, every one with data of its own.
void BuildBus(SimulatedModules& bus)
{
    std::uint8_t serial = 1;
    for (const int segment : {kReadBenchOwnSegment, kReadBenchFarSegment}) {
        const std::uint8_t segmentByte = segment == kReadBenchOwnSegment ? 0 : static_cast<std::uint8_t>(segment);
        SimulatedModule coupler;
        coupler.segmentByte = segmentByte;
        coupler.id = static_cast<std::uint8_t>(200 + segment);
        coupler.couplesSegment = static_cast<std::uint8_t>(segment);
        coupler.hardwareType = kCouplerHardware;
        coupler.serial[4] = serial++;
        coupler.SetText(Item::kNameFirst, 10, 2, "Coupler");
        coupler.items[37] = FilledItem(0x31);
        coupler.items[38] = FilledItem(0x41);
        bus.Add(coupler);
        for (int n = 0; n < kModulesPerSegment; ++n) {
            SimulatedModule module;
            module.segmentByte = segmentByte;
            module.id = static_cast<std::uint8_t>(20 + n);
            module.serial[4] = serial++;
            module.SetText(Item::kNameFirst, 10, 2, ("Room " + std::to_string(n)).c_str());
            module.SetText(Item::kCommentFirst, 12, 3, "North wall by the door");
            std::array<std::uint8_t, 14> masks = FilledItem(0);
            masks[1] = 0x03;
            module.items[Item::kKeyMaskFirst] = masks;
            module.items[Item::kKeyMaskSecond] = masks;
            module.items[Item::kConfigWord] = FilledItem(module.serial[4]);
            for (int key = 0; key < 2; ++key)
                module.items[Item::kKeyFirst + key] = FilledItem(static_cast<std::uint8_t>(module.id + key));
            bus.Add(module);
        }
    }
}

void StartFromEmptyBusSide()
{
    // As the program installs them: the model's bus link and the project behind telegram texts.
    SetModelBusLink(&LiveModelBusLink());
    SetTextModel(&LiveProjectTextModel());
    Settings().vekPlusId = kReadBenchOwnId;
    AllModuleData& model = LiveModel();
    model.Clear();
    model.ClearFlags(~ModelFlag::kEmpty);
    SetOwnSegmentId(0);
    RequestQueue& queue = GlobalRequestQueue();
    queue.Clear();
    queue.SetSendPause(0);
    queue.SetPerSegmentMode(false);
}

bool ReadFinished()
{
    const std::shared_ptr<SessionBase> session = CurrentSession();
    return LiveModel().GetFlags(ModelFlag::kReadFinished) && session &&
           session->GetState() == SessionState::kOnline;
}

struct WireFigures {
    double toCouplerBytes = 0;
    double fromCouplerBytes = 0;
    double floorS = 0;
    double telegramsSent = 0;
};

WireFigures MeasureWire(PtyCoupler& coupler)
{
    WireFigures figures;
    for (const PtyCoupler::Chunk& chunk : coupler.Received()) {
        figures.toCouplerBytes += static_cast<double>(chunk.bytes.size());
        figures.floorS += static_cast<double>(chunk.bytes.size()) * kBitsPerByte / std::max(chunk.baud, 1);
    }
    figures.fromCouplerBytes = static_cast<double>(coupler.BytesSent());
    figures.floorS += figures.fromCouplerBytes * kBitsPerByte / std::max(coupler.CurrentBaud(), 1);
    figures.telegramsSent = static_cast<double>(coupler.Frames().size());
    return figures;
}

double PrescribedWaitsS(const WireFigures& wire, bool fastCoupler)
{
    double waits = kSegmentLooks * kSegmentWaitS + kSearchSteps * kSegmentCount * kSearchStepWaitS;
    if (fastCoupler)
        waits += kSwitchDrainS + wire.telegramsSent * Settings().vhzDelay.load() / 1000.0;
    else
        waits += wire.telegramsSent * kListenBeforeSendS;
    return waits;
}

// One search and read of the whole bus from an empty project, connect to online again.
void SearchAndRead(benchmark::State& state, const char* product, bool fastCoupler)
{
    for (auto _ : state) {
        state.PauseTiming();
        SimulatedModules bus(kReadBenchOwnId);
        BuildBus(bus);
        PtyCoupler coupler(product, "123");
        coupler.SetResponder([&bus](std::span<const std::uint8_t> frame) { return bus.AnswerFrame(frame); });
        StartFromEmptyBusSide();
        SetConnectionOptionWord(ModelFlag::kSearch | ModelFlag::kStampOnly);
        setenv("KIV_SERIAL_BY_ID", coupler.LinkFolder().c_str(), 1);
        const std::string adapter = coupler.AdapterName();
        SetSessionFactory([adapter] {
            auto session = std::make_shared<Rs232Session>();
            session->Adapter().SetName(adapter);
            return session;
        });
        std::thread sendRequests(SendRequestThread);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        ConnectBus();
        bool finished = false;
        while (!(finished = ReadFinished()) && std::chrono::steady_clock::now() - start < kReadLimit) {
            DrainScreenMailboxes();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        const WireFigures wire = MeasureWire(coupler);
        const double waitsS = PrescribedWaitsS(wire, fastCoupler);
        DisconnectBus();
        SendRequestMailbox.Push({static_cast<std::int32_t>(SendRequestKind::StopSendRequestThread), 0, 0, 0, 0});
        sendRequests.join();
        SetSessionFactory({});
        SetConnectionOptionWord(0);
        DrainScreenMailboxes();
        state.ResumeTiming();

        if (!finished)
            state.SkipWithError("the search and read did not finish");
        state.counters["wall_s"] = wallS;
        state.counters["bytes_to_coupler"] = wire.toCouplerBytes;
        state.counters["bytes_from_coupler"] = wire.fromCouplerBytes;
        state.counters["wire_floor_s"] = wire.floorS;
        state.counters["prescribed_waits_s"] = waitsS;
        state.counters["floor_plus_waits_s"] = wire.floorS + waitsS;
        state.counters["ratio_to_floor"] = wallS / wire.floorS;
        state.counters["ratio_to_floor_plus_waits"] = wallS / (wire.floorS + waitsS);
    }
}

void SearchAndRead9600(benchmark::State& state)
{
    SearchAndRead(state, "TFZ", false);
}
void SearchAndRead115200(benchmark::State& state)
{
    SearchAndRead(state, "TFZ2", true);
}
BENCHMARK(SearchAndRead9600)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(SearchAndRead115200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
