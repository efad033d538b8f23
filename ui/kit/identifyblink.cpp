// identifyblink.cpp — steps the lamp-identification blink; each step goes to the head of the request queue.
#include "ui/kit/identifyblink.h"

#include "buscommunication/iportbuilders.h"

namespace {

// Alternates a lamp or group between full and off, driven by ticks on one shared record that its
// users fill through UiIdentifyBlink.
constexpr int kBlinkPauseTicks = 10;

IdentifyBlink identifyBlink;

}  // namespace

IdentifyBlink& UiIdentifyBlink() { return identifyBlink; }

void IdentifyBlinkTick()
{
    if (identifyBlink.state == -1)
        return;
    // A pause of 10 uses up ten ticks here, and the eleventh sends. Starting with countdown 0
    // sends on the next tick.
    if (identifyBlink.countdown != 0) {
        --identifyBlink.countdown;
        return;
    }
    if (identifyBlink.state == 0) {
        SendDaliLevelMax(identifyBlink.segment, identifyBlink.module, identifyBlink.address, identifyBlink.group);
        identifyBlink.state = 1;
    } else {
        SendDaliLevelOff(identifyBlink.segment, identifyBlink.module, identifyBlink.address, identifyBlink.group);
        identifyBlink.state = 0;
    }
    identifyBlink.countdown = kBlinkPauseTicks;
}
