// buslinkfixture.cpp — the bus side each online test starts from and leaves behind.
#include "tests/support/buslinkfixture.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "buscommunication/busconnection.h"
#include "buscommunication/ipsession.h"
#include "buscommunication/rs232session.h"
#include "buscommunication/sessionstate.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "tests/support/languagefixture.h"
#include "tests/support/processcounts.h"
#include "tests/support/sessionsupport.h"

// Each test starts from a cleared live model, own segment 0 and a reset bus side. UseCoupler and
// UseGateway only install a session factory; the ConnectBus call that follows makes the session
// from it. Both factories hand the session the fixture's clock, which the wait helpers move on
// between looks. The factories capture the fixture itself, so TearDown disconnects and drops the
// factory while the fixture still exists.
void BusLinkTest::SetUp()
{
    UseFixtureLanguageTexts();
    Settings().vekPlusId = kLinkOwnId;
    LiveModel().Clear();
    SetOwnSegmentId(0);
    ResetBusSide();
}

void BusLinkTest::TearDown()
{
    DisconnectBus();
    SetSessionFactory({});
    // The environment belongs to the whole process, so a folder left set here would reach the
    // tests that run later.
    unsetenv("KIV_SERIAL_BY_ID");
    ResetBusSide();
}

void BusLinkTest::ConnectOverCoupler(const std::filesystem::path& links, const std::string& adapter)
{
    UseCoupler(links, adapter);
    ConnectBus();
}

void BusLinkTest::ConnectOverGateway(int port, const std::string& password)
{
    UseGateway(port, password);
    ConnectBus();
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for a
    // fatal failure.
    ASSERT_TRUE(EventuallyPastLogin()) << "the gateway login did not end";
}

void BusLinkTest::UseCoupler(const std::filesystem::path& links, const std::string& adapter)
{
    setenv("KIV_SERIAL_BY_ID", links.c_str(), 1);
    // The adapter name is captured by value because the factory runs after this call has returned.
    SetSessionFactory([this, adapter] {
        auto session = std::make_shared<Rs232Session>();
        session->Adapter().SetName(adapter);
        session->SetClock(clock.AsClock());
        return session;
    });
}

void BusLinkTest::UseGateway(int port, const std::string& password)
{
    SetSessionFactory([this, port, password] {
        auto session = std::make_shared<IpSession>();
        session->SetLogin("installer", password);
        // Checked when the factory runs: a refused password fails the test, but the session is
        // still returned.
        EXPECT_TRUE(session->SetSecurityPassword("gateway-secret"));
        session->Transport().SetHost("127.0.0.1");
        session->Transport().SetPort(port);
        session->SetClock(clock.AsClock());
        return session;
    });
}

void BusLinkTest::ExpectConnectCyclesLeaveTheProcessAsItWas(int cycles, const std::function<void()>& connect)
{
    const int before = OpenDescriptorCount();
    connect();
    ASSERT_TRUE(EventuallyOnline());
    DisconnectBus();
    // The first cycle may open what the program keeps for good; the peer's side of the connection
    // closes a moment later, and the count taken before that would hold it.
    Eventually([&] { return OpenDescriptorCount() == before; });
    // The wait above is not asserted: when the first cycle keeps a descriptor for good, the wait
    // runs out and the higher count becomes the baseline.
    const int descriptors = OpenDescriptorCount();
    const std::string descriptorList = OpenDescriptorList();
    const int threads = ThreadCount();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE(cycle);
        connect();
        ASSERT_TRUE(EventuallyOnline());
        DisconnectBus();
    }
    // The simulated peer ends its side of the last connection a moment after the program.
    EXPECT_TRUE(Eventually([&] { return OpenDescriptorCount() == descriptors; }))
        << "before:\n" << descriptorList << "after:\n" << OpenDescriptorList();
    EXPECT_TRUE(Eventually([&] { return ThreadCount() == threads; })) << ThreadCount();
}

bool BusLinkTest::AdvancePastWaitUntil(int waitMs, const std::function<bool()>& done, int moves)
{
    for (int move = 0; move < moves; ++move) {
        // One millisecond more than the wait, so it is over even where the limit itself still
        // counts as waiting. With `waitMs` 500 and three moves the clock advances by up to 1503.
        clock.Advance(waitMs + 1);
        if (Eventually(done))
            return true;
    }
    return false;
}

bool BusLinkTest::EventuallyPastLogin()
{
    return Eventually([this] {
        const std::shared_ptr<SessionBase> session = CurrentSession();
        // No session yet counts as still starting, so the wait goes on.
        const std::uint32_t state = session ? session->GetState() : SessionState::kStart;
        // Any other state ends the wait, so true does not prove that the session is online.
        if (state != SessionState::kStart && state != SessionState::kConnect)
            return true;
        clock.Advance(IpSession::kMeasurementEveryMs + 1);
        return false;
    });
}
