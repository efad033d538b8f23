// statuswindow.h — the live state of one module while online: outputs, keys, relays, motors, LEDs, sums and counters, and buttons that act on the module.
#pragma once

#include <array>
#include <string>

#include <FL/Fl_Double_Window.H>
// Xlib names its return code type Status with a macro; it comes first here and goes, so the
// window's own name stays free wherever this header is seen.
#include <FL/x.H>
#undef Status

#include "buscommunication/statusrequests.h"
#include "database/queries/statusvalues.h"
#include "kivelements/screenplace.h"
#include "ui/services/toolwindows.h"

class Fl_Box;
class Fl_Button;
class Fl_Check_Button;
class Fl_Group;
class Fl_Widget;
class KIVIndexChoice;
class KIVOutput;
class PowerButton;

// Runs with interval 1 s; the pause toggle sets -1 and back to 1.
class Status : public Fl_Double_Window, public UpdateIntervalWindow {
public:
    static constexpr int kWidth = 690;
    static constexpr int kHeight = 544;

    Status(int segment, int module, const std::string& title, int x, int y);
    ~Status() override;

    void Show() override { ShowOnScreen(*this); }
    void Update(int flag, GatheredRequests& requests) override;
    void RefreshView() override;
    void HideWindow() override { hide(); }
    // Drops the module's queued status requests, leaves the registry and goes away.
    void hide() override;
    void RequestStatusBlocks(GatheredRequests& requests);

    struct OutputRow {
        Fl_Box* label = nullptr;
        KIVOutput* levelA = nullptr;
        PowerButton* power = nullptr;
        KIVOutput* levelB = nullptr;
        KIVOutput* ramp = nullptr;
        KIVOutput* valueE = nullptr;
        KIVOutput* valueD = nullptr;
        Fl_Check_Button* flag = nullptr;
    };
    std::array<OutputRow, 4> outputs{};
    std::array<std::array<Fl_Button*, 8>, 4> keys{};   // tables A-D
    KIVOutput* runTime = nullptr;
    Fl_Group* relayInputSection = nullptr;
    std::array<Fl_Button*, 8> relayInputs{};
    Fl_Group* relaySection = nullptr;
    std::array<Fl_Button*, 8> relays{};
    std::array<Fl_Group*, 2> motorSections{};
    std::array<Fl_Box*, 4> motorLabels{};
    std::array<std::array<KIVOutput*, 4>, 4> motorFields{};
    std::array<std::array<Fl_Button*, 4>, 12> leds{};   // LED c, state s
    std::array<Fl_Box*, 6> sumLabels{};
    std::array<Fl_Box*, 6> sums{};
    Fl_Group* counterSection = nullptr;
    Fl_Button* requestBlocks = nullptr;
    std::array<std::array<KIVOutput*, 8>, 4> counters{};   // rows of 4, 4, 8 and 8 fields
    KIVIndexChoice* intervalChoice = nullptr;
    Fl_Button* pause = nullptr;

private:
    void Build();
    void BuildOutputs();
    void BuildKeys();
    void BuildRelays();
    void BuildMotors();
    void BuildLeds();
    void BuildSums();
    void BuildCounters();
    void ShowValues(const ModuleStatusValues& values, const ModuleIdentity& identity);
    void ShowOutputs(const ModuleStatusValues& values, const ModuleIdentity& identity);
    void ShowMotors(const ModuleStatusValues& values, const ModuleIdentity& identity);
    void ShowRelays(const ModuleStatusValues& values);
    void ShowCounters(const ModuleStatusValues& values);
    // Sends the command of a button with its follow-up status request.
    void SendCommand(std::uint8_t code, std::uint8_t byte6, std::uint8_t byte7, std::uint8_t followUp6,
                     std::int32_t followUpFrom);

    static void cb_key(Fl_Widget* widget, void* data);
    static void cb_relay(Fl_Widget* widget, void* data);
    static void cb_led(Fl_Widget* widget, void* data);
    static void cb_interval(Fl_Widget* widget, void* data);
    static void cb_pause(Fl_Widget* widget, void* data);
    static void cb_requestBlocks(Fl_Widget* widget, void* data);

    ModuleStatusRequests requests_;
};

// The running time as days, hours and minutes where above 0, and the seconds always: "1d1h1m1s".
std::string FormatRunTime(std::int64_t milliseconds);
