// devicetransporttests.cpp — the USB adapter on a pseudo-terminal coupler and the TCP transport on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/ioctl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "buscommunication/d2xxdevice.h"
#include "buscommunication/ipdevice.h"
#include "buscommunication/linktrouble.h"
#include "common/errormessage.h"
#include "tests/sim/ptycoupler.h"
#include "tests/support/languagefixture.h"
#include "tests/support/loopbacklistener.h"
#include "tests/support/postederrors.h"
#include "tests/support/sessionsupport.h"
#include "tests/support/workingfolder.h"

namespace {

using namespace std::chrono_literals;

// Bytes the terminal holds for the adapter's next read.
int BytesWaiting(int handle)
{
    // FIONREAD tells how many bytes wait without taking them. The -1 on failure can never equal an
    // expected count, so a wait on this function runs out instead of passing by mistake.
    int count = 0;
    return ioctl(handle, FIONREAD, &count) == 0 ? count : -1;
}

// Presents one simulated coupler as the only attached adapter.
class AdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        // Taking the texts also empties the store, so errors left by an earlier test cannot
        // satisfy or spoil a check in this one.
        TakeErrorTexts();
    }
    // The variable belongs to the whole process; without this a later test would search this
    // test's link folder.
    void TearDown() override { unsetenv("KIV_SERIAL_BY_ID"); }

    // The last argument replaces an earlier value, which lets one test attach several couplers in
    // turn. setenv copies the text, so the temporary string may go.
    void Attach(PtyCoupler& coupler) { setenv("KIV_SERIAL_BY_ID", coupler.LinkFolder().c_str(), 1); }

    ScopedWorkingFolder folder{"adapter"};
};

// A plain listening socket on loopback.
using Listener = LoopbackListener;

}  // namespace

// The serial number is the text after the last blank, and the kind is found as a word of its own
// before it: "KIV TFZ2 A1B2" gives A1B2 with the TFZ2 flag. Without a blank there is no serial
// number, yet "TFZ2" alone still sets its flag.
TEST(AdapterNames, DesignatorAndSerialNumber)
{
    struct Case {
        const char* name;
        const char* serial;
        std::uint32_t flags;
    } const cases[] = {
        {"TFZ 123", "123", 0},
        {"TFZ2 123", "123", D2xxDevice::kTfz2Coupler},
        {"VHZ 123", "123", D2xxDevice::kVhzCoupler},
        {"KIV TFZ2 A1B2", "A1B2", D2xxDevice::kTfz2Coupler},
        {"USB Serial 123", "123", 0},
        {"NoBlank", "", 0},
        {"TFZ2", "", D2xxDevice::kTfz2Coupler},
    };
    for (const Case& c : cases) {
        const AdapterNameParts parts = ParseAdapterName(c.name);
        EXPECT_EQ(parts.serial, c.serial) << c.name;
        EXPECT_EQ(parts.flags, c.flags) << c.name;
    }
}

TEST(AdapterNames, UdevLinkNames)
{
    AdapterRow row;
    // The part after the last underscore is the serial number, the first part is dropped, and the
    // underscores between become blanks: FTDI_FT232R_USB_UART_A12345 gives "FT232R USB UART" and
    // A12345.
    ASSERT_TRUE(ParseSerialLinkName("usb-FTDI_FT232R_USB_UART_A12345-if00-port0", row));
    EXPECT_EQ(row.description, "FT232R USB UART");
    EXPECT_EQ(row.serial, "A12345");
    ASSERT_TRUE(ParseSerialLinkName("usb-KIV_TFZ2_123-if00-port0", row));
    EXPECT_EQ(row.description, "TFZ2");
    EXPECT_EQ(row.serial, "123");
    EXPECT_FALSE(ParseSerialLinkName("pci-0000:00:14.0-usb-0:1:1.0-port0", row));
    // There is no underscore to split a serial number from, so the name is rejected although it
    // starts with usb-.
    EXPECT_FALSE(ParseSerialLinkName("usb-NoSerial-if00", row));

    EXPECT_TRUE(NamesBusCoupler("TFZ2"));
    EXPECT_TRUE(NamesBusCoupler("KIV VHZ"));
    EXPECT_FALSE(NamesBusCoupler("FT232R USB UART"));
}

TEST(AdapterNames, BaudRateIndexes)
{
    EXPECT_EQ(BaudRateOfIndex(0), 110);
    EXPECT_EQ(BaudRateOfIndex(D2xxDevice::kBaud9600), 9600);
    EXPECT_EQ(BaudRateOfIndex(D2xxDevice::kBaud115200), 115200);
    EXPECT_EQ(BaudRateOfIndex(13), 128000);
    EXPECT_EQ(BaudRateOfIndex(14), 256000);
    // An index past the table gives the highest rate, the same as index 14, and not an error.
    EXPECT_EQ(BaudRateOfIndex(99), 256000);
}

TEST_F(AdapterTest, OpensBySerialNumberAtTheRateOfItsKind)
{
    struct Case {
        const char* product;
        const char* name;
        std::uint32_t flags;
        int waitMs;
    } const cases[] = {
        {"TFZ", "TFZ 123", 0, 3},
        {"TFZ2", "TFZ2 123", D2xxDevice::kTfz2Coupler, 0},
        {"VHZ", "VHZ 123", D2xxDevice::kVhzCoupler, 0},
        {"Plain", "Plain 123", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The coupler is declared before the device, so the device is destroyed first while its
        // terminal still exists.
        PtyCoupler coupler(c.product, "123");
        Attach(coupler);
        D2xxDevice device;
        device.SetName(c.name);
        ASSERT_TRUE(device.Open());
        EXPECT_TRUE(device.IsOpen());
        // The flags also hold the open state, which is masked out so that the adapter's kind must
        // match exactly.
        EXPECT_EQ(device.Flags() & ~D2xxDevice::kOpen, c.flags);
        EXPECT_EQ(device.WaitTimeMs(), c.waitMs);
        // Every kind opens at 9600 baud; the higher rate comes only with the explicit change
        // below.
        EXPECT_EQ(coupler.CurrentBaud(), 9600);
        ASSERT_TRUE(device.SetLineParameters(D2xxDevice::kBaud115200));
        EXPECT_EQ(coupler.CurrentBaud(), 115200);
        device.Close();
        EXPECT_FALSE(device.IsOpen());
    }
    EXPECT_TRUE(TakeErrorTexts().empty());
}

TEST_F(AdapterTest, UnknownSerialNumbersAndNamesWithoutOneDoNotOpen)
{
    PtyCoupler coupler("TFZ2", "123");
    Attach(coupler);
    D2xxDevice device;
    device.SetName("TFZ2 999");
    EXPECT_FALSE(device.Open());
    // Each check takes the stored errors, so the next one sees only what its own step reported.
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kAdapterCategory, 1129));
    device.SetName("NoBlank");
    EXPECT_FALSE(device.Open());
    EXPECT_TRUE(TakeErrorTexts().empty());   // a name that cannot be opened is not reported
    // The device never opened, so reading and sending both return -1, each with its own code.
    std::vector<std::uint8_t> buffer(4);
    EXPECT_EQ(device.Read(buffer), -1);
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kAdapterCategory, 1141));
    const std::uint8_t byte = 0;
    EXPECT_EQ(device.Send(std::span(&byte, 1)), -1);
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kAdapterCategory, 1146));
}

TEST_F(AdapterTest, ListsAdaptersAndReadsOnlyWhatWaits)
{
    PtyCoupler coupler("TFZ2", "123");
    Attach(coupler);
    const std::vector<AdapterRow> rows = D2xxDevice::ListDevices();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].description, "TFZ2");
    EXPECT_EQ(rows[0].serial, "123");

    D2xxDevice device;
    device.SetName(coupler.AdapterName());
    ASSERT_TRUE(device.Open());
    std::vector<std::uint8_t> buffer(3);
    // With nothing waiting the read returns 0 and reports no failure; -1 is kept for errors.
    EXPECT_EQ(device.Read(buffer), 0);
    const std::uint8_t five[] = {1, 2, 3, 4, 5};
    coupler.Inject(five);
    // The terminal hands written bytes on to the reading side a moment later.
    ASSERT_TRUE(Eventually([&] { return BytesWaiting(device.PollHandle()) == 5; }));
    // The buffer's size caps the read at three of the five bytes. The other two stay queued for
    // the next call, which returns 2 without waiting to fill the buffer.
    EXPECT_EQ(device.Read(buffer), 3);
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(device.Read(buffer), 2);
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(buffer[1], 5);
}

TEST_F(AdapterTest, ASlowAdapterSendsNothingWhileABytesArrives)
{
    // An adapter without a TFZ2 or VHZ flag has a wait time of 3 ms. With about one byte arriving
    // per millisecond, a send is likely to see the line busy.
    PtyCoupler coupler("Plain", "77");
    Attach(coupler);
    D2xxDevice device;
    device.SetName(coupler.AdapterName());
    ASSERT_TRUE(device.Open());
    // 300 bytes at 9600 baud keep the line busy for about 300 ms, one byte per millisecond.
    coupler.Inject(std::vector<std::uint8_t>(300, 0x55));
    // Sending starts only once bytes are moving; before that the line would be quiet and nothing
    // would be refused.
    ASSERT_TRUE(Eventually([&] { return coupler.BytesSent() > 0; }));
    const std::uint8_t frame[] = {1, 0, 0, 0, 1, 0};
    int refused = 0;
    int sent = 0;
    // Stopping at 250 of the 300 bytes keeps the attempts inside the busy period, and 20 attempts
    // bound the loop.
    for (int i = 0; i < 20 && coupler.BytesSent() < 250; ++i) {
        const int n = device.Send(frame);
        // A send is all or nothing: 0 for a refused frame or 6 for a whole one. The byte count
        // below rests on this.
        ASSERT_TRUE(n == 0 || n == 6) << n;
        (n == 0 ? refused : sent) += 1;
    }
    EXPECT_GT(refused, 0);
    // The coupler reads what was sent once its own sending is done.
    const auto received = [&] {
        std::size_t n = 0;
        for (const PtyCoupler::Chunk& chunk : coupler.Received())
            n += chunk.bytes.size();
        return n;
    };
    EXPECT_TRUE(Eventually([&] { return received() >= static_cast<std::size_t>(6 * sent); }));
    // The wait above ends as soon as enough bytes have come. The pause gives surplus bytes time to
    // appear, so the exact comparison shows that a refused frame put nothing on the line.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(received(), static_cast<std::size_t>(6 * sent));
}

TEST_F(AdapterTest, TcpReadAfterThePeerClosedReportsIt)
{
    Listener listener;
    IpDevice device;
    device.SetHost("127.0.0.1");
    device.SetPort(listener.port);
    ASSERT_TRUE(device.Open());
    EXPECT_TRUE(device.IsOpen());
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    const char hello[] = "hi\n";
    ASSERT_EQ(send(peer, hello, 3, 0), 3);
    std::vector<std::uint8_t> buffer(16);
    // The read may wait up to a second, so the test does not depend on how soon the three bytes
    // arrive.
    device.SetReadTimeoutMs(1000);
    EXPECT_EQ(device.Read(buffer), 3);
    close(peer);
    // The peer's orderly close is reported as -1 with an error, so callers can tell it from a read
    // that merely found nothing.
    EXPECT_EQ(device.Read(buffer), -1);
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kConnectionCategory, 1019));
    // Writing into the closed connection fails without SIGPIPE, which would end this process.
    const std::vector<std::uint8_t> data(64 * 1024, 0x23);
    int result = 0;
    // The first sends after the close may still succeed, since the system accepts the data before
    // the peer's reset arrives. The loop repeats with short pauses until one fails.
    for (int i = 0; i < 20 && result >= 0; ++i) {
        result = device.Send(data);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kConnectionCategory, 1021));
}

TEST_F(AdapterTest, TcpConnectFailuresAreReportedWithTheirCodes)
{
    IpDevice device;
    device.SetHost("");
    EXPECT_FALSE(device.Open());
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kConnectionCategory, 1029));

    // The ending .invalid is reserved and never resolves, so the lookup itself fails.
    device.SetHost("no-such-gateway.invalid");
    EXPECT_FALSE(device.Open());
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kConnectionCategory, 1031));

    // A listener whose queue is full leaves further connects unanswered.
    Listener full(0);
    // The system may still complete a connection or so for a queue of length 0, hence several
    // fillers. They live until the test ends and keep the queue occupied.
    std::vector<IpDevice> fillers(3);
    for (IpDevice& filler : fillers) {
        filler.SetHost("127.0.0.1");
        filler.SetPort(full.port);
        filler.SetConnectTimeoutMs(50);
        // The result is ignored because some fillers may connect while others time out.
        filler.Open();
    }
    TakeErrorTexts();
    ForgetLinkTrouble();   // the fillers' time-outs were told; the device's own is a new connection's
    device.SetHost("127.0.0.1");
    device.SetPort(full.port);
    device.SetConnectTimeoutMs(200);
    EXPECT_FALSE(device.Open());
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kConnectionCategory, 1027));
    EXPECT_FALSE(device.IsOpen());

    std::uint16_t closedPort = 0;
    {
        // The port comes from a real listener that ends with this block, so nobody listens there
        // and the connect is refused at once instead of timing out.
        Listener gone;
        closedPort = gone.port;
    }
    device.SetPort(closedPort);
    EXPECT_FALSE(device.Open());
    // A refusal is told as one, with the host and port the user entered.
    const std::string refused = ErrorMessage(kError, kConnectionCategory, 1014, "127.0.0.1:" + std::to_string(closedPort),
                                             ECONNREFUSED).Detail();
    // Taken once into a variable, because a second call would find the store empty and the search
    // needs the whole list.
    const std::vector<std::string> texts = TakeErrorTexts();
    EXPECT_TRUE(std::ranges::any_of(texts, [&](const std::string& t) { return t.find(refused) != std::string::npos; }))
        << refused;
}
