// iportkeytables.cpp — the key-command page of a display key panel: key table, key and event texts, switching times.
#include <algorithm>

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/iport/iportkeyblock.h"
#include "ui/iport/iporttexts.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/iport/iporttimerholiday.h"
#include "ui/iport/iporttimerinput.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/viewframe/viewrowcallback.h"

namespace {

constexpr int kEventHintTexts[kKeyBlockEvents] = {Text::kShortPressText, Text::kLongPressText, Text::kReleaseText};
constexpr int kEventHeadTexts[kKeyBlockEvents] = {Text::kShort, Text::kPressed, Text::kReleased};
constexpr int kKeyKind = 4;            // the kind of a key's own check box in its user data
constexpr std::size_t kSwitchingTimesTextMax = 199;
constexpr int kKeyRowHeight = 48;
constexpr int kEventColumn = 190;      // distance of the event columns

void* KeyEventData(int key, int kind) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(key << 8 | kind)); }
int KeyOfTableData(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)) >> 8; }
int KindOfTableData(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)) & 0xFF; }

void cb_keyTablesCheck(Fl_Widget* widget, void* data)
{
    if (auto* view = ViewAround<ModuleIPortDevice>(widget))
        view->OnKeyCheckToggled(KeyOfTableData(data), KindOfTableData(data));
}

void cb_keyTablesText(Fl_Widget* widget, void*)
{
    if (auto* view = ViewAround<ModuleIPortDevice>(widget)) {
        view->LimitKeyTexts(*static_cast<KIVInput*>(widget));
        view->PackKeyTexts();
        view->SetChanged(true);
    }
}

void cb_keyTablesTimes(Fl_Widget* widget, void* data)
{
    if (auto* view = ViewAround<ModuleIPortDevice>(widget))
        view->EditSwitchingTimes(KeyOfTableData(data), KindOfTableData(data));
}

Fl_Button* KeyTablesButton(int x, int y, int text, Fl_Callback* callback, void* data)
{
    auto* button = new Fl_Button(x, y, 100, 22);
    button->copy_label(LangText(text).c_str());
    button->callback(callback, data);
    return button;
}

KIVInput* KeyTextField(int x, int y, int hint)
{
    auto* field = new KIVInput(x, y, 150, 18);
    field->hint = LangText(hint);
    field->when(FL_WHEN_CHANGED);
    field->callback(cb_keyTablesText);
    return field;
}

// The page's 32 strings in the order of the text area: fields of unused keys and events are empty.
KeyTexts PageKeyTexts(const KeyTableWidgets& widgets)
{
    KeyTexts texts;
    for (int k = 0; k < kKeyBlockKeys; ++k) {
        const KeyRowWidgets& row = widgets.rows[static_cast<std::size_t>(k)];
        texts[KeyTextIndex(k, 0)] = row.name->value();
        for (int e = 0; e < kKeyBlockEvents; ++e)
            texts[KeyTextIndex(k, 1 + e)] = row.texts[static_cast<std::size_t>(e)]->value();
    }
    return texts;
}

void ActivateKeyWidget(Fl_Widget& widget, bool active)
{
    if (active)
        widget.activate();
    else
        widget.deactivate();
}

// Shows the text in an active field, or empties an inactive one.
void ShowKeyTableText(KIVInput& field, bool active, const std::string& text)
{
    ActivateKeyWidget(field, active);
    field.value(active ? text.c_str() : "");
}

bool KeyBitSet(std::uint8_t byte, int key) { return (byte >> key & 1) != 0; }

}  // namespace

void ModuleIPortDevice::BuildKeyTables(bool withWidgets)
{
    Fl_Group* group = PageGroup(kKeyTablePage);
    group->clear();
    keyTables = {};
    if (!withWidgets)
        return;
    const int x = group->x();
    const int y = group->y();
    PageBuilder build(*group);
    keyTables.firstOption = build.Check(x + 210, y + 16, 100, LangText(Text::kOption1_2123));
    keyTables.secondOption = build.Check(x + 400, y + 16, 100, LangText(Text::kOption2_2124));
    keyTables.holidays = KeyTablesButton(x + 540, y + 16, Text::kHolidays,
                                       ViewRowCallback<ModuleIPortDevice, &ModuleIPortDevice::EditCalendar>, IndexAsData(0));
    keyTables.secondCalendar = KeyTablesButton(x + 660, y + 16, Text::kCalendar2_2126,
                                             ViewRowCallback<ModuleIPortDevice, &ModuleIPortDevice::EditCalendar>, IndexAsData(1));
    keyTables.table = build.Choice(x + 130, y + 48, 60, x + 20, 100, LangText(Text::kKeyTableChoice));
    for (int i = 0; i < 4; ++i)
        keyTables.table->AddItem(i, std::string(1, static_cast<char>('A' + i)));
    for (int e = 0; e < kKeyBlockEvents; ++e) {
        auto* head = new KIVLabel(x + 230 + kEventColumn * e, y + 48, 100, 18, nullptr);
        head->copy_label(LangText(kEventHeadTexts[e]).c_str());
    }
    keyTables.clearAll = KeyTablesButton(x + 660, y + 48, Text::kClearAll,
                                        ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::ClearKeyTables>, nullptr);
    for (int k = 0; k < kKeyBlockKeys; ++k)
        BuildKeyRow(build, k, x, y + 72 + kKeyRowHeight * k);
}

void ModuleIPortDevice::BuildKeyRow(PageBuilder& build, int key, int x, int y)
{
    KeyRowWidgets& row = keyTables.rows[static_cast<std::size_t>(key)];
    row.key = build.Check(x + 10, y, 28, std::to_string(key + 1));
    row.key->callback(cb_keyTablesCheck, KeyEventData(key, kKeyKind));
    row.name = KeyTextField(x + 40, y, Text::kKeyName);
    for (int e = 0; e < kKeyBlockEvents; ++e) {
        const auto event = static_cast<std::size_t>(e);
        const int columnX = x + 210 + kEventColumn * e;
        row.events[event] = build.Check(columnX, y, 16, "");
        row.events[event]->callback(cb_keyTablesCheck, KeyEventData(key, e));
        row.texts[event] = KeyTextField(columnX + 20, y, kEventHintTexts[e]);
        row.times[event] = build.Output(columnX, y + 24, 170, columnX, 0, "");
        row.times[event]->SetClickCallback(cb_keyTablesTimes, KeyEventData(key, e));
    }
}

void ModuleIPortDevice::ShowKeyTables(bool on)
{
    if (TogglePage(kKeyTablePage, on, keyTables.table != nullptr))
        LoadKeyTables();
}

void ModuleIPortDevice::LoadKeyTables()
{
    const auto& bytes = keyBlock.bytes;
    KeyTableFields().Load(keyBlock);
    const KeyTexts texts = ReadKeyTexts(keyBlock);
    for (int k = 0; k < kKeyBlockKeys; ++k) {
        KeyRowWidgets& row = keyTables.rows[static_cast<std::size_t>(k)];
        const bool keyUsed = KeyBitSet(bytes[KeyBlockByte::kKeyEnables], k);
        row.key->value(keyUsed ? 1 : 0);
        ShowKeyTableText(*row.name, keyUsed, texts[KeyTextIndex(k, 0)]);
        for (int e = 0; e < kKeyBlockEvents; ++e) {
            const auto event = static_cast<std::size_t>(e);
            const bool eventUsed = keyUsed && KeyBitSet(bytes[KeyBlockByte::kShortEnables + event], k);
            ActivateKeyWidget(*row.events[event], keyUsed);
            row.events[event]->value(eventUsed ? 1 : 0);
            ShowKeyTableText(*row.texts[event], eventUsed, texts[KeyTextIndex(k, 1 + e)]);
            ActivateKeyWidget(*row.times[event], eventUsed);
            ShowSwitchingTimes(k, e);
        }
    }
    PageGroup(kKeyTablePage)->redraw();
}

// The table 1-4 (0: none) and the two options; the key rows are a table of their own.
FieldBindings<IPortExtendedBlockRecord> ModuleIPortDevice::KeyTableFields()
{
    FieldBindings<IPortExtendedBlockRecord> fields;
    BindChoiceIndex(fields, keyTables.table, RecordByte(KeyBlockByte::kTable), 0, 1);
    BindCheck(fields, keyTables.firstOption, RecordByte(KeyBlockByte::kFirstOption));
    BindCheck(fields, keyTables.secondOption, RecordByte(KeyBlockByte::kSecondOption));
    return fields;
}

void ModuleIPortDevice::ShowSwitchingTimes(int key, int event)
{
    KIVOutput& field = *keyTables.rows[static_cast<std::size_t>(key)].times[static_cast<std::size_t>(event)];
    const std::string text = FormatSwitchingTimes(key, event);
    field.value(text.substr(0, text.find('\n')).c_str());
    field.copy_tooltip(text.empty() ? nullptr : text.c_str());
}

std::string ModuleIPortDevice::FormatSwitchingTimes(int key, int event) const
{
    if (keyTables.table == nullptr)
        return {};
    const KeyRowWidgets& row = keyTables.rows[static_cast<std::size_t>(key)];
    if (row.key->value() == 0 || row.events[static_cast<std::size_t>(event)]->value() == 0)
        return {};
    std::string text;
    for (int i = 0; i < kTimesPerEvent; ++i) {
        const SwitchingTime time = ReadSwitchingTime(keyBlock, key, event, i);
        if (time.minuteOfDay >= kMinutesPerDay)
            continue;
        if (i > 0)
            text += '\n';
        text += fmt::format("{:02d}:{:02d} ", time.minuteOfDay / 60, time.minuteOfDay % 60);
        for (int day = 0; day < 7; ++day) {
            if ((time.days >> day & 1) != 0) {
                text += ShortDayName(day) + " ";
                break;
            }
        }
        if (time.firstChoice == 1)
            text += "*- ";
        else if (time.firstChoice >= 2)
            text += "*+ ";
        if (time.secondChoice == 1)
            text += "#-";
        else if (time.secondChoice >= 2)
            text += "#+";
    }
    return Utf8Prefix(text, kSwitchingTimesTextMax);
}

void ModuleIPortDevice::OnKeyCheckToggled(int key, int kind)
{
    if (keyTables.table == nullptr || key < 0 || key >= kKeyBlockKeys)
        return;
    KeyRowWidgets& row = keyTables.rows[static_cast<std::size_t>(key)];
    if (kind == kKeyKind && row.key->value() == 0) {
        row.name->value("");
        for (KIVInput* text : row.texts)
            text->value("");
    } else if (kind >= 0 && kind < kKeyBlockEvents) {
        row.texts[static_cast<std::size_t>(kind)]->value("");
    }
    // The check boxes are the page's enable bits: collecting writes them and the packed texts.
    CollectKeyTables();
    LoadKeyTables();
    SetChanged(true);
}

void ModuleIPortDevice::LimitKeyTexts(KIVInput& edited)
{
    if (keyTables.table == nullptr)
        return;
    KeyTexts texts = PageKeyTexts(keyTables);
    for (int k = 0; k < kKeyBlockKeys; ++k) {
        const KeyRowWidgets& row = keyTables.rows[static_cast<std::size_t>(k)];
        for (int slot = 0; slot <= kKeyBlockEvents; ++slot) {
            KIVInput* field = slot == 0 ? row.name : row.texts[static_cast<std::size_t>(slot - 1)];
            if (field != &edited)
                continue;
            const std::size_t index = KeyTextIndex(k, slot);
            LimitKeyText(texts, index);
            if (texts[index].size() != static_cast<std::size_t>(edited.size()))
                edited.value(texts[index].c_str());
            return;
        }
    }
}

void ModuleIPortDevice::PackKeyTexts()
{
    if (keyTables.table != nullptr)
        WriteKeyTexts(keyBlock, PageKeyTexts(keyTables));
}

void ModuleIPortDevice::CollectKeyTables()
{
    if (!loaded_[kKeyTablePage] || keyTables.table == nullptr)
        return;
    auto& bytes = keyBlock.bytes;
    KeyTableFields().Store(keyBlock);
    for (std::size_t i = 0; i <= kKeyBlockEvents; ++i)
        bytes[KeyBlockByte::kKeyEnables + i] = 0;
    for (int k = 0; k < kKeyBlockKeys; ++k) {
        const KeyRowWidgets& row = keyTables.rows[static_cast<std::size_t>(k)];
        if (row.key->value() == 0)
            continue;
        const auto bit = static_cast<std::uint8_t>(1 << k);
        bytes[KeyBlockByte::kKeyEnables] |= bit;
        for (std::size_t e = 0; e < kKeyBlockEvents; ++e)
            if (row.events[e]->value() != 0)
                bytes[KeyBlockByte::kShortEnables + e] |= bit;
    }
    PackKeyTexts();
}

void ModuleIPortDevice::EditSwitchingTimes(int key, int event)
{
    if (keyTables.table == nullptr || key < 0 || key >= kKeyBlockKeys || event < 0 || event >= kKeyBlockEvents)
        return;
    if (EditSwitchingTimesModal(keyTables.table->value(), key, event, keyBlock))
        SetChanged(true);
    ShowSwitchingTimes(key, event);
}

void ModuleIPortDevice::ClearKeyTables()
{
    if (keyTables.table == nullptr)
        return;
    CollectKeyTables();   // the two options stay as the page shows them
    std::fill_n(keyBlock.bytes.begin(), KeyBlockByte::kFirstOption, std::uint8_t{0});   // table and enable bits
    for (int k = 0; k < kKeyBlockKeys; ++k)
        for (int e = 0; e < kKeyBlockEvents; ++e)
            for (int i = 0; i < kTimesPerEvent; ++i)
                WriteSwitchingTime(keyBlock, k, e, i, SwitchingTime{});
    WriteKeyTexts(keyBlock, KeyTexts{});
    SetChanged(true);
    LoadKeyTables();
}

void ModuleIPortDevice::EditCalendar(int mode)
{
    if (EditCalendarModal(mode == 0 ? CalendarMode::Holidays : CalendarMode::Second, keyBlock))
        SetChanged(true);
}
