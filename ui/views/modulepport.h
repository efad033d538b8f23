// modulepport.h — the motor-port view: the P-Port's relays, shutter pairs and their options, the relay comments and the run times of up to four motors.
#pragma once

#include <array>

#include "database/parameterrecords.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"

class Fl_Check_Button;
class Fl_Group;
class KIVChoice;
class KIVInput;
class KIVLabel;
class KIVOutput;

inline constexpr int kPPortRelays = 8;
inline constexpr int kPPortMotors = 4;

// The typed text of a run-time field as whole hundredths of a second (commas read as points;
// an empty text counts as a thousandth), and how the field then shows it: below half a second "0".
int MotorTimeHundredths(const char* text);
std::string MotorTimeText(int hundredths);

// What the view's fields show: the P-Port and port configuration and the run times as the fields
// hold them (a single motor's times in the first field's slots), which count only while shown.
struct PPortShown {
    PPortRecord config;
    PortRecord port;
    MotorRunTimes times{};
    bool timesShown = false;
};

class ModulePPort : public PoolGroup {
public:
    ModulePPort();

    void Load(int segment, int module, int subIndex, int mode) override;
    void SaveContent(bool toClipboard) override;

    void UpdateRelayMode();
    void UpdateShutterState();
    // The relays or a shutter check box as the user switched it: the view is changed.
    void RelaysToggled();
    void ShuttersToggled();
    void ShowRelayComment(int relay, int mode);
    void EditRelayComment(int relay);
    void OnMotorTimeEdited(KIVInput& field);

    bool SingleMotor() const;
    bool RelayType() const;

    Fl_Check_Button* relays = nullptr;
    KIVLabel* relayTypeLabel = nullptr;
    Fl_Group* portFrame = nullptr;
    Fl_Check_Button* shutters1To4 = nullptr;
    Fl_Check_Button* shutters5To8 = nullptr;
    Fl_Check_Button* timeLimit = nullptr;
    KIVChoice* switchDelay = nullptr;
    Fl_Check_Button* positioning = nullptr;
    Fl_Check_Button* optionA = nullptr;   // port configuration byte 9, bit 0x4
    Fl_Check_Button* optionB = nullptr;   // port configuration byte 9, bit 0x8
    std::array<KIVOutput*, kPPortRelays> relayComments{};
    std::array<KIVLabel*, 3> motorHeaders{};
    std::array<KIVInput*, kPPortMotors> runTimes{};
    std::array<KIVInput*, kPPortMotors> secondTimes{};

private:
    void BindFields();
    FieldBindings<PPortShown> RelayPartFields();
    FieldBindings<PPortShown> RunTimeFields();
    // Shows the parts of the port the module's type, firmware and the loaded relay part have.
    void ShowPortParts(bool relayPart);

    FieldBindings<PPortShown> fields_;

    std::int32_t firmware_ = 0;
    int hardwareType_ = 0;
    bool extendedMotors_ = false;
};

PoolGroup* MakeModulePPort();
