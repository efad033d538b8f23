// identifyblink.h — the lamp-identification blink: a DALI lamp or group steps between full and off every 1.1 seconds.
#pragma once

// Written by the dialogs that let the user find a lamp; the user-interface tick steps it.
struct IdentifyBlink {
    int state = -1;       // -1 off; 0 the next step sends the maximum level, 1 the next sends off
    int countdown = 0;    // ticks before the next step
    int segment = 0;
    int module = 0;
    int address = 0;      // DALI short address or group number
    bool group = false;
};

IdentifyBlink& UiIdentifyBlink();

// One tick: a step every eleventh tick while the blink is on.
void IdentifyBlinkTick();
