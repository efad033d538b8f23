// powerbutton.h — the status window's button of one output: a short press switches, a held one dims until released.
#pragma once

#include <cstdint>

#include <FL/Fl_Button.H>

class PowerButton : public Fl_Button {
public:
    static constexpr double kHoldSeconds = 0.3;

    // output 0..3; firmware decides whether the output levels are asked for afterwards.
    PowerButton(int x, int y, int segment, int module, int output);
    ~PowerButton() override;
    void SetFirmware(std::int32_t firmware) { firmware_ = firmware; }

    int handle(int event) override;
    void draw() override;

private:
    static void OnHeld(void* data);
    void Send(std::uint8_t action);

    int segment_;
    int module_;
    int output_;
    std::int32_t firmware_ = 0;
    bool pressed_ = false;
    bool holdPending_ = false;
};
