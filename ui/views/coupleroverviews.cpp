// coupleroverviews.cpp — the coupler overview (segment id, coupling, behaviour choices, password) and the interface overview.
#include "ui/views/coupleroverviews.h"

#include <cstdlib>

#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/access/parameteraccess.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/viewstore.h"
#include "ui/kit/messageboxes.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/dialogs/modulepassworddialogs.h"
#include "ui/views/viewstexts.h"

namespace {

constexpr int kCouplerFirstSegmentId = 5;
constexpr int kCouplerLastSegmentId = 127;
constexpr std::uint8_t kCouplerOwnId = 255;      // byte 1: the coupler takes its own module id
constexpr std::uint8_t kCouplerNoChoice = 255;
constexpr int kCouplerLockedValue = 6;           // the behaviour only the newer couplers know
constexpr int kOlderCouplerType = 12;
constexpr std::uint8_t kNoPasswordByte = 0xFF;

struct CouplerChoiceItem {
    int value;
    int text;
};
constexpr CouplerChoiceItem kCouplerBehaviourItems[] = {{6, Text::kLocked_1997}, {0, Text::kNormal_1992}, {1, Text::kInverted_1993}, {2, Text::kPulse_1994}, {3, Text::kToggle_1995}, {4, Text::kDelay_1996}};
constexpr CouplerChoiceItem kCouplerSwitchItems[] = {{0, Text::kOff}, {2, Text::kSwitch_2002}, {3, Text::kDim_2003}};

template <std::size_t N>
KIVIndexChoice* AddCouplerChoice(int y, int w, int label, const CouplerChoiceItem (&items)[N])
{
    auto* choice = new KIVIndexChoice(360, y, w, 18, 20, 160, LangText(label).c_str());
    for (const CouplerChoiceItem& item : items)
        choice->AddItem(item.value, LangText(item.text));
    choice->callback(PoolGroupChangedCallback, choice);
    return choice;
}

Fl_Check_Button* AddCouplerCheck(int x, int y, int w, int h, int text)
{
    auto* check = new Fl_Check_Button(x, y, w, h);
    check->copy_label(LangText(text).c_str());
    check->callback(PoolGroupChangedCallback, check);
    return check;
}

// Takes the first item of the value out of the choice for good.
void RemoveCouplerChoiceValue(KIVIndexChoice& choice, int value)
{
    const int items = choice.size() - 1;
    for (int i = 0; i < items; ++i) {
        if (choice.values[static_cast<std::size_t>(i)] != value)
            continue;
        const int selected = choice.value();
        choice.remove(i);
        choice.values.erase(choice.values.begin() + i);
        choice.value(selected > i ? selected - 1 : selected == i ? -1 : selected);
        return;
    }
}

// The model reports a stored "own id" as the module id, and a coupling switched off with an id
// above the segment ids: neither is a segment id to edit.
std::string CouplerIdText(int id)
{
    return id == kCouplerOwnId || id > kCouplerLastSegmentId ? std::string() : fmt::format("{:d}", id);
}

// Whether storing `wanted` would change what the coupler does: the own id counts as the module
// id, and while the coupling is off its id is not stored.
bool SameCouplerMeaning(const CouplerSettings& held, const CouplerSettings& wanted, int module)
{
    const auto id = [module](const CouplerSettings& r) { return r.couplerId == kCouplerOwnId ? module : r.couplerId; };
    return held.enabled == wanted.enabled && (wanted.enabled == 0 || id(held) == id(wanted)) &&
           held.mode == wanted.mode && held.option == wanted.option && held.byte4 == wanted.byte4 &&
           held.flag5 == wanted.flag5;
}

}  // namespace

ModuleInterfaceOverview::ModuleInterfaceOverview() : ModuleBaseOverview(620, 224)
{
    kind = kInterfaceOverviewViewKind;
    ownChildren_ = children();
}

KIVOutput* ModuleInterfaceOverview::SegmentField() const
{
    return children() > ownChildren_ ? dynamic_cast<KIVOutput*>(child(ownChildren_)) : nullptr;
}

void ModuleInterfaceOverview::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    ModuleBaseOverview::Load(newSegment, newModule, newSubIndex, mode);
    if (KIVOutput* field = SegmentField())
        ShowOverviewSegment(*field, segment);
}

ModuleVhOverview::ModuleVhOverview() : ModuleBaseOverview(620, 416)
{
    kind = kCouplerOverviewViewKind;
    begin();
    new Fl_Box(FL_ENGRAVED_FRAME, 5, 216, 610, 192, nullptr);
    segmentId = new KIVInput(110, 224, 50, 18, 10, 95, LangText(Text::kSegment).c_str());
    segmentId->numeric = true;
    segmentId->minValue = kCouplerFirstSegmentId;
    segmentId->maxValue = kCouplerLastSegmentId;
    segmentId->maxChars = 3;
    segmentId->callback(PoolGroupChangedCallback, segmentId);
    segmentId->when(FL_WHEN_CHANGED);
    ownIdOption = AddCouplerCheck(180, 224, 100, 18, Text::kOwnId);
    ownIdOption->callback(ViewCallback<ModuleVhOverview, &ModuleVhOverview::OwnIdToggled>);
    couplingOffOption = AddCouplerCheck(180, 256, 100, 18, Text::kCoupling);
    couplingOffOption->callback(ViewCallback<ModuleVhOverview, &ModuleVhOverview::CouplingToggled>);
    password = new KIVOutput(110, 288, 50, 18, 10, 95, LangText(Text::kPassword).c_str());
    password->copy_tooltip(LangText(Text::kAccessCode).c_str());
    password->SetClickCallback(cb_modulePasswordField, nullptr);
    behaviourChoice = AddCouplerChoice(320, 120, Text::kBehaviour, kCouplerBehaviourItems);
    functionChoice = AddCouplerChoice(352, 180, Text::kCouplerFunction, kCouplerSwitchItems);
    modeChoice = AddCouplerChoice(384, 180, Text::kCouplerMode, kCouplerSwitchItems);
    activeOption = AddCouplerCheck(355, 224, 170, 20, Text::kActive);
    end();
    BindFields();
}

void ModuleVhOverview::BindFields()
{
    // The id stores first: a set own-id box then overrides whatever the id field holds.
    fields_.Bind<KIVInput>(
        segmentId, [](KIVInput& w, const CouplerShown& r) { w.value(CouplerIdText(r.settings.couplerId).c_str()); },
        [](const KIVInput& w, CouplerShown& r) {
            const std::string id = w.value();
            r.settings.couplerId = id.empty() ? kCouplerOwnId : static_cast<std::uint8_t>(std::atoi(id.c_str()));
        });
    fields_.Bind<Fl_Check_Button>(
        ownIdOption,
        [](Fl_Check_Button& w, const CouplerShown& r) {
            const int id = r.settings.couplerId;
            w.value(id == kCouplerOwnId || (r.older && id == r.module) ? 1 : 0);
        },
        [](const Fl_Check_Button& w, CouplerShown& r) {
            if (w.value() != 0)
                r.settings.couplerId = kCouplerOwnId;
        });
    BindCheck(fields_, couplingOffOption, [](auto& r) -> auto& { return r.settings.enabled; }, true);
    // A value no item carries leaves the choice as the user last saw it.
    const auto bindChoice = [this](KIVIndexChoice* choice, std::uint8_t CouplerSettings::*byte) {
        BindChoiceValue(fields_, choice, [byte](auto& r) -> auto& { return r.settings.*byte; }, kCouplerNoChoice,
                        UnknownChoiceValue::KeepsSelection);
    };
    bindChoice(behaviourChoice, &CouplerSettings::mode);
    bindChoice(functionChoice, &CouplerSettings::option);
    bindChoice(modeChoice, &CouplerSettings::byte4);
    // The other couplers show no such box: their byte goes back as it was read.
    FieldBindings<CouplerShown> newerFields;
    BindCheck(newerFields, activeOption, [](auto& r) -> auto& { return r.settings.flag5; });
    fields_.BindWhile([](const CouplerShown& r) { return r.newer; }, newerFields);
}

CouplerShown ModuleVhOverview::Shown() const
{
    return CouplerShown{loaded_, module, olderCoupler_, newerCoupler_};
}

void ModuleVhOverview::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    ModuleBaseOverview::Load(newSegment, newModule, newSubIndex, mode);
    AllModuleData& model = LiveModel();
    const ModuleIdentity identity = GetModuleIdentity(model, segment, module).value_or(ModuleIdentity{});
    newerCoupler_ = identity.GetFirmwareDate() >= kFirstWithNewerCoupler;
    olderCoupler_ = identity.hardwareType == kOlderCouplerType && !newerCoupler_;
    GetSegmentCouplerSettings(model, segment, module, loaded_);
    if (!newerCoupler_)
        RemoveCouplerChoiceValue(*behaviourChoice, kCouplerLockedValue);
    fields_.Load(Shown());

    olderCoupler_ ? ownIdOption->show() : ownIdOption->hide();
    newerCoupler_ ? activeOption->activate() : activeOption->deactivate();
    ApplyCouplingState();

    ModulePassword held{};
    held.fill(kNoPasswordByte);
    GetModulePassword(model, segment, module, held, ModuleData::PasswordKind::Current);
    password->value(held[0] != kNoPasswordByte ? "*****" : "");
    SetChanged(false);
    redraw();
}

void ModuleVhOverview::SaveContent(bool)
{
    // The overviews take part in no copy or paste: every store goes to the module itself.
    ViewStore store(*this, false);
    SaveNameAndComment(store);
    CouplerShown shown = Shown();
    fields_.Store(shown);
    loaded_ = shown.settings;
    const auto same = [this](const CouplerSettings& held, const CouplerSettings& wanted) {
        return SameCouplerMeaning(held, wanted, module);
    };
    store.PutCompared(same, loaded_, GetSegmentCouplerSettings, SetSegmentCouplerSettings);
    store.Finish();
}

// A coupling switched off keeps no segment id (the coupler stores none), so neither the id nor
// the own-id box takes an edit then: what the view shows is what comes back.
void ModuleVhOverview::ApplyCouplingState()
{
    const bool on = couplingOffOption->value() == 0;
    if (on && ownIdOption->value() == 0)
        segmentId->activate();
    else
        segmentId->deactivate();
    if (on && olderCoupler_)
        ownIdOption->activate();
    else
        ownIdOption->deactivate();
}

void ModuleVhOverview::CouplingToggled()
{
    ApplyCouplingState();
    SetChanged(true);
}

void ModuleVhOverview::OwnIdToggled()
{
    if (ownIdOption->value() != 0) {
        if (module > kCouplerLastSegmentId) {
            ownIdOption->value(0);
            ShowMessageBox(kErrorBox, LangText(Text::kModuleIdAbove127CannotServe));
            return;
        }
    } else {
        segmentId->value(module == kCouplerOwnId ? "" : fmt::format("{:d}", module).c_str());
    }
    ApplyCouplingState();
    SetChanged(true);
}

PoolGroup* MakeModuleInterfaceOverview() { return new ModuleInterfaceOverview(); }

PoolGroup* MakeModuleVhOverview() { return new ModuleVhOverview(); }
