// busreadbench.cpp — search and read of a bus of two segments over the pseudo-terminal coupler
// (9600 and 115200 baud, and a line slower than its rate) and over the loopback gateway (its bus
// at 9600 baud), and the way back online after the gateway was away, against the time the bytes
// take on the simulated line and the waits the program is meant to make, each counted once: a
// wait that runs while the line carries bytes costs nothing beyond them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/benchbusside.h"
#include "buscommunication/busconnection.h"
#include "buscommunication/ipsession.h"
#include "buscommunication/linktrouble.h"
#include "buscommunication/modelbusrequests.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/sendrequestthread.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/livetextmodel.h"
#include "protocol/commandcodes.h"
#include "protocol/commandframe.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegramframe.h"
#include "tests/sim/jxtgateway.h"
#include "tests/sim/ptycoupler.h"
#include "tests/sim/simulatedmodules.h"

namespace {

constexpr std::uint8_t kReadBenchOwnId = 1;
constexpr int kReadBenchOwnSegment = 9;
constexpr int kReadBenchFarSegment = 12;
constexpr std::uint8_t kCouplerHardware = 12;
constexpr int kBitsPerByte = 10;   // start, eight data bits, stop
constexpr int kGatewayBusBaud = 9600;
constexpr auto kReadLimit = std::chrono::seconds(600);

// The waits the program makes by design, whatever the bus answers.
constexpr double kSegmentWaitS = 0.050;       // beyond the answer time, per look at the answering segments
constexpr double kSearchStepWaitS = 0.200;    // beyond the answer time, per module-search step
constexpr double kListenBeforeSendS = 0.003;  // the plain coupler listens before each telegram
constexpr double kSwitchDrainS = 0.010;       // the fast coupler's switch telegram leaves first
constexpr double kMeasurementEveryS = 0.100;  // the gateway login's round-trip telegrams
constexpr double kSecureSendPauseS = IpSession::kSecureSendPauseMs / 1000.0;

constexpr std::uint8_t kAllModulesGroup = 3;
constexpr std::uint8_t kUnaddressed = 255;
constexpr std::uint8_t kSegmentBroadcastCommand = 0x70;

const bool readBenchFoldersMoved = MoveUserFoldersToTemporary("/tmp/kivbusreadbench.XXXXXX");

std::array<std::uint8_t, 14> FilledItem(std::uint8_t value)
{
    std::array<std::uint8_t, 14> data;
    data.fill(value);
    return data;
}

// Each segment: its coupler and `modules` modules with a name, a comment, a configuration word
// and two keys, every one with data of its own.
void BuildBus(SimulatedModules& bus, int modules)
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
        for (int n = 0; n < modules; ++n) {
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
    Settings().vrtkDelay = 0;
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

// One telegram as the simulated line carried it: the request, and how long the line was busy
// with its echo and its answers. The program's own bytes reach the simulated peer at once.
struct Exchange {
    Telegram request;
    int length = 0;
    std::size_t lineBytes = 0;
    double wireS = 0;
};

// What the peer's line carried, in the order the telegrams arrived. The responder wrapper is
// called for every telegram but the coupler's id query, which the peer answers itself.
class WireLog {
public:
    void Add(std::span<const std::uint8_t> request, std::size_t lineBytes, double wireS)
    {
        Exchange exchange;
        std::copy(request.begin(), request.end(), exchange.request.bytes.begin());
        exchange.length = static_cast<int>(request.size());
        exchange.lineBytes = lineBytes;
        exchange.wireS = wireS;
        std::lock_guard lock(mutex_);
        exchanges_.push_back(exchange);
    }
    std::vector<Exchange> Exchanges()
    {
        std::lock_guard lock(mutex_);
        return exchanges_;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        exchanges_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<Exchange> exchanges_;
};

double BytesOnLineS(std::size_t bytes, int baud)
{
    return static_cast<double>(bytes) * kBitsPerByte / std::max(baud, 1);
}

std::size_t AnswerBytes(const std::vector<Telegram>& answers)
{
    std::size_t bytes = 0;
    for (const Telegram& answer : answers)
        bytes += static_cast<std::size_t>(GetTelegramLength(answer));
    return bytes;
}

// The program's side of the pacing, per link.
struct Pacing {
    double pauseS = 0;        // after every telegram
    double listenS = 0;       // before every telegram: no byte may arrive meanwhile
    double answerTimeS = 0;   // the session's answer time, added to the scans' waits
};

// How a telegram takes part in the waits of the scans, the login and the pacing.
enum class Role { Plain, SegmentBroadcast, SearchStep, Measurement, LineSwitch, ModuleLogin };

Role RoleOf(const Exchange& e)
{
    const auto& t = e.request.bytes;
    const bool group = (t[1] & kHeaderGroupTarget) != 0;
    if (group && t[5] == kSegmentBroadcastCommand)
        return Role::SegmentBroadcast;
    if (group && t[4] == kAllModulesGroup && (t[5] == Command::kText || t[5] == Command::kParameter))
        return Role::SearchStep;
    if (!group && t[4] == kUnaddressed && t[5] == Command::kParameter && t[6] == ParameterCode::kIdentityWithoutId)
        return Role::SearchStep;
    if (e.length == 6 && t[5] == 0 && t[4] == kReadBenchOwnId && t[0] != kReadBenchOwnId)
        return Role::Measurement;
    if (t[4] == 0xFF && t[5] == Command::kInterface && t[6] == 0x01)
        return Role::LineSwitch;
    if (!group && ((e.length == 12 && t[5] == Command::kParameter) || (e.length == 20 && t[5] == Command::kPasswordLogin)))
        return Role::ModuleLogin;
    return Role::Plain;
}

// The shortest time the logged telegrams could have taken in their order: the line carries one
// exchange at a time; the program sends each telegram once the pause after its last send has
// passed and, on the plain coupler, once it has listened for a moment; a telegram sent while the
// line is busy waits for it, so the pause and the listening run beside the line, not after it
// (the listening hears only bytes that arrive: an echo still to come does not stop it). A
// module's login goes out together with the request that needs it: the pause follows the pair.
// The segment scan's looks, each search step's wait (from the step's last answer), the login's
// round-trip telegrams and the line switch hold back what follows them. Each wait counts only
// where the line is idle meanwhile.
double FloorPlusWaitsS(const std::vector<Exchange>& log, const Pacing& pacing)
{
    const double lookS = pacing.answerTimeS + kSegmentWaitS;
    const double stepS = pacing.answerTimeS + kSearchStepWaitS;
    double lineFree = 0;
    double lastSend = -pacing.pauseS;
    double gate = 0;          // nothing may start before
    double nextMeasurement = 0;
    int broadcasts = 0;       // in the segment scan running
    const Exchange* step = nullptr;
    const Exchange* login = nullptr;   // the module login just before, if any
    for (const Exchange& e : log) {
        const Role role = RoleOf(e);
        // The coupler's own identity request belongs to the identity step that precedes it.
        const auto& t = e.request.bytes;
        const bool sameStep =
            step && ((role == Role::SearchStep && std::equal(t.begin() + 3, t.begin() + 8, step->request.bytes.begin() + 3)) ||
                     (role == Role::Plain && t[5] == Command::kParameter && t[6] == ParameterCode::kIdentity &&
                      step->request.bytes[5] == Command::kParameter && step->request.bytes[6] == ParameterCode::kIdentity));
        const bool withLogin = login && std::equal(t.begin() + 3, t.begin() + 5, login->request.bytes.begin() + 3);
        login = role == Role::ModuleLogin ? &e : nullptr;
        const double spacing = (withLogin ? 0.0 : pacing.pauseS) + pacing.listenS;
        double send = std::max(lastSend + spacing, sameStep ? 0.0 : gate);
        if (role == Role::Measurement)
            send = std::max(send, nextMeasurement);
        lastSend = send;
        const double start = std::max(send, lineFree);
        lineFree = start + e.wireS;
        if (role == Role::SegmentBroadcast) {
            // The first broadcast is looked at twice before it is asked again; every one after once.
            gate = start + (broadcasts++ == 0 ? 2 : 1) * lookS;
            step = nullptr;
        } else if (role == Role::SearchStep && !sameStep) {
            // The modules' answers to a step give the segment its wait anew.
            gate = (e.lineBytes > static_cast<std::size_t>(e.length) ? lineFree : start) + stepS;
            step = &e;
        } else if (role == Role::Measurement) {
            nextMeasurement = start + kMeasurementEveryS;
        } else if (role == Role::LineSwitch) {
            gate = start + kSwitchDrainS;
        } else if (!sameStep) {
            gate = 0;
            broadcasts = 0;
            step = nullptr;
        }
    }
    return std::max(lineFree, gate);
}

// A responder that logs each exchange; over the gateway it also holds the answer for the time
// the gateway's bus needs to carry the telegram and its answers.
FrameResponder LoggingResponder(SimulatedModules& bus, WireLog& log, const PtyCoupler* coupler)
{
    return [&bus, &log, coupler](std::span<const std::uint8_t> request) {
        std::vector<Telegram> answers = bus.AnswerFrame(request);
        // The echo and the answers: what the simulated line carries back.
        const std::size_t back = request.size() + AnswerBytes(answers);
        const double lineS = BytesOnLineS(back, coupler ? coupler->LineBaud() : kGatewayBusBaud);
        if (!coupler)
            std::this_thread::sleep_for(std::chrono::duration<double>(lineS));
        log.Add(request, back, lineS);
        return answers;
    };
}

struct RunFigures {
    double wallS = 0;
    double answerTimeS = 0;
    bool finished = false;
};

// Takes the session's answer time into the figures, disconnects and ends the send-request thread.
void EndBusSide(std::thread& sendRequests, RunFigures& figures)
{
    if (const std::shared_ptr<SessionBase> session = CurrentSession())
        figures.answerTimeS = session->GetAnswerTimeout() / 1000.0;
    DisconnectBus();
    SendRequestMailbox.Push({SendRequestKind::StopSendRequestThread, 0, 0, 0, 0});
    sendRequests.join();
    SetSessionFactory({});
    SetConnectionOptionWord(0);
    DrainScreenMailboxes();
}

// Goes online with an empty project asking for search and read, and waits until the read ends.
RunFigures SearchAndReadOnce(SessionFactory factory)
{
    SetConnectionOptionWord(ModelFlag::kSearch | ModelFlag::kStampOnly);
    SetSessionFactory(std::move(factory));
    std::thread sendRequests(SendRequestThread);
    RunFigures figures;
    const auto start = std::chrono::steady_clock::now();
    ConnectBus();
    while (!(figures.finished = ReadFinished()) && std::chrono::steady_clock::now() - start < kReadLimit) {
        DrainScreenMailboxes();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    figures.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EndBusSide(sendRequests, figures);
    return figures;
}

void Report(benchmark::State& state, const RunFigures& run, const std::vector<Exchange>& log, Pacing pacing,
            double unloggedWireS)
{
    if (!run.finished)
        state.SkipWithError("the search and read did not finish");
    pacing.answerTimeS = run.answerTimeS;
    double wireS = unloggedWireS;
    for (const Exchange& e : log)
        wireS += e.wireS;
    const double floorPlusWaitsS = FloorPlusWaitsS(log, pacing) + unloggedWireS;
    const double telegrams = std::max<double>(static_cast<double>(log.size()), 1);
    state.counters["wall_s"] = run.wallS;
    state.counters["telegrams"] = static_cast<double>(log.size());
    state.counters["wire_floor_s"] = wireS;
    state.counters["floor_plus_waits_s"] = floorPlusWaitsS;
    state.counters["ratio_to_floor"] = run.wallS / wireS;
    state.counters["ratio_to_floor_plus_waits"] = run.wallS / floorPlusWaitsS;
    // Per telegram: the line, the prescribed waits beyond it, and what is neither.
    state.counters["wire_ms_per_telegram"] = 1000 * wireS / telegrams;
    state.counters["waits_ms_per_telegram"] = 1000 * (floorPlusWaitsS - wireS) / telegrams;
    state.counters["idle_ms_per_telegram"] = 1000 * (run.wallS - floorPlusWaitsS) / telegrams;
}

// `linePercent`: the share of its rate the coupler's line really runs at.
void OverCoupler(benchmark::State& state, const char* product, bool fastCoupler, int modules, int linePercent = 100)
{
    for (auto _ : state) {
        state.PauseTiming();
        SimulatedModules bus(kReadBenchOwnId);
        BuildBus(bus, modules);
        WireLog log;
        PtyCoupler coupler(product, "123");
        coupler.SetLineSpeedPercent(linePercent);
        coupler.SetResponder(LoggingResponder(bus, log, &coupler));
        StartFromEmptyBusSide();
        setenv("KIV_SERIAL_BY_ID", coupler.LinkFolder().c_str(), 1);
        const std::string adapter = coupler.AdapterName();
        state.ResumeTiming();
        const RunFigures run = SearchAndReadOnce(CouplerSessionFactory(adapter));
        state.PauseTiming();
        const std::vector<Exchange> exchanges = log.Exchanges();
        // The id query's echo and answer, which the coupler sends without the responder.
        std::size_t logged = 0;
        for (const Exchange& e : exchanges)
            logged += e.lineBytes;
        const double unloggedS = BytesOnLineS(coupler.BytesSent() - std::min(coupler.BytesSent(), logged), coupler.LineBaud());
        Pacing pacing;
        if (fastCoupler)
            pacing.pauseS = Settings().vhzDelay.load() / 1000.0;
        else
            pacing.listenS = kListenBeforeSendS;
        Report(state, run, exchanges, pacing, unloggedS);
        state.ResumeTiming();
    }
}

// The bus of `modules` a segment behind the loopback gateway, and an empty project.
struct GatewayRig {
    explicit GatewayRig(int modules)
    {
        BuildBus(bus, modules);
        gateway.SetResponder(LoggingResponder(bus, log, nullptr));
        StartFromEmptyBusSide();
    }
    void ReportOn(benchmark::State& state, const RunFigures& run)
    {
        Pacing pacing;
        pacing.pauseS = kSecureSendPauseS;
        Report(state, run, log.Exchanges(), pacing, 0.0);
    }

    SimulatedModules bus{kReadBenchOwnId};
    WireLog log;
    JxtGateway gateway{{}};
};

void OverGateway(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        GatewayRig rig(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        const RunFigures run = SearchAndReadOnce(GatewaySessionFactory(rig.gateway.Port()));
        state.PauseTiming();
        rig.ReportOn(state, run);
        state.ResumeTiming();
    }
}

// How long the program takes to be online again once a gateway that was away answers again:
// it fell silent and dropped the link, and the program has tried to reach it a few times. The
// floor is what the way back carries on the gateway's bus, at the pace the program is meant to
// keep: the login, the round trips and the segment scan as far as they run again.
void GatewayBackOnline(benchmark::State& state)
{
    constexpr int kAttemptsWhileAway = 2;
    for (auto _ : state) {
        state.PauseTiming();
        GatewayRig rig(static_cast<int>(state.range(0)));
        BenchUiTimer timer;
        SetConnectionOptionWord(ModelFlag::kSearch | ModelFlag::kStampOnly);
        SetSessionFactory(GatewaySessionFactory(rig.gateway.Port()));
        std::thread sendRequests(SendRequestThread);
        const auto tickUntil = [&](const auto& done) {
            const auto start = std::chrono::steady_clock::now();
            while (!done() && std::chrono::steady_clock::now() - start < kReadLimit) {
                timer.Tick();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return done();
        };
        ConnectBus();
        bool online = tickUntil(ReadFinished);
        rig.gateway.SetSilent(true);
        rig.gateway.DropClient();
        online = online && tickUntil([] { return ReconnectAttempts() >= kAttemptsWhileAway; });
        rig.log.Clear();
        state.ResumeTiming();
        const auto back = std::chrono::steady_clock::now();
        rig.gateway.SetSilent(false);
        online = online && tickUntil([] {
            const std::shared_ptr<SessionBase> session = CurrentSession();
            return session && session->GetState() == SessionState::kOnline && session->IsConnected();
        });
        RunFigures run;
        run.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - back).count();
        run.finished = online;
        state.PauseTiming();
        EndBusSide(sendRequests, run);
        rig.ReportOn(state, run);
        state.ResumeTiming();
    }
}

void SearchAndRead9600(benchmark::State& state)
{
    OverCoupler(state, "TFZ", false, static_cast<int>(state.range(0)));
}
void SearchAndRead115200(benchmark::State& state)
{
    OverCoupler(state, "TFZ2", true, static_cast<int>(state.range(0)));
}
void SearchAndReadGateway(benchmark::State& state)
{
    OverGateway(state);
}
// The plain coupler at 9600 baud whose line carries only two thirds of that; the argument is the
// modules on the whole bus, half of them on each segment.
void BM_SlowLineRead(benchmark::State& state)
{
    constexpr int kSlowLinePercent = 67;
    OverCoupler(state, "TFZ", false, static_cast<int>(state.range(0)) / 2, kSlowLinePercent);
}
void BM_GatewayBackOnline(benchmark::State& state)
{
    GatewayBackOnline(state);
}
// Modules per segment besides its coupler: a small bus, where the scans' waits weigh most, and
// a larger one, where the reads do.
BENCHMARK(SearchAndRead9600)->Arg(2)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(SearchAndRead115200)->Arg(2)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(SearchAndReadGateway)->Arg(2)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SlowLineRead)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_GatewayBackOnline)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
