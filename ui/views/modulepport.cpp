// modulepport.cpp — the motor-port view (kind 10): relays and shutters of the P-Port, two port options, relay comments and motor run times.
#include "ui/views/modulepport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/comments/commentlines.h"
#include "database/access/parameteraccess.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/viewframe/viewstore.h"
#include "telegramtexts/moduleidentity.h"
#include "ui/kit/callbackindex.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/modulecomment.h"
#include "ui/views/viewelementcomment.h"
#include "ui/views/viewmodule.h"
#include "ui/views/viewstexts.h"

namespace {

constexpr int kMotorHeaderTexts[] = {Text::kMotorRunTimes, Text::kRunTimeUp, Text::kRunTimeDown};
// Option A and option B are two bits of the same port mask byte, so each check button is bound to
// its own bit and not to the whole byte.
constexpr std::uint8_t kOptionABit = 0x4;
constexpr std::uint8_t kOptionBBit = 0x8;
// From firmware kFirstWithPPort on, these hardware types show the relay type label in place of the
// shutter, time limit, delay and positioning options. The single-motor types below are a subset of
// this list, so a type added there normally belongs here too.
constexpr int kRelayTypes[] = {7, 11, 17, 18, 19, 23, 25, 26, 27, 31};
constexpr int kSingleMotorTypes[] = {25, 27, 31};
// The position in this list is the value kept in config.switchDelay: index 0 stands for "1,1 s"
// and index 3 for "100 ms". Reordering the texts would change the meaning of stored settings.
constexpr const char* kSwitchDelays[] = {"1,1 s", "500 ms", "300 ms", "100 ms"};
constexpr const char* kRunTimeTip = "0 | 0.5 - 200.0 s";
constexpr const char* kSecondTimeTip = "0 | 0.5 - 50.0 s";
constexpr int kRunTimeMax = 200;
constexpr int kSecondTimeMax = 50;
// In seconds, and applied when the fields are stored, whereas kShownTimeMin below is in hundredths
// of a second: 50 is the 0.5 s named in the tips.
constexpr double kStoredTimeMax = 210;
constexpr int kShownTimeMin = 50;
// Zero-based, so this is the fourth motor. Its run time sits in times[3] and its second time in
// times[4 + 3].
constexpr int kSingleMotorSlot = 3;
constexpr std::uint8_t kNoDelay = 255;

template <std::size_t N>
bool ListHolds(const int (&list)[N], int value) { return std::find(std::begin(list), std::end(list), value) != std::end(list); }

void ShowPPortIf(Fl_Widget& widget, bool shown) { shown ? widget.show() : widget.hide(); }
void ActivatePPortIf(Fl_Widget& widget, bool active) { active ? widget.activate() : widget.deactivate(); }

Fl_Check_Button* PortCheck(int x, int y, int text, Fl_Callback* callback)
{
    auto* button = new Fl_Check_Button(x, y, 250, 18);
    // copy_label keeps its own copy of the text, so the label does not depend on the string that
    // LangText hands over.
    button->copy_label(LangText(text).c_str());
    button->callback(callback);
    return button;
}

KIVInput* MotorTimeField(int x, int y, int labelX, const std::string& label, int maximum, const char* tip)
{
    auto* field = new KIVInput(x, y, 50, 18, labelX, 60, nullptr);
    field->copy_label(label.c_str());
    field->numeric = true;
    field->allowDecimals = true;
    field->minValue = 0;
    field->maxValue = maximum;
    field->SetUnit("s", 30);
    field->copy_tooltip(tip);
    // The callback runs on leaving the field or pressing Enter, not on each key. OnMotorTimeEdited
    // rewrites the text, which would disturb typing if it ran at every keystroke.
    field->when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
    field->callback(ViewCallback<ModulePPort, &ModulePPort::OnMotorTimeEdited>);
    return field;
}

// Accepts a decimal comma as well as a point, so "1,5" gives 1.5. strtod reads the leading number
// and ignores what follows; a text without a number, including an empty one, gives 0.
double ReadTimeText(const char* text)
{
    std::string copy(text);
    std::replace(copy.begin(), copy.end(), ',', '.');
    return std::strtod(copy.c_str(), nullptr);
}

}  // namespace

// Turns seconds as typed into whole hundredths, cutting off further digits: "12,345" gives 1234.
// An empty text counts as 0.001 s, which is 0.1 hundredths and so becomes 0. For "0.29" the
// product is slightly under 29, and the lift keeps it from being cut to 28.
int MotorTimeHundredths(const char* text)
{
    const double seconds = *text == '\0' ? 0.001 : ReadTimeText(text);
    // A small lift keeps typed hundredths whole that binary fractions put just below.
    return static_cast<int>(std::trunc(seconds * 100 + 1e-6));
}

// Times under half a second count as no time: 49 gives "0", 50 gives "0.50" and 1250 gives
// "12.50".
std::string MotorTimeText(int hundredths)
{
    return hundredths >= kShownTimeMin ? fmt::format("{:.2f}", hundredths / 100.0) : std::string("0");
}

ModulePPort::ModulePPort() : PoolGroup(0, 4, 540, 380)
{
    kind = kPPortViewKind;
    title = LangText(Text::kPPortConfiguration);
    // FLTK places children in window coordinates, not relative to their group, so every position
    // below adds the view's own origin.
    const int X = x();
    const int Y = y();
    // Constructing a group makes it the current one: each widget created from here to
    // portFrame->end() becomes its child and disappears with it when the frame is hidden.
    portFrame = new Fl_Group(X + 5, Y + 24, 530, 352);
    portFrame->box(FL_ENGRAVED_FRAME);
    shutters1To4 = PortCheck(X + 20, Y + 80, Text::kShutters1To4, ViewCallback<ModulePPort, &ModulePPort::ShuttersToggled>);
    shutters5To8 = PortCheck(X + 20, Y + 128, Text::kShutters5To8, ViewCallback<ModulePPort, &ModulePPort::ShuttersToggled>);
    timeLimit = PortCheck(X + 20, Y + 176, Text::kTimeLimit, PoolGroupChangedCallback);
    switchDelay = new KIVChoice(X + 20, Y + 200, 80, 18);
    switchDelay->copy_label(LangText(Text::kSwitchingDelay).c_str());
    switchDelay->align(FL_ALIGN_RIGHT);
    for (const char* delay : kSwitchDelays)
        switchDelay->add(delay, 0, nullptr, nullptr, FL_MENU_VALUE);
    switchDelay->callback(PoolGroupChangedCallback);
    positioning = PortCheck(X + 20, Y + 224, Text::kPositioning, PoolGroupChangedCallback);
    optionA = PortCheck(X + 20, Y + 272, Text::kOptionA, PoolGroupChangedCallback);
    optionB = PortCheck(X + 20, Y + 296, Text::kOption2, PoolGroupChangedCallback);
    // Relays stand in two rows of four. Relay 6 has n = 5, so c = 1 and it lands at X + 160 in the
    // row at Y + 344. The index travels as callback data, so one handler serves all the relays.
    for (int n = 0; n < kPPortRelays; ++n) {
        const int c = n % 4;
        auto* comment = new KIVOutput(X + 30 + 130 * c, Y + (n < 4 ? 320 : 344), 100, 18, X + 20 + 130 * c, 20, nullptr);
        comment->copy_label(fmt::format("{:d}", n + 1).c_str());
        comment->SetClickCallback(ViewRowCallback<ModulePPort, &ModulePPort::EditRelayComment>, IndexAsData(n));
        relayComments[static_cast<std::size_t>(n)] = comment;
    }
    motorHeaders[0] = new KIVLabel(X + 300, Y + 32, 200, 18, nullptr);
    motorHeaders[1] = new KIVLabel(X + 300, Y + 56, 130, 18, nullptr);
    motorHeaders[2] = new KIVLabel(X + 440, Y + 56, 80, 18, nullptr);
    for (std::size_t h = 0; h < motorHeaders.size(); ++h)
        motorHeaders[h]->copy_label(LangText(kMotorHeaderTexts[h]).c_str());
    for (int m = 0; m < kPPortMotors; ++m) {
        const int y = Y + 80 + 24 * m;
        const auto slot = static_cast<std::size_t>(m);
        runTimes[slot] = MotorTimeField(X + 360, y, X + 300, fmt::format("{} {:d}", LangText(Text::kMotor), m + 1),
                                        kRunTimeMax, kRunTimeTip);
        secondTimes[slot] = MotorTimeField(X + 440, y, X + 380, " ", kSecondTimeMax, kSecondTimeTip);
    }
    portFrame->end();
    // The relays button and the relay-type label stay beside the frame, which they show and hide.
    relays = PortCheck(X + 20, Y + 32, Text::kRelay, ViewCallback<ModulePPort, &ModulePPort::RelaysToggled>);
    relayTypeLabel = new KIVLabel(X + 20, Y + 56, 250, 18, nullptr);
    relayTypeLabel->copy_label(LangText(Text::kRelayType).c_str());
    relayTypeLabel->hide();
    end();
    // Must come last, because the bindings take the widget pointers as they are now.
    BindFields();
}

bool ModulePPort::SingleMotor() const { return ListHolds(kSingleMotorTypes, hardwareType_); }

// Both the hardware type and the firmware have to fit. A listed type with older firmware is
// treated as an ordinary motor port and shows the shutter options.
bool ModulePPort::RelayType() const
{
    return ListHolds(kRelayTypes, hardwareType_) && firmware_ >= kFirstWithPPort;
}

// Runs once, from the constructor, before a module is known. Whatever depends on the module is
// therefore a condition evaluated later: the relay part and the times from the shown data, the
// firmware through the captured this. Load has to set those members before the bindings are used.
void ModulePPort::BindFields()
{
    const auto relayPart = [](const PPortShown& shown) { return shown.config.relayPart != 0; };
    BindCheck(fields_, relays, [](auto& shown) -> auto& { return shown.config.relayPart; });
    fields_.BindWhile(relayPart, RelayPartFields());
    BindBits(fields_, optionA, [](auto& shown) -> auto& { return shown.port.mask; }, kOptionABit);
    BindBits(fields_, optionB, [](auto& shown) -> auto& { return shown.port.mask; }, kOptionBBit);
    fields_.BindWhile([](const PPortShown& shown) { return shown.timesShown; }, RunTimeFields());
}

FieldBindings<PPortShown> ModulePPort::RelayPartFields()
{
    FieldBindings<PPortShown> fields;
    BindCheck(fields, shutters1To4, [](auto& shown) -> auto& { return shown.config.shutterMode1To4; });
    BindCheck(fields, shutters5To8, [](auto& shown) -> auto& { return shown.config.shutterMode5To8; });
    // Older firmware keeps the module's own bytes of the options it lacks.
    FieldBindings<PPortShown> relayTimer;
    BindCheck(relayTimer, timeLimit, [](auto& shown) -> auto& { return shown.config.timeLimit; });
    fields.BindWhile([this](const PPortShown&) { return firmware_ >= kFirstWithRelayTimer; }, relayTimer);
    BindChoiceIndex(fields, switchDelay, [](auto& shown) -> auto& { return shown.config.switchDelay; }, kNoDelay);
    FieldBindings<PPortShown> positioningFields;
    BindCheck(positioningFields, positioning, [](auto& shown) -> auto& { return shown.config.motorPositioning; });
    fields.BindWhile([this](const PPortShown&) { return firmware_ >= kFirstWithPositioning; }, positioningFields);
    return fields;
}

// One run of slots covers both columns, the run times first and the second times after them. With
// four motors, slot 1 is the run time of motor 2 and slot 5 its second time. The order has to
// match the layout of shown.times.
FieldBindings<PPortShown> ModulePPort::RunTimeFields()
{
    FieldBindings<PPortShown> fields;
    for (std::size_t slot = 0; slot < 2 * kPPortMotors; ++slot) {
        KIVInput* field = slot < kPPortMotors ? runTimes[slot] : secondTimes[slot - kPPortMotors];
        fields.Bind<KIVInput>(
            field,
            [slot](KIVInput& w, const PPortShown& shown) {
                // Shows the stored hundredths as they are, 1250 as "12.50". Small values are not
                // turned into "0" here; that happens only after an edit.
                w.value(fmt::format("{:.2f}", shown.times[slot] / 100.0).c_str());
            },
            [slot](const KIVInput& w, PPortShown& shown) {
                // Limits the seconds before converting to hundredths, so "250" is stored as 21000
                // and a negative number as 0. The small addition serves the same purpose as in
                // MotorTimeHundredths.
                shown.times[slot] =
                    static_cast<std::int32_t>(std::clamp(ReadTimeText(w.value()), 0.0, kStoredTimeMax) * 100 + 1e-6);
            });
    }
    return fields;
}

// Identity comes first, since the binding conditions and the visibility rules read firmware_,
// hardwareType_ and extendedMotors_. Then the records are read, the fields filled, and only then
// the visibility settled, because that step looks at the check buttons' new values.
void ModulePPort::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kPPortConfiguration);
    AllModuleData& model = LiveModel();
    const ModuleIdentity identity = ViewModuleIdentity(*this);
    firmware_ = identity.firmwareDate;
    hardwareType_ = identity.hardwareType;
    extendedMotors_ = identity.HasExtendedMotorFunctions();
    // The data may come from another address than the view's own, depending on the mode, while the
    // identity above is always taken for the view itself.
    const ViewModuleAddress from = ViewLoadSource(segment, module, mode);
    PPortShown shown;
    GetPPortConfig(model, from.segment, from.module, shown.config);
    GetPortConfig(model, from.segment, from.module, shown.port);
    // Without extended motor functions the run times are not even read. With them, the times count
    // as shown if the read succeeds, or in any case when defaults are loaded.
    shown.timesShown = extendedMotors_ &&
                       (GetMotorRunTimes(model, from.segment, from.module, shown.times) || mode == kViewLoadDefaults);
    // A single motor keeps its times in the fourth motor's slots; its one field shows them.
    if (SingleMotor()) {
        // Moves slot 3 to 0 and slot 7 to 4, then empties the sources. A run time of 1200 and a
        // second time of 300 end up in the first row's two fields. SaveContent undoes this, so
        // both places have to change together.
        shown.times[0] = shown.times[kSingleMotorSlot];
        shown.times[4] = shown.times[4 + kSingleMotorSlot];
        shown.times[kSingleMotorSlot] = 0;
        shown.times[4 + kSingleMotorSlot] = 0;
    }
    fields_.Load(shown);
    ShowPortParts(shown.config.relayPart != 0);
    for (int n = 0; n < kPPortRelays; ++n)
        ShowRelayComment(n, mode);
    // Only loading the module's own data clears the changed mark here; the other modes leave it as
    // it is.
    if (mode == kViewLoadOwn)
        SetChanged(false);
    redraw();
}

// UpdateRelayMode has to run first. The firmware checks then only narrow its result: visible()
// returns the widget's own flag, so an option already hidden for a relay type stays hidden
// whatever the firmware.
void ModulePPort::ShowPortParts(bool relayPart)
{
    UpdateRelayMode();
    if (relayPart) {
        ShowPPortIf(*timeLimit, firmware_ >= kFirstWithRelayTimer && timeLimit->visible());
        ShowPPortIf(*positioning, firmware_ >= kFirstWithPositioning && positioning->visible());
    }
    for (KIVLabel* header : motorHeaders)
        ShowPPortIf(*header, extendedMotors_);
    if (!extendedMotors_) {
        for (int m = 0; m < kPPortMotors; ++m) {
            runTimes[static_cast<std::size_t>(m)]->hide();
            secondTimes[static_cast<std::size_t>(m)]->hide();
        }
    }
    UpdateShutterState();
}

// Works from the current state of the relays button, so it serves both loading and clicking. With
// relays off the whole frame goes, except for a single motor, whose time fields lie inside it and
// stay usable without the relay part.
void ModulePPort::UpdateRelayMode()
{
    const bool on = relays->value() != 0;
    if (!on && !SingleMotor()) {
        relayTypeLabel->hide();
        portFrame->hide();
        return;
    }
    portFrame->show();
    const bool relayType = RelayType();
    ShowPPortIf(*relayTypeLabel, relayType);
    for (Fl_Widget* widget : {static_cast<Fl_Widget*>(shutters1To4), static_cast<Fl_Widget*>(shutters5To8)})
        ShowPPortIf(*widget, !relayType);
    for (Fl_Widget* widget : {static_cast<Fl_Widget*>(timeLimit), static_cast<Fl_Widget*>(switchDelay),
                              static_cast<Fl_Widget*>(positioning)})
        ShowPPortIf(*widget, !relayType);
    // Past the early return this is false only for a single-motor relay type with relays off: the
    // options and relay comments go, and the motor times remain.
    const bool relayRows = !relayType || on;
    ShowPPortIf(*optionA, relayRows);
    ShowPPortIf(*optionB, relayRows);
    for (KIVOutput* comment : relayComments)
        ShowPPortIf(*comment, relayRows);
    if (!extendedMotors_) {
        for (KIVLabel* header : motorHeaders)
            header->hide();
        for (int m = 0; m < kPPortMotors; ++m) {
            runTimes[static_cast<std::size_t>(m)]->hide();
            secondTimes[static_cast<std::size_t>(m)]->hide();
        }
    } else if (SingleMotor()) {
        // With just one motor the label needs no number, and the remaining rows are hidden.
        runTimes[0]->copy_label(LangText(Text::kMotor).c_str());
        for (int m = 1; m < kPPortMotors; ++m) {
            runTimes[static_cast<std::size_t>(m)]->hide();
            secondTimes[static_cast<std::size_t>(m)]->hide();
        }
    }
    redraw();
}

// The delay, time limit and positioning apply to both shutter halves, so one checked half is
// enough to enable them. With only shutters 5 to 8 checked, they are active, motors 3 and 4 can be
// edited, and motors 1 and 2 are greyed out.
void ModulePPort::UpdateShutterState()
{
    const bool lower = shutters1To4->value() != 0;
    const bool upper = shutters5To8->value() != 0;
    for (Fl_Widget* widget : {static_cast<Fl_Widget*>(timeLimit), static_cast<Fl_Widget*>(switchDelay),
                              static_cast<Fl_Widget*>(positioning)})
        ActivatePPortIf(*widget, lower || upper);
    // Hidden headers mean the module has no extended motor functions, so there are no time fields
    // to enable.
    if (!motorHeaders[0]->visible())
        return;
    for (int m = 0; m < kPPortMotors; ++m) {
        // Motors 1 and 2 follow the first shutter half, motors 3 and 4 the second. A single
        // motor's field is active regardless of the check buttons, which its view may not show.
        const bool active = m < 2 ? lower || SingleMotor() : upper;
        ActivatePPortIf(*runTimes[static_cast<std::size_t>(m)], active);
        ActivatePPortIf(*secondTimes[static_cast<std::size_t>(m)], active);
    }
}

void ModulePPort::RelaysToggled()
{
    UpdateRelayMode();
    UpdateShutterState();
    SetChanged(true);
}

void ModulePPort::ShuttersToggled()
{
    UpdateShutterState();
    SetChanged(true);
}

void ModulePPort::ShowRelayComment(int relay, int mode)
{
    ShowCommentOrHint(*relayComments[static_cast<std::size_t>(relay)],
                      LoadViewElementComment(*this, CommentKind::kRelay, relay, 0, mode));
}

void ModulePPort::EditRelayComment(int relay)
{
    if (EditViewElementComment(*this, CommentKind::kRelay, relay, 0))
        ShowRelayComment(relay, 0);
}

// Writes the value back in its normal form, so the user sees at once what became of the input:
// "12,5" turns into "12.50", and "0,4" into "0" because it is under half a second.
void ModulePPort::OnMotorTimeEdited(KIVInput& field)
{
    field.value(MotorTimeText(MotorTimeHundredths(field.value())).c_str());
    SetChanged(true);
}

// Relies on the members set by the last Load. The current records are read first and the fields
// laid over them, so settings that no active binding writes keep the module's values.
void ModulePPort::SaveContent(bool toClipboard)
{
    AllModuleData& model = LiveModel();
    PPortShown shown;
    GetPPortConfig(model, segment, module, shown.config);
    GetPortConfig(model, segment, module, shown.port);
    // Unlike in Load, no successful read is needed: times typed for a module that had none are
    // stored as well.
    shown.timesShown = extendedMotors_;
    fields_.Store(shown);
    // The reverse of the move in Load: the first row's times go back to slots 3 and 7, and slots 0
    // and 4 are emptied.
    if (SingleMotor()) {
        shown.times[kSingleMotorSlot] = shown.times[0];
        shown.times[4 + kSingleMotorSlot] = shown.times[4];
        shown.times[0] = 0;
        shown.times[4] = 0;
    }
    // With the relay part off, every relay comment is stored as empty, so switching relays off and
    // saving drops the texts.
    const bool on = shown.config.relayPart != 0;
    ViewStore store(*this, toClipboard);
    for (int n = 0; n < kPPortRelays; ++n) {
        const KIVOutput& comment = *relayComments[static_cast<std::size_t>(n)];
        store.Comment(CommentKind::kRelay, n, 0, on ? ShownComment(comment) : std::string{});
    }
    // Run times are written only for modules with extended motor functions, the same condition
    // under which they are read.
    if (extendedMotors_)
        store.Put(shown.times, GetMotorRunTimes, SetMotorRunTimes);
    store.Put(shown.config, GetPPortConfig, SetPPortConfig);
    store.Put(shown.port, GetPortConfig, SetPortConfig);
    store.Finish();
}

PoolGroup* MakeModulePPort() { return new ModulePPort(); }
