// endtoendscantests.cpp — going online to a bus of two segments over each transport: the scans
// find every module, the read scan reads them, and the project file keeps what was read.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "buscommunication/busconnection.h"
#include "buscommunication/ipsession.h"
#include "buscommunication/linktrouble.h"
#include "buscommunication/rs232session.h"
#include "buscommunication/sendrequestthread.h"
#include "common/errormessage.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/segmentprefix.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "protocol/commandcodes.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegramframe.h"
#include "tests/sim/jxtgateway.h"
#include "tests/sim/ptycoupler.h"
#include "tests/sim/simulatedmodules.h"
#include "tests/sim/simulatedwrites.h"
#include "tests/support/buslinkfixture.h"
#include "tests/support/postederrors.h"
#include "tests/support/queuepump.h"
#include "tests/support/sessionsupport.h"
#include "tests/support/workingfolder.h"

namespace {

constexpr int kEndToEndOwnSegment = 9;
constexpr int kFarSegment = 12;
constexpr int kCouplerType = 12;
constexpr int kDiagnosisItem = 418;
constexpr std::size_t kDiagnosisTimeAt = 6;

enum class Link { Coupler, Gateway };

std::array<std::uint8_t, 14> Filled(std::uint8_t value)
{
    std::array<std::uint8_t, 14> data;
    data.fill(value);
    return data;
}

// segmentByte is how the program addresses the module's segment (0 for its own). Every
// component carries a serial number of its own; the program tells components apart by the
// first five bytes, so serialTail goes into the fifth.

// A segment coupler.
SimulatedModule Coupler(std::uint8_t segmentByte, int segment, std::uint8_t id, std::uint8_t serialTail)
{
    SimulatedModule coupler;
    coupler.segmentByte = segmentByte;
    coupler.id = id;
    coupler.couplesSegment = static_cast<std::uint8_t>(segment);
    coupler.hardwareType = kCouplerType;
    coupler.serial[4] = serialTail;
    coupler.SetText(Item::kNameFirst, 10, 2, ("Coupler " + std::to_string(segment)).c_str());
    // A coupler keeps only its two coupler items besides its texts.
    coupler.items[37] = Filled(static_cast<std::uint8_t>(0x30 + serialTail));
    coupler.items[38] = Filled(static_cast<std::uint8_t>(0x40 + serialTail));
    return coupler;
}

// A module with a name, a comment, a configuration word and two keys of one key table in use;
// every module's data differ, so an answer stored at another module or item shows.
SimulatedModule Module(std::uint8_t segmentByte, std::uint8_t id, std::uint8_t serialTail, const char* name,
                       const char* comment)
{
    SimulatedModule sim;
    sim.segmentByte = segmentByte;
    sim.id = id;
    sim.serial[4] = serialTail;
    sim.SetText(Item::kNameFirst, 10, 2, name);
    sim.SetText(Item::kCommentFirst, 12, 3, comment);
    std::array<std::uint8_t, 14> masks = Filled(0);
    masks[1] = 0x03;
    sim.items[Item::kKeyMaskFirst] = masks;
    sim.items[Item::kKeyMaskSecond] = masks;
    sim.items[Item::kConfigWord] = Filled(serialTail);
    for (int key = 0; key < 2; ++key)
        sim.items[Item::kKeyFirst + key] = Filled(static_cast<std::uint8_t>(id + key));
    return sim;
}

int SegmentOf(const SimulatedModule& sim)
{
    return sim.segmentByte == 0 ? kEndToEndOwnSegment : sim.segmentByte;
}

// The model holds each simulated module with its identity and, byte for byte, every item the
// module answered; `live` also asks that each module's read completed and each of those items
// counts as received in this session.
void ExpectModelHolds(AllModuleData& model, const std::vector<SimulatedModule>& sims, bool live)
{
    {
        // The session may still be writing its login flags: the ids are read under the model's lock.
        auto lock = model.Lock();
        std::array<std::uint8_t, 2> segments{};
        ASSERT_EQ(GetSegmentIds(model, 0, segments), 2);
        EXPECT_EQ((std::vector<int>{segments[0], segments[1]}), (std::vector<int>{kEndToEndOwnSegment, kFarSegment}));
        EXPECT_EQ(GetModuleIds(model, kEndToEndOwnSegment, 0, 0) + GetModuleIds(model, kFarSegment, 0, 0),
                  static_cast<int>(sims.size()));
    }
    for (const SimulatedModule& sim : sims) {
        const int segment = SegmentOf(sim);
        SCOPED_TRACE(::testing::Message() << "S" << segment << " M" << int{sim.id});
        ASSERT_TRUE(model.ModuleExists(segment, sim.id));
        const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, sim.id);
        ASSERT_TRUE(identity);
        EXPECT_EQ(identity->serial, sim.serial);
        EXPECT_EQ(identity->GetFirmwareDate(), sim.firmware);
        EXPECT_EQ(identity->hardwareType, sim.hardwareType);
        if (live) {
            // Read once to its end: no request went unanswered and no second component showed.
            EXPECT_EQ(GetModuleFlags(model, segment, sim.id, ModuleFlag::kReadComplete | ModuleFlag::kFailed |
                                                                 ModuleFlag::kReadBlockers),
                      ModuleFlag::kReadComplete);
        }

        // Every item the test gave the module was read, and it holds what the module holds.
        for (const auto& [item, data] : sim.items) {
            SCOPED_TRACE(item);
            const auto answered = sim.answered.find(item);
            if (answered == sim.answered.end()) {
                ADD_FAILURE() << "never read";
                continue;
            }
            std::array<std::uint8_t, 14> stored{};
            GetItemData(model, segment, sim.id, item, stored);
            EXPECT_TRUE(std::equal(stored.begin() + 2, stored.begin() + static_cast<std::ptrdiff_t>(answered->second.size()),
                                   data.begin() + 2));
        }
        for (const auto& [item, answer] : sim.answered) {
            if (item == Item::kIdentity)
                continue;
            SCOPED_TRACE(item);
            std::array<std::uint8_t, 14> stored{};
            GetItemData(model, segment, sim.id, item, stored);
            // A completed read writes its own time over the back of the diagnosis answer.
            const std::size_t compared = item == kDiagnosisItem ? kDiagnosisTimeAt : answer.size();
            EXPECT_EQ(std::vector<std::uint8_t>(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(compared)),
                      std::vector<std::uint8_t>(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(compared)));
            if (live) {
                EXPECT_NE(GetItemStatus(model, segment, sim.id, item, ItemStatus::kReceived), 0);
            }
        }
    }
}

class EndToEndScanTest : public BusLinkTest, public ::testing::WithParamInterface<Link> {
protected:
    void SetUp() override
    {
        Settings().testSegPresentRetry = 2;
        BusLinkTest::SetUp();
        LiveModel().ClearFlags(~ModelFlag::kEmpty);
        // As the connect dialog's "search and read" asks: the module search follows the
        // segment scan, and the read scan reads what it found.
        SetConnectionOptionWord(ModelFlag::kSearch | ModelFlag::kStampOnly);
        // Own segment: its coupler and two modules; the far segment: its coupler and one module.
        bus.Add(Coupler(0, kEndToEndOwnSegment, 40, 0x01));
        bus.Add(Module(0, 20, 0x02, "Hall", "Ground floor"));
        bus.Add(Module(0, 21, 0x03, "Kitchen", "North wall by the door"));
        bus.Add(Coupler(kFarSegment, kFarSegment, 41, 0x04));
        bus.Add(Module(kFarSegment, 30, 0x05, "Garage", "Gate"));
        sendRequests = std::thread(SendRequestThread);
    }
    void TearDown() override
    {
        BusLinkTest::TearDown();
        StopSendRequests();
        Settings().telegramRetry = savedRetry;
        SetConnectionOptionWord(0);
        SetReceivedTelegramHandler({});
        LiveModel().Clear();
        SetOwnSegmentId(0);
    }

    void StopSendRequests()
    {
        if (!sendRequests.joinable())
            return;
        SendRequestMailbox.Push({SendRequestKind::StopSendRequestThread, 0, 0, 0, 0});
        sendRequests.join();
    }

    static bool IsSegmentSearchRunning()
    {
        const std::shared_ptr<SessionBase> session = CurrentSession();
        return session && session->GetState() == SessionState::kSearchSegmentModules;
    }

    // The bus answers, but for a muted segment or module: its requests still echo on the bus.
    std::vector<Telegram> Answer(std::span<const std::uint8_t> frame)
    {
        constexpr std::size_t kSegmentByte = 3;
        constexpr std::size_t kModuleByte = 4;
        if (busSilent.load())
            return {};
        constexpr std::size_t kHeaderByte = 1;
        if (frame.size() > kModuleByte && frame[kSegmentByte] == mutedSegmentByte.load() &&
            !(frame[kHeaderByte] & kHeaderGroupTarget))
            ++askedWhileMuted;
        if (frame.size() > kModuleByte && frame[kSegmentByte] == quietSearchSegmentByte.load() &&
            (frame[kHeaderByte] & (kHeaderGroupTarget | kHeaderAnswerWanted)) && IsSegmentSearchRunning())
            return {};
        if (frame.size() > kModuleByte &&
            (frame[kSegmentByte] == mutedSegmentByte.load() ||
             (frame[kSegmentByte] == mutedModuleSegmentByte.load() && frame[kModuleByte] == mutedModule.load())))
            return {};
        return bus.AnswerFrame(frame);
    }

    // The peer of the link is made on the first use and kept for the later connects.
    void UseLink(Link link)
    {
        if (link == Link::Coupler) {
            if (!coupler) {
                coupler = std::make_unique<PtyCoupler>("TFZ", "123");
                coupler->SetResponder([this](std::span<const std::uint8_t> frame) { return Answer(frame); });
            }
            UseCoupler(coupler->LinkFolder(), coupler->AdapterName());
        } else {
            if (!gateway) {
                gateway = std::make_unique<JxtGateway>(JxtGateway::Options{});
                gateway->SetResponder([this](std::span<const std::uint8_t> frame) { return Answer(frame); });
            }
            UseGateway(gateway->Port());
        }
    }

    void Connect(Link link)
    {
        UseLink(link);
        if (link == Link::Coupler)
            ConnectOverCoupler(coupler->LinkFolder(), coupler->AdapterName());
        else
            ConnectOverGateway(gateway->Port());
    }

    // Plays the user-interface tick's part (it empties the mailboxes the bus threads fill and
    // arms the reconnection a lost link asks for) until the condition holds; at most `seconds`.
    // A gateway login measures its round trips on the link's clock, so the clock moves on
    // while a session logs in.
    template <typename Condition>
    bool WaitFor(Condition condition, int seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            for (const AwakeEvent& event : DrainAll(AwakeMailbox)) {
                if (event.code == AwakeCode::kReadOrSend)
                    readOrSendAsked.emplace_back(event.argument[0], event.argument[1]);
                HandleSessionAwakeEvent(event);
            }
            DrainAll(BusMoniMailbox);
            for (std::string& text : TakeErrorTexts())
                errors.push_back(std::move(text));
            if (condition())
                return true;
            if (const auto session = CurrentSession(); session && session->GetState() == SessionState::kConnect)
                clock.Advance(IpSession::kMeasurementEveryMs + 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Until the read scan has finished and the session is back online.
    bool WaitForReadFinished(int seconds)
    {
        return WaitFor([] { return LiveModel().GetFlags(ModelFlag::kReadFinished) && IsSessionOnline(); }, seconds);
    }

    // The program asked for its reconnection: the link's loss was reported and nothing else
    // will bring it back.
    bool WaitForReconnectArmed(int seconds)
    {
        return WaitFor([this] { return !timer.Armed().empty() && IsSessionStopped(); }, seconds);
    }

    // The link goes: the coupler falls silent long enough, or the gateway drops the connection.
    void LoseLink(Link link)
    {
        if (link == Link::Coupler) {
            coupler->SetSilent(true);
            MoveClockPastSilence(Rs232Session::kSilenceLimitMs);
        } else {
            gateway->DropClient();
        }
    }

    // Moves the link's clock past the silence limit of a peer that fell silent, until the
    // program asks for its reconnection. Bytes the peer sent before it fell silent may reach the
    // session only after the clock moved; the silence then runs from them, so the clock moves
    // past the limit once more.
    void MoveClockPastSilence(int limitMs)
    {
        for (int move = 0; move < 3; ++move) {
            clock.Advance(limitMs + 1);
            if (WaitForReconnectArmed(5))
                return;
        }
    }

    // Modules of the segment the model holds, and those of them that answered in this connection.
    static int ModuleCount(int segment, std::uint32_t flags) { return GetModuleIdsLocked(LiveModel(), segment, flags, 0); }

    SimulatedModules bus{kLinkOwnId};
    const int savedRetry = Settings().telegramRetry.load();
    // Segment byte and module id that answer nothing; -1 none.
    std::atomic<int> mutedSegmentByte{-1};
    // Segment byte whose modules, while its segment is searched, answer only the requests to
    // single modules that ask for no answer; -1 none.
    std::atomic<int> quietSearchSegmentByte{-1};
    std::atomic<int> mutedModuleSegmentByte{-1};
    std::atomic<int> mutedModule{-1};
    // Frames the program sent to single modules of the muted segment.
    std::atomic<int> askedWhileMuted{0};
    // Nothing on the bus answers, though the link carries the program's telegrams.
    std::atomic<bool> busSilent{false};
    std::unique_ptr<PtyCoupler> coupler;
    std::unique_ptr<JxtGateway> gateway;
    std::thread sendRequests;
    std::vector<std::string> errors;
    // (segment byte, module) of every "read or send" question the bus side asked.
    std::vector<std::pair<int, int>> readOrSendAsked;
    ScopedWorkingFolder folder{"endtoend"};
};

std::string LinkName(const ::testing::TestParamInfo<Link>& info)
{
    return info.param == Link::Coupler ? "PtyCoupler" : "Gateway";
}

}  // namespace

TEST_P(EndToEndScanTest, SearchAndReadOfTwoSegmentsIsHeldByTheModelAndByItsProjectFile)
{
    Connect(GetParam());
    ASSERT_TRUE(WaitForReadFinished(50)) << ::testing::PrintToString(errors);
    AllModuleData& model = LiveModel();
    EXPECT_EQ(model.OwnSegment(), kEndToEndOwnSegment);
    EXPECT_EQ(GetSegmentCouplerId(model, kEndToEndOwnSegment), 40);
    EXPECT_EQ(GetSegmentCouplerId(model, kFarSegment), 41);
    const std::vector<SimulatedModule> sims = bus.Modules();
    {
        SCOPED_TRACE("live model");
        ExpectModelHolds(model, sims, true);
    }

    DisconnectBus();
    StopSendRequests();
    const std::string path = (folder.Folder() / "Bus.kve").string();
    ASSERT_TRUE(model.SaveProjectFile(path, "u"));
    AllModuleData loaded;
    std::string why;
    ASSERT_TRUE(loaded.LoadProjectFile(path, &why)) << why;
    SCOPED_TRACE("loaded project");
    ExpectModelHolds(loaded, sims, false);
}

// The long runs stand in suites of their own, so the suites run side by side.
class EndToEndLinkLossTest : public EndToEndScanTest {};
class EndToEndAnswerLengthTest : public EndToEndScanTest {};

// A project made in this run holds its modules' identities as received in this run only; a
// disconnect turns them into what the project knew, and the next scan asks for them again.
TEST_P(EndToEndLinkLossTest, ANewProjectComesOnlineAgainAfterADisconnectAndAfterALostLink)
{
    Connect(GetParam());
    ASSERT_TRUE(WaitForReadFinished(50)) << ::testing::PrintToString(errors);

    // As the user's disconnect and a plain connect leave the project.
    DisconnectBus();
    ResetBusState(LiveModel(), true);
    SetConnectionOptionWord(0);
    Connect(GetParam());
    ASSERT_TRUE(WaitFor(IsSessionOnline, 20)) << "state " << CurrentSession()->GetState();

    LoseLink(GetParam());
    ASSERT_TRUE(WaitForReconnectArmed(20));
    if (coupler)
        coupler->SetSilent(false);
    ASSERT_TRUE(timer.FirePending());
    ASSERT_TRUE(WaitFor(IsSessionOnline, 20)) << "state " << CurrentSession()->GetState();
}

// A link that falls silent is reported once, as its own loss, before the reconnection begins.
TEST_P(EndToEndScanTest, ALinkThatFallsSilentIsReportedOnceAsItsLoss)
{
    Connect(GetParam());
    ASSERT_TRUE(WaitForReadFinished(50)) << ::testing::PrintToString(errors);
    errors.clear();
    std::string lost;
    if (coupler) {
        coupler->SetSilent(true);
        MoveClockPastSilence(Rs232Session::kSilenceLimitMs);
        lost = "T86. T155 (Code: 0)";
    } else {
        gateway->SetSilent(true);
        MoveClockPastSilence(IpSession::kSilenceLimitMs);
        lost = "T85. T2784 (Code: 0)";
    }
    ASSERT_TRUE(WaitForReconnectArmed(20));
    EXPECT_EQ(std::ranges::count_if(errors, [&lost](const std::string& text) { return text.find(lost) != std::string::npos; }), 1)
        << ::testing::PrintToString(errors);
}

// The program connects again by itself after a lost link. The project keeps what was read and
// the component the search found; the new connection asks every module seen before the loss
// for its change stamp, so the tree counts those that answer as present again, and a module
// that left the bus meanwhile stays in the project, unseen.
TEST_P(EndToEndLinkLossTest, AfterALostLinkTheProjectKeepsWhatWasReadAndCountsTheModulesThatAnswerAgain)
{
    Settings().telegramRetry = 1;
    Connect(GetParam());
    ASSERT_TRUE(WaitForReadFinished(50)) << ::testing::PrintToString(errors);
    AllModuleData& model = LiveModel();
    SimulatedModule unprogrammed = Module(kFarSegment, kPlaceholderId, 0x07, "", "");
    ASSERT_TRUE(AddUnprogComponent(model, kFarSegment, kPlaceholderId, 0xFF, unprogrammed.IdentityData()));
    ASSERT_EQ(ModuleCount(kEndToEndOwnSegment, ModuleFlag::kPresent), 3);
    ASSERT_EQ(ModuleCount(kFarSegment, ModuleFlag::kPresent), 2);

    constexpr int kLeaving = 30;
    mutedModuleSegmentByte = kFarSegment;
    mutedModule = kLeaving;
    LoseLink(GetParam());
    ASSERT_TRUE(WaitForReconnectArmed(20));
    if (coupler)
        coupler->SetSilent(false);
    ASSERT_TRUE(timer.FirePending());
    // Online again once every module seen before has been asked.
    ASSERT_TRUE(WaitFor(IsSessionOnline, 40)) << "state " << CurrentSession()->GetState();

    EXPECT_EQ(ModuleCount(kEndToEndOwnSegment, ModuleFlag::kPresent), 3);
    EXPECT_EQ(ModuleCount(kEndToEndOwnSegment, 0), 3);
    EXPECT_EQ(ModuleCount(kFarSegment, ModuleFlag::kPresent), 1);
    EXPECT_EQ(ModuleCount(kFarSegment, 0), 2) << "the module that left is kept";
    EXPECT_EQ(GetModuleFlags(model, kFarSegment, kLeaving, ModuleFlag::kPresent), 0u);
    EXPECT_EQ(CountUnprogComponents(model, kFarSegment), 1);
    SCOPED_TRACE("kept model");
    ExpectModelHolds(model, bus.Modules(), false);
}

// The link comes back before the bus behind it answers (the coupler, or the bus behind the
// gateway, still silent): such an attempt is no connection. It never shows Online, leaves the
// project's own segment, segments and modules as they were, and the next attempt comes after a
// longer pause; once the bus answers, the modules read before the loss count as read again.
TEST_P(EndToEndLinkLossTest, AReconnectionIntoASilentBusStaysOfflineAndLeavesTheProjectAsItWas)
{
    Connect(GetParam());
    ASSERT_TRUE(WaitForReadFinished(50)) << ::testing::PrintToString(errors);
    AllModuleData& model = LiveModel();
    // Modules that answered in this connection and are in step with what the project read.
    const auto readModules = [&] {
        int n = 0;
        for (const SimulatedModule& sim : bus.Modules()) {
            constexpr std::uint32_t kReadAndAnswered = ModuleFlag::kPresent | ModuleFlag::kInStep;
            n += GetModuleFlags(model, SegmentOf(sim), sim.id, kReadAndAnswered) == kReadAndAnswered ? 1 : 0;
        }
        return n;
    };
    ASSERT_EQ(readModules(), 5);

    busSilent = true;
    LoseLink(GetParam());
    ASSERT_TRUE(WaitForReconnectArmed(20));
    bool sawOnline = false;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(::testing::Message() << "attempt " << attempt << " into the silent bus");
        const std::size_t armings = timer.Armed().size();
        ASSERT_TRUE(timer.FirePending());
        ASSERT_TRUE(WaitFor(
            [&] {
                sawOnline = sawOnline || IsSessionOnline();
                return timer.Armed().size() > armings && IsSessionStopped();
            },
            30));
        EXPECT_FALSE(sawOnline);
        EXPECT_EQ(model.OwnSegment(), kEndToEndOwnSegment);
        std::array<std::uint8_t, 3> segments{};
        EXPECT_EQ(GetSegmentIdsLocked(model, 0, segments), 2);
        EXPECT_EQ(ModuleCount(kEndToEndOwnSegment, 0), 3);
        EXPECT_EQ(ModuleCount(kFarSegment, 0), 2);
    }
    EXPECT_GT(timer.Armed().back().seconds, 0.5) << "a failed attempt waits longer than the first pause";

    busSilent = false;
    if (coupler)
        coupler->SetSilent(false);
    ASSERT_TRUE(timer.FirePending());
    ASSERT_TRUE(WaitFor(IsSessionOnline, 40)) << "state " << CurrentSession()->GetState();
    EXPECT_EQ(model.OwnSegment(), kEndToEndOwnSegment);
    EXPECT_EQ(readModules(), 5) << "the modules read before the loss still count as read";
}

// The long runs of a far segment that falls silent stand in a suite of their own.
class EndToEndSilentSegmentTest : public EndToEndScanTest {
protected:
    void SetUp() override
    {
        EndToEndScanTest::SetUp();
        bus.Add(Module(kFarSegment, 31, 0x06, "Shed", "Garden"));
    }

    // The far segment falls silent once `falls` holds; it must be given up with one message
    // that names it, after no more requests than the repeats of the one request each of its
    // modules has on the wire, and the read of the rest of the bus ends as usual.
    template <typename Condition>
    void ExpectGivenUpOnceWhenItFallsSilent(Condition falls)
    {
        Connect(GetParam());
        ASSERT_TRUE(WaitFor(falls, 30)) << ::testing::PrintToString(errors);
        mutedSegmentByte = kFarSegment;
        ASSERT_TRUE(WaitForReadFinished(60)) << ::testing::PrintToString(errors);

        std::string segmentName = FormatSegmentPrefix(kFarSegment, true, 2, false);
        segmentName.pop_back();   // the prefix ends in a space
        constexpr int kSilentSegment = 219;
        EXPECT_EQ(Showing(kSilentSegment, segmentName), 1) << ::testing::PrintToString(errors);
        constexpr int kUnanswered = 215;
        for (const int module : kFarModules)
            EXPECT_EQ(Showing(kUnanswered, fmt::format("S{} M{}", kFarSegment, module)), 0)
                << ::testing::PrintToString(errors);
        const int sendsEach = Settings().telegramRetry.load() + 1;
        EXPECT_LE(askedWhileMuted.load(), sendsEach * static_cast<int>(std::size(kFarModules)));

        AllModuleData& model = LiveModel();
        for (const int module : {20, 21, 40}) {
            SCOPED_TRACE(module);
            EXPECT_EQ(GetModuleFlags(model, kEndToEndOwnSegment, module, ModuleFlag::kReadComplete | ModuleFlag::kFailed),
                      ModuleFlag::kReadComplete);
        }
        EXPECT_EQ(ModuleCount(kFarSegment, ModuleFlag::kPresent), 0);
        EXPECT_TRUE(model.ModuleExists(kFarSegment, kFarCoupler)) << "its coupler stays in the project";
    }

    std::int64_t Showing(int code, const std::string& place)
    {
        for (std::string& text : TakeErrorTexts())
            errors.push_back(std::move(text));
        const std::string detail = ErrorMessage(kError, kSessionCategory, code, place, 0).Detail();
        return std::ranges::count_if(errors, [&](const std::string& text) { return text.find(detail) != std::string::npos; });
    }

    static constexpr int kFarCoupler = 41;
    static constexpr int kFarModules[] = {30, 31, kFarCoupler};
};

INSTANTIATE_TEST_SUITE_P(Links, EndToEndSilentSegmentTest, ::testing::Values(Link::Coupler, Link::Gateway), LinkName);

TEST_P(EndToEndSilentSegmentTest, AFarSegmentThatFallsSilentDuringTheReadIsGivenUpWithOneMessage)
{
    ExpectGivenUpOnceWhenItFallsSilent(IsModuleReadRunning);
    EXPECT_EQ(ModuleCount(kFarSegment, 0), 3) << "its modules stay in the project";
}

TEST_P(EndToEndSilentSegmentTest, AFarSegmentThatFallsSilentDuringTheModuleSearchIsGivenUpWithOneMessage)
{
    // The search has found the far segment's modules and asks for their texts. Those that
    // hold too little to be kept are asked anew later, as after any search.
    ExpectGivenUpOnceWhenItFallsSilent([this] {
        return ModuleCount(kFarSegment, ModuleFlag::kPresent) == 3 &&
               CurrentSession()->GetState() == SessionState::kModuleBroadcast;
    });
}

// A segment given up answers again: the segment read the user starts from its menu reads
// every module of it to its end, also when its modules are known to be back only from the
// answers to the single identity requests that end the search.
TEST_P(EndToEndSilentSegmentTest, ASegmentGivenUpIsReadCompletelyOnceItAnswersAgain)
{
    ExpectGivenUpOnceWhenItFallsSilent(IsModuleReadRunning);
    mutedSegmentByte = -1;
    quietSearchSegmentByte = kFarSegment;
    AllModuleData& model = LiveModel();
    // As the segment menu's "read segment" starts it.
    const std::shared_ptr<SessionBase> session = CurrentSession();
    ASSERT_NE(session, nullptr);
    session->searchSegment = kFarSegment;
    SetSegmentFlags(model, kFarSegment, SegmentFlag::kReadPending);
    session->SetState(SessionState::kSearchSegmentModules);

    const auto farRead = [&] {
        return IsSessionOnline() && std::ranges::all_of(kFarModules, [&](int module) {
                   return GetModuleFlags(model, kFarSegment, module, ModuleFlag::kReadComplete | ModuleFlag::kPresent) ==
                          (ModuleFlag::kReadComplete | ModuleFlag::kPresent);
               });
    };
    ASSERT_TRUE(WaitFor(farRead, 60)) << ::testing::PrintToString(errors);
    for (const int module : kFarModules)
        EXPECT_EQ(GetModuleFlags(model, kFarSegment, module, ModuleFlag::kFailed), 0u) << module;
    EXPECT_NE(GetSegmentFlags(model, kFarSegment, SegmentFlag::kReadComplete), 0u);
}

// A faulty module answers its texts 12 bytes long instead of 20, its key tables 8 long and
// its configuration word padded to 20. None of those answers is taken: the module's read ends
// as failed, with one message that names it and the items not read, and no item it never sent
// counts as received; the rest of the bus is read as usual.
TEST_P(EndToEndAnswerLengthTest, AnswersOfTheWrongLengthLeaveTheModulePartlyReadWithOneMessage)
{
    Settings().telegramRetry = 1;
    constexpr std::uint8_t kFaulty = 22;
    SimulatedModule faulty = Module(0, kFaulty, 0x06, "Cut", "Short answers");
    const std::vector<int> cut = {Item::kConfigWord, Item::kKeyMaskFirst, Item::kKeyMaskSecond, Item::kKeyFirst,
                                  Item::kKeyFirst + 1, 220, 221, 222, 223, 224};
    for (const int item : cut)
        faulty.answerLength[item] = item == Item::kConfigWord ? 20 : item >= Item::kNameFirst ? 12 : 8;
    bus.Add(faulty);
    Connect(GetParam());
    ASSERT_TRUE(WaitForReadFinished(90)) << ::testing::PrintToString(errors);
    for (std::string& text : TakeErrorTexts())
        errors.push_back(std::move(text));

    AllModuleData& model = LiveModel();
    EXPECT_NE(GetModuleFlags(model, kEndToEndOwnSegment, kFaulty, ModuleFlag::kFailed), 0u) << "not read completely";
    for (const int item : cut) {
        SCOPED_TRACE(item);
        EXPECT_EQ(GetItemStatus(model, kEndToEndOwnSegment, kFaulty, item, ItemStatus::kReceived), 0);
    }
    EXPECT_TRUE(GetModuleIdentity(model, kEndToEndOwnSegment, kFaulty)) << "the module itself was found";
    const std::string where = fmt::format("M{}", kFaulty);
    const auto reports = std::ranges::count_if(errors, [&](const std::string& e) {
        return e.find("T2725") != std::string::npos && e.find(where) != std::string::npos;
    });
    EXPECT_EQ(reports, 1) << ::testing::PrintToString(errors);
    const auto named = std::ranges::find_if(errors, [](const std::string& e) { return e.find("T2725") != std::string::npos; });
    ASSERT_NE(named, errors.end());
    EXPECT_NE(named->find("220"), std::string::npos) << *named;
    for (const int module : {20, 21, 40}) {
        SCOPED_TRACE(module);
        EXPECT_EQ(GetModuleFlags(model, kEndToEndOwnSegment, module, ModuleFlag::kReadComplete | ModuleFlag::kFailed),
                  ModuleFlag::kReadComplete);
    }
}

// A disconnect wins over a connect at any moment of it: the session never goes on to search
// and read the bus, which would keep the disconnect waiting for the whole read.
TEST_P(EndToEndScanTest, ADisconnectDuringTheConnectEndsItBeforeTheSearchAndRead)
{
    UseLink(GetParam());
    for (const int delayMs : {0, 1, 2, 5, 10, 20, 40}) {
        SCOPED_TRACE(delayMs);
        ConnectBus();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        DisconnectBus();
        EXPECT_EQ(CurrentSession(), nullptr);
        EXPECT_FALSE(LiveModel().GetFlags(ModelFlag::kReadFinished));
        EXPECT_TRUE(TakeErrorTexts().empty()) << "a disconnect is no failure";
    }
}

namespace {

// Items of the records the module views store, edited as a store leaves them: new data bytes,
// the item edited and to write. Each module gets bytes of its own.
struct ReadBackEdit {
    int item;
    int firstByte;   // the bytes from here to 13 travel; the configuration word's from byte 1 to 3
    int lastByte;
};
constexpr ReadBackEdit kReadBackEdits[] = {
    {Item::kConfigWord, 1, 3}, {31, 2, 13},  {23, 2, 13},  {32, 2, 13},  {36, 2, 13},
    {39, 2, 13},               {Item::kTransponderFirst, 2, 13}, {49, 2, 13}, {Item::kReceivers, 2, 13},
    {Item::kKeyFirst, 2, 13},  {Item::kKeyFirst + 1, 2, 13}, {Item::kSettingsRecord, 0, 13},
    {Item::kNameFirst, 2, 13}, {Item::kCommentFirst, 2, 13},
};

std::array<std::uint8_t, 14> ReadBackData(const ReadBackEdit& edit, std::uint8_t id)
{
    std::array<std::uint8_t, 14> data{};
    for (int i = 0; i < 14; ++i)
        data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(id + 7 * edit.item + i);
    if (edit.item == Item::kTransponderFirst)
        data[3] = data[9] = 0;   // each half's second byte is always written as 0
    if (edit.item == Item::kSettingsRecord) {
        // Two groups, ascending, then free places: the record's own count and free places.
        data = {2, 10, 20, static_cast<std::uint8_t>(30 + id % 16), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    }
    return data;
}

void EditForReadBack(AllModuleData& model, int segment, std::uint8_t id)
{
    auto lock = model.Lock();
    ModuleData* m = model.GetModuleUnlocked(segment, id);
    ASSERT_NE(m, nullptr);
    for (const ReadBackEdit& edit : kReadBackEdits) {
        const auto data = ReadBackData(edit, id);
        auto& held = m->items[static_cast<std::size_t>(edit.item)].data;
        std::copy(data.begin() + edit.firstByte, data.begin() + edit.lastByte + 1, held.begin() + edit.firstByte);
        m->MarkItemEdited(edit.item);
    }
    model.GetSegmentUnlocked(segment)->flags |= SegmentFlag::kEdited | SegmentFlag::kProgrammingPending;
}

bool ProgrammingDone(AllModuleData& model, int segment, std::uint8_t id)
{
    return GetModuleFlags(model, segment, id, ModuleFlag::kWriting | ModuleFlag::kHasItemsToWrite) == 0 &&
           GetModuleFlags(model, segment, id, ModuleFlag::kWriteComplete) != 0;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Links, EndToEndScanTest, ::testing::Values(Link::Coupler, Link::Gateway), LinkName);
INSTANTIATE_TEST_SUITE_P(Links, EndToEndLinkLossTest, ::testing::Values(Link::Coupler, Link::Gateway), LinkName);
INSTANTIATE_TEST_SUITE_P(Links, EndToEndAnswerLengthTest, ::testing::Values(Link::Coupler, Link::Gateway), LinkName);

namespace {

using EndToEndGatewayTest = EndToEndScanTest;

std::int64_t PingCount(JxtGateway& gateway)
{
    const std::vector<std::string> lines = gateway.Lines();
    return std::ranges::count_if(lines, [](const std::string& line) { return line.starts_with("^ping"); });
}

}  // namespace

// Only received bytes keep a gateway link alive: the pings the program sends meanwhile do not.
TEST_F(EndToEndGatewayTest, AGatewaySilentDuringTheReadIsLostAfter15SecondsAndReconnected)
{
    Connect(Link::Gateway);
    ASSERT_TRUE(WaitFor(IsModuleReadRunning, 30)) << ::testing::PrintToString(errors);
    gateway->SetSilent(true);
    const std::int64_t pings = PingCount(*gateway);

    // The link's clock stands still otherwise: the last byte came now.
    clock.Advance(IpSession::kPingEveryMs + 1);
    ASSERT_TRUE(WaitFor([&] { return PingCount(*gateway) > pings; }, 10));
    EXPECT_TRUE(IsConnected());
    clock.Advance(IpSession::kSilenceLimitMs - IpSession::kPingEveryMs);
    if (!WaitForReconnectArmed(5)) {
        // An answer already on its way when the gateway fell silent was the last byte: the
        // silence runs from it once more, pings or not.
        clock.Advance(IpSession::kSilenceLimitMs + 1);
    }
    ASSERT_TRUE(WaitForReconnectArmed(10)) << "state " << CurrentSession()->GetState();
    EXPECT_FALSE(IsConnected());

    gateway->SetSilent(false);
    ASSERT_TRUE(timer.FirePending());
    ASSERT_TRUE(WaitFor(IsSessionOnline, 20)) << "state " << CurrentSession()->GetState();
}

// A gateway that falls silent but still takes connections: an attempt made meanwhile gets its
// banner and no more. While the gateway stays silent an attempt is given up within its login
// limit, not after the silence limit of a working link, and the next starts at once, for that
// one took the longest pause already. The attempt running when the gateway answers again does
// not wait out its limit: a new connection of its own finds the gateway answering, and the
// round trips measured before the loss are not measured again.
TEST_F(EndToEndGatewayTest, TheAttemptRunningWhenASilentGatewayAnswersAgainComesOnlineItself)
{
    Connect(Link::Gateway);
    ASSERT_TRUE(WaitForReadFinished(50)) << ::testing::PrintToString(errors);
    gateway->SetSilent(true);
    gateway->DropClient();
    ASSERT_TRUE(WaitForReconnectArmed(20));
    EXPECT_EQ(timer.Armed().back().seconds, 0.5) << "the first attempt comes soon after the loss";

    std::size_t armings = timer.Armed().size();
    ASSERT_TRUE(timer.FirePending());
    const std::int64_t firstStarted = clock.Now();
    ASSERT_TRUE(WaitFor([&] { return timer.Armed().size() > armings && IsSessionStopped(); }, 20));
    EXPECT_LT(clock.Now() - firstStarted, IpSession::kSilenceLimitMs);
    EXPECT_EQ(timer.Armed().back().seconds, 0.0);

    const auto userNames = [&] {
        const std::vector<std::string> lines = gateway->Lines();
        return std::ranges::count(lines, std::string("@secure"));
    };
    const auto measurements = [&] {
        return std::ranges::count_if(gateway->Telegrams(), [](const Telegram& t) {
            return GetTelegramLength(t) == kMinTelegramLength && t.bytes[5] == 0 && t.bytes[4] == kLinkOwnId &&
                   t.bytes[0] != kLinkOwnId;
        });
    };
    const std::int64_t namesBefore = userNames();
    const std::int64_t measuredBefore = measurements();
    armings = timer.Armed().size();
    ASSERT_TRUE(timer.FirePending());
    // The link's clock stands still until the gateway answers again: the attempt is still young.
    ASSERT_TRUE(Eventually([&] { return userNames() > namesBefore; }));
    gateway->SetSilent(false);
    ASSERT_TRUE(WaitFor(IsSessionOnline, 20)) << "state " << CurrentSession()->GetState();
    EXPECT_EQ(timer.Armed().size(), armings) << "no further attempt was needed";
    EXPECT_EQ(measurements(), measuredBefore);
}

// While the gateway stays away, the attempts to reach it again fail for the same reason each
// time: the user reads the loss, the reason the attempts fail for once, and once that the link
// is back, not one message an attempt.
TEST_F(EndToEndGatewayTest, AttemptsThatFailForTheSameReasonAreToldOnceAndTheReturnOnce)
{
    Connect(Link::Gateway);
    ASSERT_TRUE(WaitForReadFinished(50)) << ::testing::PrintToString(errors);
    errors.clear();
    gateway->SetSilent(true);
    gateway->DropClient();
    ASSERT_TRUE(WaitForReconnectArmed(20));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::size_t armings = timer.Armed().size();
        ASSERT_TRUE(timer.FirePending());
        ASSERT_TRUE(WaitFor([&] { return timer.Armed().size() > armings && IsSessionStopped(); }, 20)) << attempt;
        EXPECT_EQ(ReconnectAttempts(), attempt + 1) << "the status bar counts the attempts";
    }
    gateway->SetSilent(false);
    ASSERT_TRUE(timer.FirePending());
    ASSERT_TRUE(WaitFor(IsSessionOnline, 20)) << "state " << CurrentSession()->GetState();
    ASSERT_TRUE(WaitFor([&] { return !errors.empty() && errors.back().find("T2729") != std::string::npos; }, 5))
        << ::testing::PrintToString(errors);

    const auto showing = [&](const char* text) {
        return std::ranges::count_if(errors, [&](const std::string& e) { return e.find(text) != std::string::npos; });
    };
    constexpr const char* kLoginSilent = "T167";
    EXPECT_EQ(showing(kLoginSilent), 1) << ::testing::PrintToString(errors);
    EXPECT_EQ(showing("T2729"), 1) << ::testing::PrintToString(errors);
    EXPECT_LE(errors.size(), 3u) << "the loss, the attempts' reason, the return " << ::testing::PrintToString(errors);
    EXPECT_EQ(ReconnectAttempts(), 0);
}

// The gateway goes away after the module took some of its writes: the module stays marked to
// program, and once the program is back online the programming is finished.
TEST_F(EndToEndGatewayTest, ALinkLostWhileProgrammingLeavesTheModuleToProgramAndTheNextConnectFinishesIt)
{
    Connect(Link::Gateway);
    ASSERT_TRUE(WaitForReadFinished(50)) << ::testing::PrintToString(errors);
    AllModuleData& model = LiveModel();
    // The third write to module 20 is the last the gateway hears before it drops the link.
    auto writes = std::make_shared<std::atomic<int>>(0);
    gateway->SetResponder([this, writes](std::span<const std::uint8_t> frame) {
        Telegram t;
        std::copy_n(frame.begin(), std::min(frame.size(), t.bytes.size()), t.bytes.begin());
        if (t.bytes[4] == 20 && IsProgrammingWrite(t) && ++*writes == 3) {
            gateway->DropClient();
            return std::vector<Telegram>{};
        }
        return bus.AnswerFrame(frame);
    });
    EditForReadBack(model, kEndToEndOwnSegment, 20);
    SendRequestMailbox.Push({SendRequestKind::SyncAndSend, 0, 20, 0, 0});
    ASSERT_TRUE(WaitForReconnectArmed(30)) << "state " << CurrentSession()->GetState();
    EXPECT_FALSE(ProgrammingDone(model, kEndToEndOwnSegment, 20));
    EXPECT_NE(GetModuleFlags(model, kEndToEndOwnSegment, 20, ModuleFlag::kHasItemsToWrite), 0u)
        << "the module is still to program";
    EXPECT_NE(GetSegmentFlags(model, kEndToEndOwnSegment, SegmentFlag::kProgrammingPending), 0u);

    ASSERT_TRUE(timer.FirePending());
    ASSERT_TRUE(WaitFor([&] { return ProgrammingDone(model, kEndToEndOwnSegment, 20); }, 60))
        << ::testing::PrintToString(errors);
    for (const SimulatedModule& sim : bus.Modules()) {
        if (sim.id != 20 || sim.segmentByte != 0)
            continue;
        for (const ReadBackEdit& edit : kReadBackEdits) {
            SCOPED_TRACE(edit.item);
            ASSERT_TRUE(sim.items.contains(edit.item));
            const auto data = ReadBackData(edit, 20);
            EXPECT_TRUE(std::equal(data.begin() + edit.firstByte, data.begin() + edit.lastByte + 1,
                                   sim.items.at(edit.item).begin() + edit.firstByte));
        }
    }
}

namespace {

using EndToEndCouplerTest = EndToEndScanTest;
// Long enough to stand in a suite of its own.
using EndToEndSlowLineTest = EndToEndScanTest;

// Each edited item of the module that `compared` takes holds the edit's bytes.
void ExpectEditsHeld(const std::function<std::array<std::uint8_t, 14>(int item)>& held, std::uint8_t id,
                     const std::function<bool(int item)>& compared)
{
    for (const ReadBackEdit& edit : kReadBackEdits) {
        if (!compared(edit.item))
            continue;
        SCOPED_TRACE(edit.item);
        const auto data = ReadBackData(edit, id);
        const auto item = held(edit.item);
        EXPECT_TRUE(std::equal(data.begin() + edit.firstByte, data.begin() + edit.lastByte + 1, item.begin() + edit.firstByte))
            << ::testing::PrintToString(item);
    }
}

// What a read of this module type brings back of the edits: it has no lamps, sums, timer or
// transponders, which its read leaves out, and the edited keys' bytes are no key entries a read
// can follow, so the keys are compared on the modules only.
bool ReadBackFromAPlainModule(int item)
{
    return item != Item::kLampFirst && item != Item::kSums && item != Item::kTimer && item != Item::kTransponderFirst &&
           (item < Item::kKeyFirst || item > Item::kKeyLast);
}

}  // namespace

// A line slower than its rate delivers each answer behind the bytes queued ahead of it. The
// read waits for them: no request is given up, no segment called silent, every module read.
TEST_F(EndToEndSlowLineTest, ALineAtTwoThirdsOfItsRateIsReadWithNoRequestGivenUp)
{
    for (int n = 0; n < 20; ++n)
        bus.Add(Module(0, static_cast<std::uint8_t>(50 + n), static_cast<std::uint8_t>(0x10 + n), "Room", "West wall"));
    UseLink(Link::Coupler);
    coupler->SetLineSpeedPercent(67);
    Connect(Link::Coupler);
    ASSERT_TRUE(WaitForReadFinished(240)) << ::testing::PrintToString(errors);
    EXPECT_EQ(CurrentSession()->Statistics().failedCount, 0u);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    ExpectModelHolds(LiveModel(), bus.Modules(), true);
}

// Twenty modules edited and programmed one after the other over the coupler, each with a group
// list that names group 20: each module holds what was written, and a read of the bus into an
// empty project gives the same bytes back.
TEST_F(EndToEndCouplerTest, TwentyModulesProgrammedInARowReadBackAsEdited)
{
    std::vector<std::uint8_t> ids{20, 21};
    for (std::uint8_t id = 22; id < 40; ++id) {
        bus.Add(Module(0, id, id, fmt::format("Room {}", id).c_str(), "Programmed"));
        ids.push_back(id);
    }
    Connect(Link::Coupler);
    ASSERT_TRUE(WaitForReadFinished(240)) << ::testing::PrintToString(errors);
    AllModuleData& model = LiveModel();
    for (const std::uint8_t id : ids) {
        EditForReadBack(model, kEndToEndOwnSegment, id);
        SendRequestMailbox.Push({SendRequestKind::SyncAndSend, 0, id, 0, 0});
    }
    ASSERT_TRUE(WaitFor([&] { return std::ranges::all_of(ids, [&](int id) { return ProgrammingDone(model, kEndToEndOwnSegment, id); }); },
                        240))
        << ::testing::PrintToString(errors);
    for (const SimulatedModule& sim : bus.Modules()) {
        if (sim.segmentByte != 0 || std::ranges::find(ids, sim.id) == ids.end())
            continue;
        SCOPED_TRACE(::testing::Message() << "module " << int{sim.id});
        ExpectEditsHeld([&](int item) { return sim.items.contains(item) ? sim.items.at(item) : Filled(0xEE); }, sim.id,
                        [](int) { return true; });
    }

    DisconnectBus();
    model.Clear();
    model.ClearFlags(~ModelFlag::kEmpty);
    SetConnectionOptionWord(ModelFlag::kSearch | ModelFlag::kStampOnly);
    Connect(Link::Coupler);
    ASSERT_TRUE(WaitForReadFinished(240)) << ::testing::PrintToString(errors);
    for (const std::uint8_t id : ids) {
        SCOPED_TRACE(::testing::Message() << "read back, module " << int{id});
        ExpectEditsHeld(
            [&](int item) {
                std::array<std::uint8_t, 14> data{};
                GetItemData(model, kEndToEndOwnSegment, id, item, data);
                return data;
            },
            id, ReadBackFromAPlainModule);
    }
}

namespace {

// An item of a module of the own segment as the simulated bus holds it.
std::array<std::uint8_t, 14> SimItem(SimulatedModules& bus, std::uint8_t id, int item)
{
    for (const SimulatedModule& sim : bus.Modules())
        if (sim.segmentByte == 0 && sim.id == id && sim.items.contains(item))
            return sim.items.at(item);
    return Filled(0xEE);
}

std::array<std::uint8_t, 14> SimConfigWord(SimulatedModules& bus, std::uint8_t id)
{
    return SimItem(bus, id, Item::kConfigWord);
}

// A store of the configuration word as a view leaves it, posted to the bus side as a view's store does.
void StoreConfigWord(AllModuleData& model, std::uint8_t id, std::uint8_t value)
{
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(kEndToEndOwnSegment, id);
        ASSERT_NE(m, nullptr);
        std::fill_n(m->items[Item::kConfigWord].data.begin() + 1, 3, value);
        m->MarkItemEdited(Item::kConfigWord);
        model.GetSegmentUnlocked(kEndToEndOwnSegment)->flags |= SegmentFlag::kEdited | SegmentFlag::kProgrammingPending;
    }
    SendRequestMailbox.Push({SendRequestKind::SyncAndSend, 0, id, 0, 0});
}

bool StampWrittenInThisSession(AllModuleData& model, std::uint8_t id)
{
    return GetModuleFlags(model, kEndToEndOwnSegment, id, ModuleFlag::kStampWritten) != 0;
}

}  // namespace

// The installer stores a module twice in quick succession: the second store's stamp check
// comes while the first store's programming, which carries the program's new stamp, is still
// on its way. The module's old stamp is no change made elsewhere: nobody is asked, and both
// stores reach the module.
TEST_F(EndToEndCouplerTest, TwoStoresInQuickSuccessionAreProgrammedWithoutAQuestion)
{
    Connect(Link::Coupler);
    ASSERT_TRUE(WaitForReadFinished(50)) << ::testing::PrintToString(errors);
    AllModuleData& model = LiveModel();
    // Both stores at once, and a second store just after the first one's check passed.
    StoreConfigWord(model, 20, 0x51);
    StoreConfigWord(model, 20, 0x52);
    StoreConfigWord(model, 21, 0x61);
    ASSERT_TRUE(WaitFor([&] { return StampWrittenInThisSession(model, 21); }, 30));
    StoreConfigWord(model, 21, 0x62);

    const auto settled = [&](std::uint8_t id, std::uint8_t value) {
        return !readOrSendAsked.empty() || (ProgrammingDone(model, kEndToEndOwnSegment, id) && SimConfigWord(bus, id)[3] == value);
    };
    ASSERT_TRUE(WaitFor([&] { return settled(20, 0x52) && settled(21, 0x62); }, 90)) << ::testing::PrintToString(errors);
    EXPECT_TRUE(readOrSendAsked.empty()) << ::testing::PrintToString(readOrSendAsked);
    for (const std::uint8_t id : {20, 21}) {
        SCOPED_TRACE(::testing::Message() << "module " << int{id});
        EXPECT_EQ(SimConfigWord(bus, id)[1], id == 20 ? 0x52 : 0x62);
        std::array<std::uint8_t, 14> stamp{};
        GetItemData(model, kEndToEndOwnSegment, id, Item::kStampLast, stamp);
        const std::array<std::uint8_t, 14> held = SimItem(bus, id, Item::kStampLast);
        EXPECT_TRUE(std::equal(stamp.begin() + 2, stamp.end(), held.begin() + 2))
            << "the module holds the project's stamp";
    }
}

// A change made elsewhere since the read (the module reports a stamp of another time) is still
// asked about, also when it comes between two quick stores, and the store programs nothing.
TEST_F(EndToEndCouplerTest, AStampChangedElsewhereIsAskedAboutAndNothingIsProgrammed)
{
    Connect(Link::Coupler);
    ASSERT_TRUE(WaitForReadFinished(50)) << ::testing::PrintToString(errors);
    AllModuleData& model = LiveModel();
    const std::array<std::uint8_t, 14> before = SimConfigWord(bus, 21);
    // From now on module 21 reports a stamp another program wrote.
    coupler->SetResponder([this](std::span<const std::uint8_t> frame) {
        std::vector<Telegram> answers = Answer(frame);
        if (frame.size() > 7 && frame[4] == 21 && frame[5] == Command::kText && frame[6] == 0xFF &&
            frame[7] == TextCode::kChangeStamp) {
            for (Telegram& answer : answers) {
                answer.bytes[0] = ReverseByteBits(answer.bytes[0]);
                answer.bytes[19] ^= 0x5A;   // the stamp's time
                FinaliseTelegram(answer);
            }
        }
        return answers;
    });
    StoreConfigWord(model, 21, 0x71);
    StoreConfigWord(model, 21, 0x72);
    ASSERT_TRUE(WaitFor([&] { return !readOrSendAsked.empty(); }, 30)) << ::testing::PrintToString(errors);
    EXPECT_EQ(readOrSendAsked.front(), std::make_pair(0, 21));
    EXPECT_FALSE(StampWrittenInThisSession(model, 21)) << "the program set no stamp of its own";
    EXPECT_EQ(SimConfigWord(bus, 21), before) << "nothing was programmed";
}

namespace {

using EndToEndStoreTest = EndToEndScanTest;

}  // namespace

INSTANTIATE_TEST_SUITE_P(Links, EndToEndStoreTest, ::testing::Values(Link::Coupler, Link::Gateway), LinkName);

// A second store of the same module at any moment during or after the first one's programming
// follows it onto the bus as soon as the module has answered the first programming's stamp,
// over either door: it never waits for the stamp check to give up on that programming (about
// ten seconds), and nobody is asked or told anything.
TEST_P(EndToEndStoreTest, ASecondStoreDuringOrAfterTheFirstProgrammingFollowsItAtOnce)
{
    // Well below the ten seconds after which the check stops waiting for the earlier programming.
    constexpr int kWellBeforeTheCheckGivesUp = 5;
    Connect(GetParam());
    ASSERT_TRUE(WaitForReadFinished(50)) << ::testing::PrintToString(errors);
    AllModuleData& model = LiveModel();
    const auto onTheBus = [&](std::uint8_t value) {
        const std::array<std::uint8_t, 14> word = SimConfigWord(bus, 21);
        return word[1] == value && word[3] == value;
    };
    std::uint8_t value = 0x20;
    for (const int gapMs : {0, 100, 300, 500, 1000}) {
        SCOPED_TRACE(::testing::Message() << "second store " << gapMs << " ms after the first");
        const std::uint8_t first = ++value;
        const std::uint8_t second = ++value;
        StoreConfigWord(model, 21, first);
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        StoreConfigWord(model, 21, second);
        // The first programming has reached the module, or taken the second value along.
        ASSERT_TRUE(WaitFor([&] { return onTheBus(first) || onTheBus(second); }, 30)) << ::testing::PrintToString(errors);
        ASSERT_TRUE(WaitFor([&] { return !readOrSendAsked.empty() || onTheBus(second); }, kWellBeforeTheCheckGivesUp))
            << ::testing::PrintToString(errors);
        ASSERT_TRUE(readOrSendAsked.empty()) << ::testing::PrintToString(readOrSendAsked);
        ASSERT_TRUE(WaitFor([&] { return ProgrammingDone(model, kEndToEndOwnSegment, 21); }, 30))
            << ::testing::PrintToString(errors);
    }
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

// Faulty modules answer a lamp or a transponder request with an index that names no item.
// Asking again brings the same answer: the read takes it for the answer to the request, which
// ends, reports the module once however many items it names wrongly, reads the rest and comes
// to its end instead of asking without end; the module counts as partly read.
TEST_F(EndToEndCouplerTest, AnAnswerWhoseIndexNamesNoItemIsReportedOnceAndTheReadEnds)
{
    struct Case {
        const char* what;
        std::uint8_t module;
        int item;
        std::uint8_t request;   // bytes 6 and 7 of the item's request
        std::uint8_t asked;
        std::uint8_t answered;   // the index the module answers with
    };
    const Case cases[] = {{"lamps", 22, Item::kLampFirst + 1, 0xED, 0x03, 0x04},
                          {"transponder code", 23, Item::kTransponderFirst, ParameterCode::kTransponder, 0x00, 0x01}};
    for (const Case& c : cases) {
        SimulatedModule sim = Module(0, c.module, c.module, c.what, "Faulty");
        sim.wrongIndex[c.item] = c.answered;
        if (c.item == Item::kLampFirst + 1)
            sim.wrongIndex[Item::kLampFirst + 2] = 0x05;   // a second faulty lamp: still one message
        if (c.item == Item::kTransponderFirst) {
            // Transponder code 0 is enabled (its bit in the enable word is clear), so it is asked for.
            std::array<std::uint8_t, 14> enable = Filled(0xFF);
            enable[5] = 0xFE;
            sim.items[Item::kTransponderEnable] = enable;
        }
        bus.Add(sim);
    }
    UseLink(Link::Coupler);
    auto asked = std::make_shared<std::array<std::atomic<int>, 2>>();
    coupler->SetResponder([this, asked, cases](std::span<const std::uint8_t> frame) {
        for (std::size_t k = 0; k < 2; ++k)
            if (frame.size() > 7 && frame[4] == cases[k].module && frame[5] == Command::kParameter &&
                frame[6] == cases[k].request && frame[7] == cases[k].asked)
                ++(*asked)[k];
        return Answer(frame);
    });
    Connect(Link::Coupler);
    ASSERT_TRUE(WaitForReadFinished(120)) << ::testing::PrintToString(errors);
    AllModuleData& model = LiveModel();
    for (std::size_t k = 0; k < 2; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        EXPECT_LE((*asked)[k].load(), Settings().telegramRetry.load() + 1) << "asked again and again";
        EXPECT_EQ(GetItemStatus(model, kEndToEndOwnSegment, c.module, c.item, ItemStatus::kReceived), 0);
        EXPECT_NE(GetModuleFlags(model, kEndToEndOwnSegment, c.module, ModuleFlag::kFailed), 0u) << "partly read";
        EXPECT_NE(GetItemStatus(model, kEndToEndOwnSegment, c.module, Item::kConfigWord, ItemStatus::kReceived), 0)
            << "the rest of the module was read";
        const std::string where = fmt::format("M{}", c.module);
        const auto reported = [&](const char* code) {
            return std::ranges::count_if(errors, [&](const std::string& e) { return e.find(code) != std::string::npos && e.find(where) != std::string::npos; });
        };
        EXPECT_EQ(reported("T123"), 1) << ::testing::PrintToString(errors);
        EXPECT_EQ(reported("T244"), 0) << "the unusable answer ended its request " << ::testing::PrintToString(errors);
    }
}
