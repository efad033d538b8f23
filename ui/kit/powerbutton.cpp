// powerbutton.cpp — the output button's press timing and its power-symbol drawing.
#include "ui/kit/powerbutton.h"

#include <array>
#include <optional>

#include <FL/fl_draw.H>

#include "buscommunication/statusrequests.h"
#include "common/uitimer.h"

namespace {

// Turns pushing and releasing the button into commands for one module output. A push arms a timer:
// a release before it fires cancels it and sends kPressShort, otherwise OnHeld sends kPressHeld
// and the later release sends kPressEnded. holdPending_ tells the release which of the two
// happened.
constexpr std::array<std::uint8_t, 4> kOutputCommands = {0x04, 0x05, 0x03, 0x23};
constexpr std::uint8_t kOutputAction = 0xFD;
constexpr std::uint8_t kPressShort = 0x04;
constexpr std::uint8_t kPressHeld = 0x0C;
constexpr std::uint8_t kPressEnded = 0xFE;
constexpr int kButtonSize = 18;

}  // namespace

PowerButton::PowerButton(int x, int y, int segment, int module, int output)
    : Fl_Button(x, y, kButtonSize, kButtonSize), segment_(segment), module_(module), output_(output)
{
    box(FL_THIN_UP_BOX);
}

PowerButton::~PowerButton()
{
    // The timer holds a bare pointer to this button and must not fire after it is gone.
    CancelUiTimeout(OnHeld, this);
}

void PowerButton::Send(std::uint8_t action)
{
    std::optional<std::array<std::uint8_t, 2>> followUp;
    if (firmware_ >= kFirstWithOutputLevels)
        followUp = std::array<std::uint8_t, 2>{0xFB, 0x01};
    // output_ indexes a table of four without a check, so it must be 0..3.
    SendStatusCommand(segment_, module_, kOutputCommands[static_cast<std::size_t>(output_)], kOutputAction, action,
                      followUp);
}

void PowerButton::OnHeld(void* data)
{
    auto* button = static_cast<PowerButton*>(data);
    button->holdPending_ = false;
    button->Send(kPressHeld);
}

int PowerButton::handle(int event)
{
    if (event == FL_PUSH && active_r()) {
        pressed_ = true;
        holdPending_ = true;
        ArmUiTimeout(kHoldSeconds, OnHeld, this);
    } else if (event == FL_RELEASE && pressed_) {
        pressed_ = false;
        if (holdPending_) {
            CancelUiTimeout(OnHeld, this);
            holdPending_ = false;
            Send(kPressShort);
        } else {
            Send(kPressEnded);
        }
    }
    return Fl_Button::handle(event);
}

void PowerButton::draw()
{
    Fl_Button::draw();
    fl_color(labelcolor());
    // Angles run counterclockwise from three o'clock: 130 to 410 leaves an 80-degree gap centred
    // at the top, where the line goes.
    fl_arc(x() + 2, y() + 2, w() - 4, h() - 4, 130, 410);
    fl_line(x() + w() / 2, y() + 2, x() + w() / 2, y() + 10);
}
