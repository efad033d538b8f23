// modulevariablesold.cpp — the older variables view: the two slot choices, their labels and their save.
#include "ui/views/modulevariablesold.h"

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/moduleareas.h"
#include "database/access/parameteraccess.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivlabel.h"
#include "ui/viewframe/viewstore.h"
#include "telegramtexts/nametables.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/viewmodule.h"
#include "ui/views/viewstexts.h"

namespace {

constexpr std::size_t kOldVariablesTitleSize = 49;
constexpr int kFirstTVar = 0;
constexpr int kFirstR1Var = 64;
constexpr int kSecondTVar = 48;
constexpr int kSecondR1Var = 32;
constexpr int kSecondR2Var = 16;
constexpr std::uint8_t kNoPortDevice = 0xFF;
constexpr const char* kSensorPortName = "KX/WKX";

constexpr std::uint8_t kNoOldChoice = 0xFF;

}  // namespace

ModuleVariablesOld::ModuleVariablesOld() : PoolGroup(0, 4, 770, 508)
{
    kind = kVariablesOldViewKind;
    auto* header = new KIVLabel(40, 16, 170, 18, nullptr);
    header->copy_label(LangText(Text::kModuleId_2330).c_str());
    header->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    first = new KIVIndexChoice(250, 48, 80, 18, 40, 170, LangText(Text::kFirst).c_str());
    first->AddItem(kFirstTVar, "TVar");
    first->AddItem(kFirstR1Var, "R1Var");
    first->value(0);
    first->callback(ViewCallback<ModuleVariablesOld, &ModuleVariablesOld::FirstChosen>);
    second = new KIVIndexChoice(250, 72, 80, 18, 40, 170, LangText(Text::kOldVariablesSecond).c_str());
    second->AddItem(kSecondTVar, "TVar");
    second->AddItem(kSecondR1Var, "R1Var");
    second->AddItem(kSecondR2Var, "R2Var");
    second->value(0);
    second->callback(PoolGroupChangedCallback);
    end();
    // A value no item carries (the unwritten preset) leaves the choice as it was.
    constexpr auto kept = UnknownChoiceValue::KeepsSelection;
    BindChoiceValue(fields_, first, [](auto& r) -> auto& { return r.bit6; }, kNoOldChoice, kept);
    BindChoiceValue(fields_, second, [](auto& r) -> auto& { return r.bits45; }, kNoOldChoice, kept);
}

void ModuleVariablesOld::FirstChosen()
{
    second->SelectValue(first->GetSelectedValue() == kFirstTVar ? kSecondTVar : kSecondR1Var);
    SetChanged(true);
}

void ModuleVariablesOld::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kVariables);
    CutUtf8(title, kOldVariablesTitleSize);
    VariablesOldRecord record;
    bool read = true;
    if (mode != kViewLoadDefaults) {
        const ViewModuleAddress source = ViewLoadSource(segment, module, mode);
        read = GetVariablesOld(LiveModel(), source.segment, source.module, record);
    }
    // What sits on the port is this module's own: a paste brings the two choices, not the
    // copied module's device, which would show a first value the store cannot keep.
    VariablesOldRecord own;
    if (read && mode == kViewLoadClipboard && GetVariablesOld(LiveModel(), segment, module, own)) {
        record.value = own.value;
        record.low = own.low;
    }
    if (!read) {
        record.bit6 = kFirstTVar;
        record.bits45 = kSecondTVar;
    } else if (record.low == 0 || record.value != kNoPortDevice) {
        // A device on the port, or a port without sensors, fixes the first value on R1Var.
        first->deactivate();
        first->copy_label(GetDeviceCodeName(record.value).c_str());
        record.bit6 = kFirstR1Var;
    } else {
        first->activate();
        first->copy_label(kSensorPortName);
    }
    fields_.Load(record);
    redraw();
}

void ModuleVariablesOld::SaveContent(bool toClipboard)
{
    VariablesOldRecord record;
    record.value = 0;
    record.low = 0;
    fields_.Store(record);
    ViewStore store(*this, toClipboard);
    store.Put(record, GetVariablesOld, SetVariablesOld);
    store.Finish();
}

PoolGroup* MakeModuleVariablesOld() { return new ModuleVariablesOld(); }
