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

// One above the highest number the fields accept (254), so the empty byte cannot be mistaken for a
// module number.
constexpr std::uint8_t kEventEmpty = 0xFF;
constexpr int kEventRowPitch = 64;

using ExtFields = FieldBindings<IPortExtSettingsRecord>;

// A module number 0-254; empty shows and stores the empty byte.
void BindEventNumber(ExtFields& fields, KIVInput* field, std::size_t byte)
{
    // The first lambda fills the field from the record on Load, the second writes it back on
    // Store. Both capture the offset by value because they run after this function has returned.
    fields.Bind<KIVInput>(
        field,
        [byte](KIVInput& f, const IPortExtSettingsRecord& record) {
            f.value(record[byte] == kEventEmpty ? "" : std::to_string(record[byte]).c_str());
            // ShowModesPanel hides the page's widgets before loading, so a bound field has to show
            // itself again.
            f.show();
        },
        [byte](const KIVInput& f, IPortExtSettingsRecord& record) {
            const std::string text = f.value();
            // Capped before the cast: a typed 300 becomes 255, the empty byte, where a plain cast
            // would wrap it to 44.
            record[byte] = text.empty() ? kEventEmpty
                                        : static_cast<std::uint8_t>(std::min(std::stoi(text), static_cast<int>(kEventEmpty)));
        });
}

// An event source picked from the list: the field holds its code and shows its text.
void BindEventSource(ExtFields& fields, KIVIndexedInput* field, std::size_t byte)
{
    fields.Bind<KIVIndexedInput>(
        field,
        [byte](KIVIndexedInput& f, const IPortExtSettingsRecord& record) {
            // Code and text are set together, because the store below reads back only the code;
            // the text is for display.
            f.selectedValue = record[byte];
            f.value(FormatEventSourceText(record[byte]).c_str());
            f.show();
        },
        [byte](const KIVIndexedInput& f, IPortExtSettingsRecord& record) {
            record[byte] = static_cast<std::uint8_t>(f.selectedValue);
        });
}

}  // namespace

// Places row r at y + 40 + 64 * r, so the third row starts at y + 168 and its second line lies 28
// lower. The widgets get no values here; BindEventRows ties them to the record.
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
        // One handler serves both columns: it receives the clicked field itself, so no row number
        // is passed.
        for (KIVIndexedInput* source : {row.source1, row.source2})
            source->SetClickCallback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnEventSourceClicked>, nullptr);
    }
}

// The record is laid out by column, not by row: bytes 0-5 belong to numberA, 6-11 to the choice,
// 12-17 to numberB, 18-23 to source1 and 24-29 to source2. The third row (r = 2) therefore uses
// bytes 2, 14, 8, 20 and 26.
void ModuleIPortDevice::BindEventRows(FieldBindings<IPortExtSettingsRecord>& fields)
{
    for (std::size_t r = 0; r < modes.events.size(); ++r) {
        const EventRowWidgets& row = modes.events[r];
        // The row's label holds no byte and only needs to become visible with its section.
        ShowOnLoad(fields, {row.number});
        BindEventNumber(fields, row.numberA, r);
        BindEventNumber(fields, row.numberB, 12 + r);
        BindShownChoice(fields, row.choice, RecordByte(6 + r));
        BindEventSource(fields, row.source1, 18 + r);
        BindEventSource(fields, row.source2, 24 + r);
    }
}

// Codes without a text are left out of the list, so an item's position can differ from its code;
// each item carries the code itself.
void ModuleIPortDevice::OnEventSourceClicked(KIVIndexedInput& field)
{
    KIVSelector& selector = EmptySelector();
    for (int code = 0; code <= kLastEventSource; ++code)
        if (const std::string text = FormatEventSourceText(code); !text.empty())
            selector.AddItem(code, text.c_str());
    // False means the view closed while the list was open. The field is then gone, so nothing of
    // the view may be touched.
    if (OpenSelectorAndWait(field))
        SetChanged(true);
}
