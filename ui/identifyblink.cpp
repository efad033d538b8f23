// identifyblink.cpp — steps the lamp-identification blink; each step goes to the head of the request queue.
#include "ui/identifyblink.h"

#include "buscommunication/iportbuilders.h"

namespace {

constexpr int kBlinkPauseTicks = 10;

IdentifyBlink blink;

}  // namespace

IdentifyBlink& UiIdentifyBlink() { return blink; }

void IdentifyBlinkTick()
{
    if (blink.state == -1)
        return;
    if (blink.countdown != 0) {
        --blink.countdown;
        return;
    }
    if (blink.state == 0) {
        SendDaliLevelMax(blink.segment, blink.module, blink.address, blink.group);
        blink.state = 1;
    } else {
        SendDaliLevelOff(blink.segment, blink.module, blink.address, blink.group);
        blink.state = 0;
    }
    blink.countdown = kBlinkPauseTicks;
}
