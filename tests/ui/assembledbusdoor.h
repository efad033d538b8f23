// assembledbusdoor.h — the two doors the assembled program reaches a simulated bus through: a
// coupler behind a pseudo-terminal and a gateway on the loopback port.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/sim/frameresponder.h"
#include "tests/sim/jxtgateway.h"
#include "tests/sim/ptycoupler.h"

class Connect;

enum class Door { Coupler, Gateway };

std::string DoorName(const ::testing::TestParamInfo<Door>& info);

// The peer behind the door, answering with the responder; the coupler's adapter is the only
// one the program lists while the door is open.
class BusDoor {
public:
    BusDoor(Door door, FrameResponder responder);
    ~BusDoor();
    BusDoor(const BusDoor&) = delete;
    BusDoor& operator=(const BusDoor&) = delete;

    // Fills the connect dialog's tab of the door as the installer does; false when the
    // coupler's adapter never showed in its list.
    bool Fill(Connect& dialog);
    // The secure link waits 60 ms after every telegram, which the gateway session's own tests
    // check; the assembled tests do not time the bus, and unpaced they take a minute less.
    void Unpace() const;

    const Door door;
    std::unique_ptr<PtyCoupler> coupler;
    std::unique_ptr<JxtGateway> gateway;
};
