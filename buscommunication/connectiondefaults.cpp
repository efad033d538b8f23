// connectiondefaults.cpp — the connection settings and the gateway or coupler session made from them.
#include "buscommunication/connectiondefaults.h"

#include "buscommunication/busconnection.h"
#include "buscommunication/ipsession.h"
#include "buscommunication/rs232session.h"
#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/settingsinifile.h"

namespace {

// Keeps the one set of connection settings of the process and builds a session from it, an
// Rs232Session for the coupler or an IpSession for the gateway. GetConnectionDefaults hands out a
// reference without a lock, so changes made through it count for the next session built. The
// option word is packed and stored separately.
constexpr int kPortUnusable = 1173;
constexpr int kNoPort = 0xFFFF;

}  // namespace

ConnectionDefaults& GetConnectionDefaults()
{
    static ConnectionDefaults defaults;
    return defaults;
}

std::uint32_t SetConnectionOptions(int choice, bool b, bool c, bool d, bool e)
{
    // The choice starts at bit 4, next to b's 0x20, so adding the flags keeps them apart for
    // choices 0 and 1. Choice 1 with b and d gives 0x10 + 0x20 + 0x40 = 0x70.
    std::uint32_t word = static_cast<std::uint32_t>(choice) << 4;
    if (b)
        word += 0x20;
    if (d)
        word += 0x40;
    if (c)
        word += 0x100;
    if (e)
        word += 0x1000;
    SetConnectionOptionWord(word);
    return word;
}

std::shared_ptr<SessionBase> MakeSessionFromDefaults()
{
    const ConnectionDefaults& defaults = GetConnectionDefaults();
    if (!defaults.overLan) {
        auto session = std::make_shared<Rs232Session>();
        session->Adapter().SetName(defaults.adapterName);
        return session;
    }
    auto session = std::make_shared<IpSession>();
    session->SetLogin(defaults.loginName, defaults.password);
    const std::string& securityPassword =
        defaults.securePassword.empty() ? Settings().gatewaySecurityPassword : defaults.securePassword;
    if (!session->SetSecurityPassword(securityPassword))
        return nullptr;
    session->Transport().SetHost(defaults.host);
    // An unusable port is reported but does not stop the session: it is returned with the port its
    // transport already had. 65535 stands for no port, so 65534 is the highest accepted.
    if (defaults.port == kNoPort || defaults.port < 0 || defaults.port > kNoPort)
        PostErrorMessage(kSevere, kConnectionCategory, kPortUnusable, defaults.port);
    else
        session->Transport().SetPort(static_cast<std::uint16_t>(defaults.port));
    return session;
}
