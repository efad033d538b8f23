// kivonlinebutton.h — the connection button; while online it draws the bus load of the last samples.
#pragma once

#include <array>
#include <cstdint>

#include <FL/Fl_Button.H>

class KIVOnlineButton : public Fl_Button {
public:
    static constexpr int kSampleCount = 36;
    // Full load: telegrams per second and segment.
    static constexpr int kFullLoad = 80;

    struct Sample {
        std::uint16_t count = 0;
        std::uint16_t milliseconds = 0;
    };

    using Fl_Button::Fl_Button;
    // Draws only what the tick handed over, so drawing never waits for the model.
    void draw() override;

    // The tick's view of the bus: whether a session is connected, and over how many segments
    // (at least 1) the traffic spreads. Redraws when it differs from the last one.
    void ShowBusState(bool online, int busySegments);
    bool Online() const { return online_; }
    int BusySegments() const { return busySegments_; }

    // Records the telegrams counted since the previous sample and returns the milliseconds
    // since then (at least 1). A negative count only returns the milliseconds.
    int AddTrafficSample(int count);

    // Load of a sample for the number of busy segments: 0..1.
    static double Load(const Sample& sample, int segments);

    // 100-nanosecond ticks; tests set their own clock.
    std::int64_t (*clock)() = SteadyTicks;
    static std::int64_t SteadyTicks();

    std::int64_t lastSampleTicks = 0;
    std::array<Sample, kSampleCount> samples{};   // oldest first

private:
    bool online_ = false;
    int busySegments_ = 1;
};
