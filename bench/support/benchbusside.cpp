// benchbusside.cpp — the bus benchmarks' own user folders, their stand-in for the screen's tick and the sessions they go online with.
#include "bench/support/benchbusside.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "buscommunication/ipsession.h"
#include "buscommunication/rs232session.h"
#include "common/errorpost.h"
#include "common/mailboxes.h"

namespace {

// Made on first use: the benchmarks move their folders while statics are still being made.
std::filesystem::path& BenchUserFolder()
{
    static std::filesystem::path folder;
    return folder;
}

void RemoveBenchUserFolder()
{
    std::error_code error;
    std::filesystem::remove_all(BenchUserFolder(), error);
}

}  // namespace

bool MoveUserFoldersToTemporary(const char* pattern)
{
    std::vector<char> folder(pattern, pattern + std::char_traits<char>::length(pattern) + 1);
    if (!mkdtemp(folder.data()))
        return false;
    for (const char* name : {"APPDATA", "USERPROFILE", "HOME", "XDG_CONFIG_HOME"})
        setenv(name, folder.data(), 1);
    BenchUserFolder() = folder.data();
    // Error logs go to the working folder: it is the temporary one as well.
    std::error_code error;
    std::filesystem::current_path(BenchUserFolder(), error);
    std::atexit(RemoveBenchUserFolder);
    return true;
}

void DrainScreenMailboxes()
{
    AwakeEvent event;
    while (AwakeMailbox.TryPop(event)) {
    }
    MonitorRecord record;
    while (BusMoniMailbox.TryPop(record)) {
    }
    DrainErrorMessages([](const std::string&) {});
}

SessionFactory CouplerSessionFactory(const std::string& adapter)
{
    return [adapter] {
        auto session = std::make_shared<Rs232Session>();
        session->Adapter().SetName(adapter);
        return session;
    };
}

SessionFactory GatewaySessionFactory(int port)
{
    return [port] {
        auto session = std::make_shared<IpSession>();
        session->SetLogin("installer", "bus-pass");
        session->SetSecurityPassword("gateway-secret");
        session->Transport().SetHost("127.0.0.1");
        session->Transport().SetPort(static_cast<std::uint16_t>(port));
        return session;
    };
}
