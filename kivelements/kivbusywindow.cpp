// kivbusywindow.cpp — bus threads leave the message under a lock; only the tick touches the widgets.
#include "kivelements/kivbusywindow.h"

#include <mutex>
#include <optional>
#include <string>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "common/languagetext.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivelementstexts.h"

namespace {

constexpr int kLastStep = 9;

// What ShowBusyMessage asked for and where the tick has got to; guarded by its mutex.
struct BusyState {
    std::mutex mutex;
    // No value means the window is to be hidden; an empty string is still a message and shows the
    // window.
    std::optional<std::string> text;
    int mode = 0;
    int position = 0;
    bool blockVisible = false;
    // Set once and never cleared, so later messages appear wherever the window was last left.
    bool placed = false;
};

BusyState& State()
{
    // Built on the first call, which C++ makes safe even when two threads get here together.
    static BusyState state;
    return state;
}

void PlaceOnFirstMessage(KIVBusyWindow& window)
{
    window.copy_label(LangText(Text::kPleaseWait).c_str());
    int areaX = 0;
    int areaY = 0;
    int areaW = 0;
    int areaH = 0;
    Fl::screen_work_area(areaX, areaY, areaW, areaH);
    const Fl_Window* main = DialogMainWindow();
    // Centred across the main window when there is one: with that at x 100 and 1000 wide, a
    // 420-pixel window goes to 390.
    const int x = main ? main->x() + main->w() / 2 - window.w() / 2 : (areaW - window.w()) / 2;
    window.position(x, (areaH - window.h()) / 2);
}

}  // namespace

void KIVBusyBox::draw()
{
    box(FL_BORDER_BOX);
    draw_box();
    const int step = w() / 10;
    // The block is double width except at both ends. In a box 202 wide a step is 20 pixels, and
    // steps 8 and 9 both end 201 pixels in, so the block never crosses the right border.
    const int width = position >= 1 && position <= 8 ? 2 * step : step;
    fl_rectf(x() + step * position + 1, y() + 1, width, h() - 2, FL_GREEN);
}

KIVBusyWindow::KIVBusyWindow() : Fl_Window(0, 0, 420, 80)
{
    AddDialogTopBar(420);
    message = new Fl_Box(10, 16, 400, 18);
    message->align(FL_ALIGN_CENTER);
    busyBox = new KIVBusyBox(109, 47, 202, 20);
    end();
    set_modal();
}

KIVBusyWindow::~KIVBusyWindow() = default;

KIVBusyWindow& BusyWindow()
{
    static KIVBusyWindow* window = new KIVBusyWindow;   // lives as long as the program
    return *window;
}

void ShowBusyMessage(const char* text, int ticks)
{
    BusyState& state = State();
    std::lock_guard lock(state.mutex);
    if (!text) {
        state.text.reset();
        state.mode = 0;
        return;
    }
    state.text = text;
    if (ticks != 0) {
        state.mode = ticks;
        state.position = 0;
        state.blockVisible = false;
    } else {
        // A block already moving keeps its step and direction, so a run of new texts does not
        // throw it back to the left.
        if (state.mode == 0) {
            state.mode = 1;
            state.position = 0;
        }
        state.blockVisible = true;
    }
}

void BusyWindowTick()
{
    KIVBusyWindow& window = BusyWindow();
    BusyState& state = State();
    std::unique_lock lock(state.mutex);
    if (!state.text) {
        lock.unlock();
        window.message->label(nullptr);
        if (window.shown())
            window.hide();
        return;
    }
    // The tick that opens the window does not advance the position, so the animation or the count
    // starts from its first step.
    if (!window.shown()) {
        const bool first = !state.placed;
        state.placed = true;
        if (first)
            PlaceOnFirstMessage(window);
    } else if (state.mode > 1) {
        // From a hidden window with ticks 3, the first tick shows the message, two more count to
        // 2, the fourth clears the text and the fifth hides the window.
        if (++state.position >= state.mode) {
            state.mode = 0;
            state.position = 0;
            state.text.reset();
        }
    } else {
        state.position += state.mode;
        if (state.position >= kLastStep)
            state.mode = -1;
        else if (state.position <= 0)
            state.mode = 1;
    }
    // The text may have been cleared just above, hence the fallback. Everything the widgets need
    // is copied before the unlock, so bus threads do not wait for the drawing.
    const std::string text = state.text.value_or("");
    window.busyBox->mode = state.mode;
    window.busyBox->position = state.position;
    const bool blockVisible = state.blockVisible;
    lock.unlock();

    // The label needs its own copy because the string here ends with this call.
    window.message->copy_label(text.c_str());
    if (blockVisible)
        window.busyBox->show();
    else
        window.busyBox->hide();
    if (!window.shown())
        window.show();
    window.busyBox->redraw();
    window.message->redraw();
}
