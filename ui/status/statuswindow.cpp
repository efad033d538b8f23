// statuswindow.cpp — the status window's layout, its slow work, its hide and the commands of its buttons.
#include "ui/status/statuswindow.h"

#include <fmt/format.h>
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "protocol/commandcodes.h"
#include "ui/kit/helpcommand.h"
#include "ui/kit/intervalwindowparts.h"
#include "ui/kit/powerbutton.h"
#include "ui/status/statustexts.h"

namespace {

constexpr int kStatusCell = 18;
constexpr int kStatusFieldWidth = 55;
constexpr int kStatusLevelWidth = 61;   // a level field holds the widest level, "100.0%", whole
constexpr Fl_Color kStatusSectionBackground = 49;
// cb_key takes the command by row number, so the order must match the rows of keys, with one entry
// for each row.
constexpr std::uint8_t kKeyCommands[] = {0x19, 0x0C, 0x0D, 0x11};   // key tables A-D
// Marks a command without a follow-up request, so 0 cannot be used as the first byte of a real
// one.
constexpr std::uint8_t kNoFollowUp = 0;
// The state names as row headings, short enough for the room left of the LED grid.
constexpr int kLedStateTexts[] = {Text::kOff, Text::kChannelMode, Text::kOn, Text::kChannelInverted};
constexpr int kPausedInterval = UpdateIntervalThread::kPaused;
constexpr int kRunningInterval = 1;
constexpr int kTwoDigitLabelSize = 10;
// Twelve columns of 18 pixels end at 464 + 216 = 680, just inside the section's right edge at 685.
constexpr int kStatusGridX = 464;    // the LED and sum columns, right in their section
constexpr int kStateNameSize = 11;

// The FLTK group constructor makes the new group the current one, so widgets created afterwards
// become its children. The caller has to call end() on it, or the next section would land inside
// this one.
Fl_Group* StatusSection(int x, int y, int w, int h)
{
    auto* group = new Fl_Group(x, y, w, h);
    group->box(FL_ENGRAVED_FRAME);
    return group;
}

Fl_Button* StatusSquareButton(int x, int y)
{
    auto* button = new Fl_Button(x, y, kStatusCell, kStatusCell);
    button->box(FL_THIN_UP_BOX);
    // Both colours are the background, so a press does not look like a lit state before the first
    // values arrive. PaintStatusWidget keeps the pair equal later.
    button->color(kStatusSectionBackground, kStatusSectionBackground);
    return button;
}

KIVOutput* StatusField(int x, int y, int w = kStatusFieldWidth)
{
    return new KIVOutput(x, y, w, kStatusCell);
}

// Numbers start at 1 while the arrays start at 0. The callers place 12-pixel labels 3 pixels into
// each 18-pixel column, which centres them.
void StatusNumberLabels(int x, int y, int count, int step, int width)
{
    for (int i = 0; i < count; ++i) {
        Fl_Box* label = AddWindowLabel(x + step * i, y, width, kStatusCell, std::to_string(i + 1));
        // Two digits over a narrow column would touch their neighbours: "10", "11", "12" read apart.
        if (i + 1 >= 10 && step == kStatusCell)
            label->labelsize(kTwoDigitLabelSize);
    }
}

}  // namespace

Status::Status(int segment, int module, const std::string& title, int x, int y)
    : Fl_Double_Window(x, y, kWidth, kHeight),
      UpdateIntervalWindow(kStatusWindowKind, segment, module),
      requests_(segment, module)
{
    copy_label(title.c_str());
    Build();
    // Closes the window as the current group, so widgets created later elsewhere are not added to
    // it.
    end();
    // The first requests go out at once instead of at the next interval. Update runs under the
    // window's mutex and only gathers; sending happens after the lock is released, so the mutex is
    // not held meanwhile.
    GatheredRequests gathered;
    {
        std::lock_guard lock(WindowMutex());
        Update(0, gathered);
    }
    SendGatheredRequests(gathered);
}

Status::~Status()
{
    // Covers a window that is destroyed without hide(), since the update thread must not keep a
    // pointer to it. The check is for the case that the thread does not exist.
    if (ProgramUpdateThreadExists())
        ProgramUpdateThread().Unregister(this);
}

void Status::Build()
{
    AddTopStripe(*this);
    BuildOutputs();
    BuildKeys();
    BuildRelays();
    BuildMotors();
    BuildLeds();
    BuildSums();
    BuildCounters();
    intervalChoice = new KIVIndexChoice((w() - 78) / 2, h() - 35, 60, kStatusCell);
    intervalChoice->copy_label(LangText(Text::kInterval_2386).c_str());
    intervalChoice->AddItem(2, "2s");
    intervalChoice->AddItem(5, "5s");
    intervalChoice->AddItem(15, "15s");
    intervalChoice->SelectValue(15);
    intervalChoice->callback(cb_interval, this);
    intervalChoice->hide();
    pause = AddPauseToggle((w() - kStatusCell) / 2, h() - 35, kStatusCell, kStatusCell);
    pause->callback(cb_pause, this);
    AddHelpKey("Statusfenster.htm");
}

void Status::BuildOutputs()
{
    // The frame is closed at once and holds no children, so the rows belong to the window itself.
    // It must be created before them, because FLTK draws children in order and the frame would
    // otherwise cover them.
    StatusSection(5, 8, 680, 96)->end();
    const std::pair<int, int> headings[] = {{80, Text::kLevelA}, {170, Text::kLevelB}, {260, Text::kRamp_295},
                                            {350, Text::kSource_2375}, {440, Text::kValue_2377}, {530, Text::kMode_2376}};
    // The source heading is wider than the others to match the 82-pixel valueE field below it.
    for (const auto& [x, text] : headings)
        AddWindowLabel(x, 8, text == 2375 ? 82 : kStatusFieldWidth, kStatusCell, LangText(text));
    for (int r = 0; r < 4; ++r) {
        const int y = 26 + kStatusCell * r;
        OutputRow& row = outputs[static_cast<std::size_t>(r)];
        row.label = AddWindowLabel(10, y, kStatusFieldWidth, kStatusCell, FormatLangText(Text::kOutput_931, r + 1));
        row.levelA = StatusField(80, y, kStatusLevelWidth);
        // The first level field ends at 80 + 61 = 141, so the button starts one pixel behind it. A
        // wider level field would need this x moved as well.
        row.power = new PowerButton(142, y, Segment(), Module(), r);
        row.levelB = StatusField(170, y, kStatusLevelWidth);
        row.ramp = StatusField(260, y);
        row.valueE = StatusField(350, y, 82);
        row.valueD = StatusField(440, y, kStatusLevelWidth);
        row.flag = new Fl_Check_Button(530, y, kStatusFieldWidth, kStatusCell);
        // The mark only displays a bit of the module's value; inactive, it cannot be changed by a
        // click.
        row.flag->deactivate();
    }
}

void Status::BuildKeys()
{
    Fl_Group* section = StatusSection(5, 104, 330, 112);
    AddWindowLabel(10, 104, 200, kStatusCell, LangText(Text::kKeys_2378))->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    StatusNumberLabels(53, 122, 8, kStatusCell, 12);
    for (int r = 0; r < 4; ++r) {
        const int y = 140 + kStatusCell * r;
        AddWindowLabel(10, y, 40, kStatusCell, std::string(1, static_cast<char>('A' + r)))->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
        for (int k = 0; k < 8; ++k) {
            Fl_Button* key = StatusSquareButton(50 + kStatusCell * k, y);
            key->callback(cb_key, this);
            // Keys start inactive, so no command can be sent before ShowValues knows how many key
            // tables the module has.
            key->deactivate();
            keys[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] = key;
        }
    }
    // Wide enough for a running time of days: "45d12h15m59s".
    AddWindowLabel(212, 122, 120, kStatusCell, LangText(Text::kRunningTime));
    runTime = StatusField(212, 140, 120);
    section->end();
}

void Status::BuildRelays()
{
    relayInputSection = StatusSection(5, 216, 330, 80);
    AddWindowLabel(10, 224, 200, kStatusCell, LangText(Text::kBinaryInput))->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    StatusNumberLabels(53, 242, 8, kStatusCell, 12);
    // The inputs get no callback: they only show a state, while the relay buttons below also send
    // a command.
    for (std::size_t k = 0; k < relayInputs.size(); ++k)
        relayInputs[k] = StatusSquareButton(50 + kStatusCell * static_cast<int>(k), 260);
    relayInputSection->end();
    // ShowRelays activates this section and the relay section separately, each once the module's
    // record shows the matching part. An inactive group also blocks its children, so the relay
    // buttons cannot be clicked until then.
    relayInputSection->deactivate();
    relaySection = StatusSection(5, 296, 330, 80);
    AddWindowLabel(10, 304, 200, kStatusCell, LangText(Text::kRelay_2380))->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    StatusNumberLabels(53, 322, 8, kStatusCell, 12);
    for (std::size_t k = 0; k < relays.size(); ++k) {
        relays[k] = StatusSquareButton(50 + kStatusCell * static_cast<int>(k), 340);
        relays[k]->callback(cb_relay, this);
    }
    relaySection->end();
    relaySection->deactivate();
}

void Status::BuildMotors()
{
    Fl_Group* section = StatusSection(335, 104, 350, 112);
    AddWindowLabel(340, 104, 200, kStatusCell, LangText(Text::kMotor_2381))->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    const std::pair<int, int> headings[] = {{370, Text::kUp_2382}, {445, Text::kDown_2383}, {520, Text::kStep_2385}, {595, Text::kStop_2384}};
    for (const auto& [x, text] : headings)
        AddWindowLabel(x, 122, kStatusFieldWidth, kStatusCell, LangText(text));
    // Each pair of motors has its own inner group, so that ShowMotors can switch motors 1 and 2
    // apart from 3 and 4. The groups nest in the framed section because that one is not ended
    // until the last line.
    for (std::size_t part = 0; part < motorSections.size(); ++part) {
        const int top = 140 + 36 * static_cast<int>(part);
        motorSections[part] = new Fl_Group(340, top, 330, 36);
        for (std::size_t row = 0; row < 2; ++row) {
            // Part 1 with row 0 gives index 2, which is labelled "3".
            const std::size_t motor = 2 * part + row;
            const int y = top + kStatusCell * static_cast<int>(row);
            motorLabels[motor] = AddWindowLabel(340, y, 30, kStatusCell, std::to_string(motor + 1));
            for (std::size_t f = 0; f < 4; ++f)
                motorFields[motor][f] = StatusField(370 + 75 * static_cast<int>(f), y);
        }
        motorSections[part]->end();
        motorSections[part]->deactivate();
    }
    section->end();
}

void Status::BuildLeds()
{
    Fl_Group* section = StatusSection(335, 216, 350, 112);
    AddWindowLabel(340, 216, 200, kStatusCell, LangText(Text::kLED))->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    StatusNumberLabels(kStatusGridX + 3, 234, 12, kStatusCell, 12);
    // The state names fill the room left of the grid, in a smaller size than the headings.
    for (int s = 0; s < 4; ++s) {
        // The width of 464 - 342 = 122 ends the name at x 462, two pixels before the first LED
        // column.
        Fl_Box* name = AddWindowLabel(340, 252 + kStatusCell * s, kStatusGridX - 342, kStatusCell, LangText(kLedStateTexts[s]));
        name->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        name->labelsize(kStateNameSize);
    }
    // Columns are LEDs and rows are states. cb_led and ShowValues rely on this index order, and
    // the rows must follow the order of kLedStateTexts.
    for (std::size_t c = 0; c < leds.size(); ++c)
        for (std::size_t s = 0; s < 4; ++s) {
            leds[c][s] = StatusSquareButton(kStatusGridX + kStatusCell * static_cast<int>(c), 252 + kStatusCell * static_cast<int>(s));
            leds[c][s]->callback(cb_led, this);
        }
    section->end();
}

void Status::BuildSums()
{
    Fl_Group* section = StatusSection(335, 328, 350, 48);
    AddWindowLabel(340, 328, 80, kStatusCell, LangText(Text::kSums))->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const int x = kStatusGridX + kStatusCell * static_cast<int>(i);
        sumLabels[i] = AddWindowLabel(x + 3, 337, 12, kStatusCell, std::to_string(i + 1));
        // Sums are plain boxes because they cannot be clicked. ShowValues hides each one together
        // with its label when the module has fewer sums.
        sums[i] = new Fl_Box(FL_THIN_UP_BOX, x, 355, kStatusCell, kStatusCell, nullptr);
        sums[i]->color(kStatusSectionBackground);
    }
    section->end();
}

void Status::BuildCounters()
{
    counterSection = StatusSection(5, 376, 680, 120);
    AddWindowLabel(10, 384, 200, kStatusCell, LangText(Text::kCounter_1721))->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    requestBlocks = new Fl_Button(560, 384, 120, kStatusCell);
    requestBlocks->copy_label(LangText(Text::kRead).c_str());
    requestBlocks->callback(cb_requestBlocks, this);
    // The button needs two things before it can be clicked: its own flag, which cb_pause sets
    // while paused, and an active counter section, which ShowCounters provides.
    requestBlocks->deactivate();
    AddWindowLabel(250, 384, 200, kStatusCell, LangText(Text::kStatisticsBlocks))->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    StatusNumberLabels(120, 408, 8, 70, 70);
    // The second number is the count of fields in the row. Rows 0 and 1 fill only four of the
    // eight pointers and the rest stay null, so code walking through counters must respect the row
    // length.
    const std::pair<int, int> rows[] = {{Text::kOutput, 4}, {Text::kCounter_390, 4}, {Text::kRelay, 8}, {Text::kBinaryInput, 8}};
    for (std::size_t r = 0; r < 4; ++r) {
        // Rows are 16 pixels apart although a field is 18 high, so neighbours overlap by two
        // pixels. The last row ends at 472 + 18 = 490, within the section that ends at 496.
        const int y = 424 + 16 * static_cast<int>(r);
        AddWindowLabel(10, y, 70, kStatusCell, LangText(rows[r].first))->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        for (int f = 0; f < rows[r].second; ++f)
            counters[r][static_cast<std::size_t>(f)] = StatusField(120 + 70 * f, y, 70);
    }
    counterSection->end();
    counterSection->deactivate();
}

// The flag is ignored. Requests are only added to the given collection and the caller sends them;
// the callers here hold the window's mutex during the call.
void Status::Update(int, GatheredRequests& requests)
{
    requests_.Update(requests);
}

void Status::RequestStatusBlocks(GatheredRequests& requests)
{
    requests_.RequestStatusBlocks(requests);
}

void Status::hide()
{
    // Requests still queued for this module would only serve a window that is going away. Leaving
    // the update thread has to come before the deletion, or the thread could call into a freed
    // window.
    RemoveStatusRequests(Segment(), Module());
    if (ProgramUpdateThreadExists())
        ProgramUpdateThread().Unregister(this);
    Fl_Double_Window::hide();
    // Nobody keeps a hidden status window: the next open for the module makes a new one.
    Fl::delete_widget(this);
}

void Status::SendCommand(std::uint8_t code, std::uint8_t byte6, std::uint8_t byte7, std::uint8_t followUp6,
                         std::int32_t followUpFrom)
{
    const auto& identity = requests_.Identity();
    std::optional<std::array<std::uint8_t, 2>> followUp;
    // The follow-up goes along only if one is given, the identity is already known and the
    // firmware is new enough. Otherwise the command is sent alone, and the new state shows up with
    // a later status. The second follow-up byte is 0.
    if (followUp6 != kNoFollowUp && identity && identity->GetFirmwareDate() >= followUpFrom)
        followUp = std::array<std::uint8_t, 2>{followUp6, 0};
    SendStatusCommand(Segment(), Module(), code, byte6, byte7, followUp);
}

void Status::cb_key(Fl_Widget* widget, void* data)
{
    // The pressed button is found by comparing pointers, and its place in the array gives the
    // command. The row selects the code and the column a single bit: the third key of table B
    // sends 0x0C with byte 7 = 0x04.
    auto* window = static_cast<Status*>(data);
    for (std::size_t r = 0; r < window->keys.size(); ++r)
        for (std::size_t k = 0; k < 8; ++k)
            if (window->keys[r][k] == widget)
                window->SendCommand(kKeyCommands[r], 0, static_cast<std::uint8_t>(1u << k), 0xFD, kFirstWithStatusClock);
}

void Status::cb_relay(Fl_Widget* widget, void* data)
{
    // The mask has one bit for the clicked relay, so relay 4 sends 0x08. No follow-up request is
    // attached.
    auto* window = static_cast<Status*>(data);
    for (std::size_t k = 0; k < window->relays.size(); ++k)
        if (window->relays[k] == widget)
            window->SendCommand(ActuatorCommand::kRelayStates, 0, static_cast<std::uint8_t>(1u << k), kNoFollowUp, 0);
}

void Status::cb_led(Fl_Widget* widget, void* data)
{
    // The state is sent counting from 0 and the LED counting from 1: the button for LED 5 in the
    // third row sends byte 6 = 2 and byte 7 = 5.
    auto* window = static_cast<Status*>(data);
    for (std::size_t c = 0; c < window->leds.size(); ++c)
        for (std::size_t s = 0; s < 4; ++s)
            if (window->leds[c][s] == widget)
                window->SendCommand(LedCode::kLed, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(c + 1), 0xFE,
                                    kFirstWithLampStates);
}

void Status::cb_interval(Fl_Widget*, void* data)
{
    auto* window = static_cast<Status*>(data);
    const int index = window->intervalChoice->value();
    // The index follows the order in which Build adds the items 2, 5 and 15, and any other index
    // gives 5 s. A changed list needs a change here too.
    const int seconds = index == 0 ? 2 : index == 2 ? 15 : 5;
    // While paused the interval is left alone, because setting it would start the updates again.
    if (!window->pause->value())
        ProgramUpdateThread().SetInterval(window, seconds);
}

void Status::cb_pause(Fl_Widget*, void* data)
{
    auto* window = static_cast<Status*>(data);
    // FLTK has already switched the toggle when the callback runs, so a set value means that the
    // pause begins now.
    if (window->pause->value()) {
        window->requestBlocks->activate();
        ProgramUpdateThread().SetInterval(window, kPausedInterval);
        return;
    }
    window->requestBlocks->deactivate();
    // Resuming goes back to 1 s, whatever interval was in force before the pause.
    ProgramUpdateThread().SetInterval(window, kRunningInterval);
    GatheredRequests gathered;
    {
        std::lock_guard lock(window->WindowMutex());
        // Restart and the first Update share one lock, so the update thread cannot get in between
        // them. The direct Update asks for values at once instead of waiting for the next
        // interval.
        window->requests_.Restart();
        window->Update(0, gathered);
    }
    SendGatheredRequests(gathered);
}

void Status::cb_requestBlocks(Fl_Widget*, void* data)
{
    auto* window = static_cast<Status*>(data);
    GatheredRequests gathered;
    {
        // The button works only while paused, but the request state is shared with the update
        // thread, so the lock is taken here as well and released before sending.
        std::lock_guard lock(window->WindowMutex());
        window->RequestStatusBlocks(gathered);
    }
    SendGatheredRequests(gathered);
}
