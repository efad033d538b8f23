// statusrequests.h — the bus work of one module's status window: the request schedule of its slow work, the statistics blocks and the commands its buttons send.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "common/updateintervalthread.h"
#include "database/moduleareas.h"
#include "protocol/telegram.h"
#include "telegramtexts/moduleidentity.h"

// The window's telegram to the module: 8 bytes from the own bus id; a status or statistics
// request (no answer wanted) or a command (answer wanted). Segment 0 is the own segment.
Telegram StatusTelegram(int segment, int module, bool command, std::uint8_t code, std::uint8_t byte6,
                        std::uint8_t byte7);

// The slow work's schedule over a tick: 120 when fresh (everything that applies goes out), then
// 1..60, the statistics blocks after every 60th call.
class ModuleStatusRequests {
public:
    static constexpr int kFreshTick = 120;

    ModuleStatusRequests(int segment, int module);

    // Looks the identity up while it is not known; true once it is.
    bool LookUpIdentity();
    const std::optional<ModuleIdentity>& Identity() const { return identity_; }
    const PPortRecord& PPort() const { return pport_; }
    int Tick() const { return tick_; }

    // The slow work: reads the P-port configuration, gathers the due status requests (none
    // while the module is unknown or still owes an answer to 0x6E or 0x1A) and advances the tick.
    void Update(GatheredRequests& requests);
    // The statistics blocks, unless the module keeps no counters or still owes one of them.
    void RequestStatusBlocks(GatheredRequests& requests);
    // After a pause: the next slow work sends everything again.
    void Restart() { tick_ = kFreshTick; }

private:
    void GatherDue(int tick, GatheredRequests& requests);

    int segment_;
    int module_;
    int tick_ = kFreshTick;
    std::optional<ModuleIdentity> identity_;
    PPortRecord pport_{};
};

// A command of the status window's buttons, sent at once: the module's queued 0x6E and 0x1A
// requests go, the command joins the deferred list, and the follow-up status request (code
// 0x6E with its two data bytes) goes to the head of the queue when given.
void SendStatusCommand(int segment, int module, std::uint8_t code, std::uint8_t byte6, std::uint8_t byte7,
                       std::optional<std::array<std::uint8_t, 2>> followUp);

// Removes the module's queued requests of the status window (0x12, 0x1A, 0x6E) when it closes.
void RemoveStatusRequests(int segment, int module);
