// jxtgateway.h — a JXT gateway on 127.0.0.1: login dialogue, key exchange and encrypted telegram lines.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/telegram.h"
#include "tests/sim/frameresponder.h"

class JXTSecurityManager;

// Serves one client at a time on an ephemeral port. Each received telegram comes back as its
// encrypted echo, like the bus echoes every frame, then the responder's answers.
class JxtGateway {
public:
    // How the gateway answers the program's "!NAE" (Ignore: not at all).
    enum class KeyMode { Exchange, Refuse, Already, Ignore };

    struct Options {
        std::string user = "installer";
        std::string password = "bus-pass";
        std::string securePassword = "gateway-secret";
        bool offerSecureLogin = true;    // false: "Password:" after "@secure"
        KeyMode keyMode = KeyMode::Exchange;
        bool echo = true;
    };

    explicit JxtGateway(Options options);
    ~JxtGateway();
    JxtGateway(const JxtGateway&) = delete;
    JxtGateway& operator=(const JxtGateway&) = delete;

    std::uint16_t Port() const { return port_; }
    void SetResponder(FrameResponder responder);
    // Without echoes the answers still come, as from a gateway that loses its own telegrams.
    void SetEcho(bool on) { echo_ = on; }
    // A silent gateway keeps the connection and reads, but answers nothing: no login step, no
    // pong, no echo, no answer. Lines the test sends still go out.
    void SetSilent(bool on) { silent_ = on; }

    // To the connected client: a text line (LF added) or one telegram (wire form) as "#" line.
    void SendLine(const std::string& line);
    void SendTelegram(const Telegram& wireForm);
    // Closes the client's connection now.
    void DropClient();

    // Lines from the client, without LF; telegrams decrypted, byte 0 in normal bit order.
    std::vector<std::string> Lines();
    std::vector<Telegram> Telegrams();
    int Connections() const { return connections_.load(); }
    bool NativeMode() const { return native_.load(); }

private:
    void Loop();
    void Serve(int client);
    void HandleLine(int client, const std::string& line);
    void HandleTelegramLine(int client, const std::string& text);
    void Send(int client, const std::string& text);

    Options options_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> echo_{true};
    std::atomic<bool> silent_{false};
    std::atomic<bool> drop_{false};
    std::atomic<int> connections_{0};
    std::atomic<bool> native_{false};
    std::mutex mutex_;
    std::vector<std::string> outbox_;       // lines waiting for the client, guarded by mutex_
    FrameResponder responder_;
    std::vector<std::string> lines_;
    std::vector<Telegram> telegrams_;
    // Per connection, on the gateway's thread.
    std::vector<std::uint8_t> challenge_;
    std::unique_ptr<JXTSecurityManager> security_;
    std::thread thread_;
};
