// windowgeometry.h — the stored place and state of a window or panel of the main window.
#pragma once

#include <cstdint>

// All seven at -1: nothing stored. For "MainWindow" the detached field is the maximised flag.
struct WindowGeometry {
    std::int32_t hidden = -1;       // 1 when the panel was hidden
    std::int32_t detached = -1;     // 1 when the panel had a window of its own
    std::int32_t x = -1;
    std::int32_t y = -1;
    std::int32_t width = -1;
    std::int32_t height = -1;
    std::int32_t windowValue = -1;  // the kind value of a detached panel's window, else 0

    bool IsNone() const { return *this == WindowGeometry{}; }
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};
