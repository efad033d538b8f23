// kivonlinebutton.cpp — bus load bars behind the connection picture.
#include "kivelements/kivonlinebutton.h"

#include <algorithm>
#include <chrono>

#include <FL/fl_draw.H>

// Keeps a rolling window of traffic samples and draws it as load bars behind the button's picture.
// AddTrafficSample stores each count with the time it covers, pushing out the oldest, while
// ShowBusState supplies the segment count that scales the bars. Drawing turns each sample into one
// pixel column through Load, and only while online.
std::int64_t KIVOnlineButton::SteadyTicks()
{
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int KIVOnlineButton::AddTrafficSample(int count)
{
    const std::int64_t now = clock();
    const auto milliseconds = static_cast<std::uint16_t>((now - lastSampleTicks) / 10000);
    const int result = std::max<int>(milliseconds, 1);
    // lastSampleTicks stays as it was, so the running interval continues.
    if (count < 0)
        return result;
    std::copy(samples.begin() + 1, samples.end(), samples.begin());
    samples.back() = {static_cast<std::uint16_t>(count), static_cast<std::uint16_t>(result)};
    lastSampleTicks = now;
    redraw();
    return result;
}

void KIVOnlineButton::ShowBusState(bool online, int busySegments)
{
    busySegments = std::max(busySegments, 1);
    if (online == online_ && busySegments == busySegments_)
        return;
    online_ = online;
    busySegments_ = busySegments;
    redraw();
}

double KIVOnlineButton::Load(const Sample& sample, int segments)
{
    // Two segments over 500 ms can carry 80 telegrams, so a count of 20 is a load of 0.25.
    const int fullCount = segments * sample.milliseconds * kFullLoad / 1000;
    // Integer division gives 0 for 12 ms on one segment; any telegram then counts as full load.
    if (fullCount <= 0)
        return sample.count > 0 ? 1.0 : 0.0;
    return std::min(static_cast<double>(sample.count) / fullCount, 1.0);
}

void KIVOnlineButton::draw()
{
    fl_rectf(x(), y(), w(), h(), color());
    if (online_) {
        fl_color(fl_color_average(color(), FL_BLACK, 0.67f));
        for (int i = 0; i < kSampleCount; ++i) {
            const double load = Load(samples[static_cast<std::size_t>(i)], busySegments_);
            if (load > 0)
                fl_yxline(x() + i, y() + static_cast<int>((h() - 1) * (1 - load)), y() + h() - 1);
        }
    }
    fl_color(color() == FL_BACKGROUND_COLOR ? FL_FOREGROUND_COLOR : FL_BLACK);
    fl_rect(x(), y(), w(), h());
    if (Fl_Image* picture = image())
        picture->draw(x() + (w() - picture->w()) / 2, y() + (h() - picture->h()) / 2);
}
