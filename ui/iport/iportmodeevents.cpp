// iportmodeevents.cpp — the modes page's six event rows: two numbers, a choice and two event sources each.
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Select_Browser.H>
#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/kivselector.h"
#include "ui/iport/iporttexts.h"
#include "ui/kit/eventsourcetext.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/viewframe/viewrowcallback.h"

namespace {

constexpr std::uint8_t kEventEmpty = 0xFF;
constexpr int kEventRowPitch = 64;

void ShowEventNumber(KIVInput& field, std::uint8_t value)
{
    field.value(value == kEventEmpty ? "" : std::to_string(value).c_str());
    field.show();
}

std::uint8_t EventNumberOf(const KIVInput& field)
{
    const std::string text = field.value();
    if (text.empty())
        return kEventEmpty;
    return static_cast<std::uint8_t>(std::min(std::stoi(text), static_cast<int>(kEventEmpty)));
}

void ShowEventSource(KIVIndexedInput& field, std::uint8_t code)
{
    field.selectedValue = code;
    field.value(FormatEventSourceText(code).c_str());
    field.show();
}

}  // namespace

void ModuleIPortDevice::BuildEventRows(PageBuilder& build, int x, int y)
{
    for (int r = 0; r < kIPortEventRows; ++r) {
        EventRowWidgets& row = modes.events[static_cast<std::size_t>(r)];
        const int top = y + 40 + kEventRowPitch * r;
        row.number = new KIVLabel(x + 10, top, 30, 18, nullptr);
        row.number->copy_label(std::to_string(r + 1).c_str());
        row.numberA = build.Number(x + 90, top, 50, x + 40, 50, LangText(Text::kModule));
        row.numberB = build.Number(x + 210, top, 50, x + 160, 50, LangText(Text::kModule));
        for (KIVInput* number : {row.numberA, row.numberB}) {
            number->minValue = 0;
            number->maxValue = 254;
            number->maxChars = 3;
            number->callback(PoolGroupChangedCallback, number);
        }
        row.choice = build.Choice(x + 90, top + 28, 170, x + 10, 80, LangText(Text::kChoice));
        row.choice->AddItem(0, "---");
        for (int n = 1; n <= 4; ++n)
            row.choice->AddItem(n, FormatLangText(Text::kVariable_352, n));
        row.source1 = build.Indexed(x + 360, top, 250, LangText(Text::kEventSource));
        row.source2 = build.Indexed(x + 360, top + 28, 250, LangText(Text::kEvent));
        for (KIVIndexedInput* source : {row.source1, row.source2})
            source->SetClickCallback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnEventSourceClicked>, nullptr);
    }
}

void ModuleIPortDevice::LoadEventRows()
{
    const IPortExtSettingsRecord& record = extSettings;
    for (std::size_t r = 0; r < modes.events.size(); ++r) {
        EventRowWidgets& row = modes.events[r];
        row.number->show();
        ShowEventNumber(*row.numberA, record[r]);
        ShowEventNumber(*row.numberB, record[12 + r]);
        ShowChoiceValue(*row.choice, record[6 + r]);
        ShowEventSource(*row.source1, record[18 + r]);
        ShowEventSource(*row.source2, record[24 + r]);
    }
}

void ModuleIPortDevice::CollectEventRows()
{
    IPortExtSettingsRecord& record = extSettings;
    for (std::size_t r = 0; r < modes.events.size(); ++r) {
        const EventRowWidgets& row = modes.events[r];
        record[r] = EventNumberOf(*row.numberA);
        record[12 + r] = EventNumberOf(*row.numberB);
        TakeChoiceValue(*row.choice, record.bytes[6 + r]);
        record[18 + r] = static_cast<std::uint8_t>(row.source1->selectedValue);
        record[24 + r] = static_cast<std::uint8_t>(row.source2->selectedValue);
    }
}

void ModuleIPortDevice::OnEventSourceClicked(KIVIndexedInput& field)
{
    KIVSelector& selector = EmptySelector();
    for (int code = 0; code <= kLastEventSource; ++code)
        if (const std::string text = FormatEventSourceText(code); !text.empty())
            selector.AddItem(code, text.c_str());
    if (OpenSelectorAndWait(field))
        SetChanged(true);
}
