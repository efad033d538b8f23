// iportmodes.cpp — the device view's modes page: the sections of the extended settings a device's part flags name.
#include <algorithm>
#include <utility>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Select_Browser.H>
#include <fmt/format.h>

#include "common/devicetimezone.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/iport/iportdevicedata.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivselector.h"
#include "ui/iport/iporttexts.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/viewframe/viewrowcallback.h"

namespace {

constexpr int kDmxFields = 4;          // per group
// The eight channel words lie back to back from here, two bytes each: the first at bytes 4-5, the
// last at 18-19.
constexpr int kDmxFirstByte = 4;
constexpr int kDmxLastChannel = 512;
// The one number above 512 that OnDmxChannelInput lets stand; it is stored as kDmxEmpty.
constexpr int kDmxNoChannelTyped = 65535;
constexpr std::uint16_t kDmxEmpty = 0xFFFF;
// This value and the one above it, 0xFFFF, both count as empty.
constexpr std::uint16_t kDmxFirstEmptyValue = 0xFFFE;
constexpr int kZoneIdByte = 8;
// Must differ from the list's indexes, which start at 0, and from -1, which ShowTimeZone uses for
// a zone that is not in the list.
constexpr int kNoZonePick = -2;        // the zone field's number while its list is open
constexpr std::uint8_t kNoNumber = 0xFF;

// The id is stored with its lowest byte first, so the loop starts at the highest: bytes 78 56 34
// 12 from byte 8 on give 0x12345678. An id of 0 means no zone is set.
std::uint32_t ZoneIdOf(const IPortExtSettingsRecord& record)
{
    std::uint32_t id = 0;
    for (int i = 3; i >= 0; --i)
        id = id << 8 | record[static_cast<std::size_t>(kZoneIdByte + i)];
    return id;
}

// Lines sort byte-wise with a '-' in the fifth place before a '+' there: "(UTC-05:00)" before "(UTC+01:00)".
std::string ZoneSortKey(std::string text)
{
    // '*' comes before '+' in ASCII while '-' comes after it, so the swap puts negative offsets
    // first. The result is only a sort key; the text shown is taken from the zone list. The size
    // test keeps index 4 inside short texts.
    if (text.size() > 4 && text[4] == '-')
        text[4] = '*';
    return text;
}

using ExtFields = FieldBindings<IPortExtSettingsRecord>;

// The int32 at the offset, shown by a choice whose items carry its values; nothing chosen keeps it.
void BindInt32Choice(ExtFields& fields, KIVIndexChoice* choice, std::size_t offset)
{
    fields.Bind<KIVIndexChoice>(
        choice,
        [offset](KIVIndexChoice& c, const IPortExtSettingsRecord& record) {
            ShowChoiceValue(c, record.Get<std::int32_t>(offset));
        },
        [offset](const KIVIndexChoice& c, IPortExtSettingsRecord& record) {
            // A negative index means no item is chosen, for example when the device holds a value
            // the list does not have. Writing then would replace that value.
            if (c.value() >= 0)
                record.Put<std::int32_t>(offset, c.GetSelectedValue());
        });
}

// A DMX channel 1-512 held as channel - 1; empty shows the empty values, and an emptied field
// keeps an empty value the device chose (0xFFFE) rather than inventing another.
void BindDmxChannel(ExtFields& fields, KIVInput* field, std::size_t offset)
{
    fields.Bind<KIVInput>(
        field,
        [offset](KIVInput& f, const IPortExtSettingsRecord& record) {
            const auto value = record.Get<std::uint16_t>(offset);
            // Stored 0 shows as 1 and 511 as 512; 0xFFFE and 0xFFFF show an empty field.
            f.value(value >= kDmxFirstEmptyValue ? "" : std::to_string(value + 1).c_str());
            f.show();
        },
        [offset](const KIVInput& f, IPortExtSettingsRecord& record) {
            const std::string text = f.value();
            // The old word is read before it is overwritten, as it decides what an emptied field
            // stores: 0xFFFE stays 0xFFFE, while a former channel such as 9 becomes 0xFFFF.
            const auto held = record.Get<std::uint16_t>(offset);
            std::uint16_t value = held >= kDmxFirstEmptyValue ? held : kDmxEmpty;
            if (!text.empty()) {
                const int number = std::stoi(text);
                // A typed 512 is stored as 511. 65535 is handled apart, because subtracting 1
                // would turn it into 0xFFFE, the other empty value.
                value = number == kDmxNoChannelTyped ? kDmxEmpty : static_cast<std::uint16_t>(number - 1);
            }
            record.Put<std::uint16_t>(offset, value);
        });
}

}  // namespace

// Builds the widgets of all sections, whatever the device type, many of them at the same position.
// Which ones are seen is decided later, when ModesFields binds the sections the part flags name
// and loading shows them.
void ModuleIPortDevice::BuildModesPanel(bool present)
{
    if (!BeginPageBuild(kModesPage, present)) {
        // Clears the widget pointers of a page that is not there. ShowModesPanel and
        // CollectModesPanel test modes.frequency for null to learn whether the page exists.
        if (!present)
            modes = {};
        return;
    }
    Fl_Group* group = PageGroup(kModesPage);
    const int x = group->x();
    const int y = group->y();
    PageBuilder build(*group);
    for (std::size_t i = 0; i < modes.ranges.size(); ++i) {
        modes.ranges[i] = build.Choice(x + 130, y + 48 + 32 * static_cast<int>(i), 150, x + 10, 120,
                                       LangText(Text::kIPortRanges[static_cast<int>(i)]));
        // The item number is the value kept in the record, so the order of the texts is part of
        // the data format: "0-20 mA" is stored as 1.
        int index = 0;
        for (const char* text : {"PT100/1000", "0-20 mA", "4-20 mA", "0-10 V"})
            modes.ranges[i]->AddItem(index++, text);
    }
    modes.frequency = build.Choice(x + 130, y + 48, 150, x + 10, 120, LangText(Text::kFrequency_2191));
    int frequencyIndex = 0;
    for (const char* text : {"100 Hz", "400 Hz", "600 Hz", "800 Hz", "1000 Hz"})
        modes.frequency->AddItem(frequencyIndex++, text);
    modes.outputMode = build.Choice(x + 130, y + 80, 220, x + 10, 120, LangText(Text::kMode_2192));
    // Positions in this list become the stored values: 0-2 for these three, 3-6 for the four
    // numbered channels, and from 7 on the texts of kIPortChannels. Inserting an entry anywhere
    // but at the end would change the meaning of saved values.
    std::vector<std::string> modeTexts = {LangText(Text::kChannels_2193), "RGBW", "HSB"};
    for (int n = 1; n <= 4; ++n)
        modeTexts.push_back(FormatLangText(Text::kChannel_2194, n));
    for (int n = 0; n < Text::kIPortChannels.count; ++n)
        modeTexts.push_back(LangText(Text::kIPortChannels[n]));
    for (std::size_t i = 0; i < modeTexts.size(); ++i)
        modes.outputMode->AddItem(static_cast<int>(i), modeTexts[i]);
    // Fields 0-3 form the left column and 4-7 the right one. For k = 5, row is 1 and second is
    // true, so the field sits at x + 420, y + 80, and ModesFields binds it to byte 14.
    for (int k = 0; k < 2 * kDmxFields; ++k) {
        const bool second = k >= kDmxFields;
        const int row = k % kDmxFields;
        const std::string label = second ? LangText(Text::kField) : FormatLangText(Text::kStartChannel, row + 1);
        KIVInput* field = build.Number(x + (second ? 420 : 130), y + 48 + 32 * row, 60, x + (second ? 300 : 10), 120, label);
        field->minValue = 0;
        field->maxValue = kDmxNoChannelTyped;
        field->maxChars = 5;
        field->tooltip("1 - 512");
        field->when(FL_WHEN_CHANGED);
        field->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnDmxChannelInput>);
        if (second)
            field->SetUnit(FormatLangText(Text::kChannel_2212, row + 1).c_str(), 110);
        modes.dmx[static_cast<std::size_t>(k)] = field;
    }
    BuildEventRows(build, x, y);
    BuildValueSource(build, x, y);
    // This field is not among the bindings of ModesFields: ShowTimeZone fills it and
    // OnTimeZoneClicked writes its bytes.
    modes.timeZone = build.Indexed(x + 130, y + 48, 500, "");
    modes.timeZone->SetClickCallback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnTimeZoneClicked>, nullptr);
    modes.threeWay = build.Choice(x + 130, y + 48, 200, x + 10, 120, LangText(Text::kMode_2233));
    for (int i = 0; i < Text::kIPortThreeWayModes.count; ++i)
        modes.threeWay->AddItem(i, LangText(Text::kIPortThreeWayModes[i]));
    modes.firstNumber = build.Choice(x + 130, y + 48, 60, x + 10, 120, LangText(Text::kKind_2234));
    // The items carry 1-10 as their values, not their positions from 0.
    for (int value = 1; value <= 10; ++value)
        modes.firstNumber->AddItem(value, std::to_string(value));
    modes.secondNumber = build.Choice(x + 130, y + 80, 60, x + 10, 120, LangText(Text::kLevel_2236));
    for (int value = 1; value <= 4; ++value)
        modes.secondNumber->AddItem(value, std::to_string(value));
    for (std::size_t i = 0; i < modes.numberUnits.size(); ++i) {
        auto* unit = new Fl_Box(x + 200, y + 48 + 32 * static_cast<int>(i), 200, 20);
        unit->copy_label(LangText(i == 0 ? Text::kValue_2235 : Text::kSteps).c_str());
        unit->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        modes.numberUnits[i] = unit;
    }
}

// Hides every widget of the page first and lets loading show those of the current device. Without
// the hiding, sections loaded earlier would stay visible on top of each other.
void ModuleIPortDevice::ShowModesPanel(bool show)
{
    if (!TogglePage(kModesPage, show, modes.frequency != nullptr))
        return;
    Fl_Group* group = PageGroup(kModesPage);
    for (int i = 0; i < group->children(); ++i)
        group->child(i)->hide();
    LoadModesSections();
    group->redraw();
}

// The order matters: the choices need their items before Load can select one, and the source boxes
// are set after Load because they depend on the variable it selected.
void ModuleIPortDevice::LoadModesSections()
{
    const std::uint32_t flags = traits_.partFlags;
    if ((flags & SettingsBit::kValueSource) != 0)
        FillValueSourceChoices();
    ModesFields().Load(extSettings);
    if ((flags & SettingsBit::kValueSource) != 0)
        ShowSourceSwitches();
    if ((flags & SettingsBit::kTimeZone) != 0)
        ShowTimeZone();
}

// The page's sections of the device type, each field with the bytes it shows.
FieldBindings<IPortExtSettingsRecord> ModuleIPortDevice::ModesFields()
{
    // Load and Store both go through this one list, so a section is written to the same bytes it
    // was read from. Sections share offsets, for example the analog ranges and the output
    // frequency both start at byte 0, so the flags decide how the record is read.
    const std::uint32_t flags = traits_.partFlags;
    const auto has = [flags](std::uint32_t bit) { return (flags & bit) != 0; };
    ExtFields fields;
    if (has(SettingsBit::kAnalogRanges)) {
        BindInt32Choice(fields, modes.ranges[0], 0);
        BindInt32Choice(fields, modes.ranges[1], 4);
    }
    if (has(SettingsBit::kOutputFrequency)) {
        BindInt32Choice(fields, modes.frequency, 0);
        BindInt32Choice(fields, modes.outputMode, 4);
    }
    if (has(SettingsBit::kDmxChannels))
        for (std::size_t k = 0; k < modes.dmx.size(); ++k)
            BindDmxChannel(fields, modes.dmx[k], kDmxFirstByte + 2 * k);
    if (has(SettingsBit::kEventRows))
        BindEventRows(fields);
    if (has(SettingsBit::kValueSource))
        BindValueSource(fields);
    // An absent device keeps its byte: its mode is only shown once it answers.
    if (has(SettingsBit::kThreeWay) && (state_ & DeviceState::kPresent) != 0)
        BindShownChoice(fields, modes.threeWay, RecordByte(0));
    if (has(SettingsBit::kTwoNumbers)) {
        BindShownChoice(fields, modes.firstNumber, RecordByte(0));
        BindShownChoice(fields, modes.secondNumber, RecordByte(1));
        // The unit texts hold no byte and are only shown along with their numbers.
        ShowOnLoad(fields, {modes.numberUnits[0], modes.numberUnits[1]});
    }
    return fields;
}

// Three cases: a known id shows the zone's name, an unknown one its number, such as "id
// 0x00001234", and 0 an empty field. In the last two selectedValue is -1.
void ModuleIPortDevice::ShowTimeZone()
{
    const std::uint32_t id = ZoneIdOf(extSettings);
    const int zone = id != 0 ? FindDeviceZone(id) : -1;
    modes.timeZone->selectedValue = zone;
    if (zone >= 0)
        modes.timeZone->value(DeviceZones()[static_cast<std::size_t>(zone)].displayName.c_str());
    else
        modes.timeZone->value(id != 0 ? fmt::format("id 0x{:08X}", id).c_str() : "");
    modes.timeZone->show();
}

// Does nothing unless the page was loaded and its widgets exist; otherwise the fields would
// overwrite the record with values that never came from it.
void ModuleIPortDevice::CollectModesPanel()
{
    if (loaded_[kModesPage] && modes.frequency != nullptr)
        ModesFields().Store(extSettings);
}

// Clears the field when the text is not a number from 1 to 512 or 65535: "0", "513" and "12a" are
// all emptied. An empty field is accepted and means no channel. Either way the settings count as
// changed.
void ModuleIPortDevice::OnDmxChannelInput(KIVInput& field)
{
    const std::string text = field.value();
    if (!text.empty()) {
        const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        // Five digits at most reach stol, so it cannot overflow; anything else becomes -1, which
        // the range test below refuses.
        const long number = digits && text.size() <= 5 ? std::stol(text) : -1;
        if (number != kDmxNoChannelTyped && (number < 1 || number > kDmxLastChannel))
            field.value("");
    }
    SetChanged(true);
}

// Lets the user pick a zone and writes it straight into extSettings, without passing through the
// bindings. Each line carries its index in DeviceZones, so sorting the list does not change which
// zone a pick refers to.
void ModuleIPortDevice::OnTimeZoneClicked()
{
    const auto& zones = DeviceZones();
    std::vector<std::pair<std::string, int>> lines;
    for (std::size_t i = 0; i < zones.size(); ++i)
        lines.emplace_back(ZoneSortKey(zones[i].displayName), static_cast<int>(i));
    std::sort(lines.begin(), lines.end());
    if (lines.empty())
        return;
    KIVSelector& selector = EmptySelector();
    for (const auto& [key, index] : lines)
        selector.AddItem(index, zones[static_cast<std::size_t>(index)].displayName.c_str());
    // Number and text are both kept, since the text of an unknown zone cannot be rebuilt from its
    // number, -1. The marker set next reveals afterwards whether anything was picked.
    const int before = modes.timeZone->selectedValue;
    const std::string beforeText = modes.timeZone->value();
    modes.timeZone->selectedValue = kNoZonePick;
    if (!OpenSelectorAndWait(*modes.timeZone))
        return;   // the view closed while the list was open: its fields are gone
    const int picked = modes.timeZone->selectedValue;
    if (picked < 0 || picked >= static_cast<int>(zones.size())) {
        // Closed without a pick: the device keeps its zone, also one this computer does not know.
        modes.timeZone->selectedValue = before;
        modes.timeZone->value(beforeText.c_str());
        return;
    }
    // The whole record is zeroed first, so bytes the encoded zone does not cover hold no remains
    // of the earlier settings.
    extSettings.bytes.fill(0);
    const auto bytes = EncodeDeviceTimeZone(zones[static_cast<std::size_t>(picked)]);
    std::copy(bytes.begin(), bytes.end(), extSettings.bytes.begin());
    SetChanged(true);
}
