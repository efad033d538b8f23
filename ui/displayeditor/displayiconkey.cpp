// displayiconkey.cpp — the status icons and the keys of a display page: their widgets and their
// device records.
#include "ui/displayeditor/wkxbeditorobj.h"

#include <cstdint>

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "kivelements/displayimages.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/displayeditor/displayeditorframe.h"
#include "ui/displayeditor/displayeditortexts.h"

namespace {

// Builds the status icons and the keys of a display page and translates their choices to and from
// device codes. Both kinds share the target, type and parameter widgets of BuildTargetAndType. In
// both, one code byte holds either a state, which implies type item 0, or one of the types 1 to 3
// with the parameter in a second byte. The code tables are indexed by choice item, so the order of
// the items and of the codes must stay in step.
constexpr int kTypeTexts[] = {Text::kOutput, Text::kRelay, Text::kBinaryInput, Text::kLogicSum};
constexpr int kKeyModeTexts[] = {Text::kNormal, Text::kChannelMode, Text::kInverted, Text::kChannelModeInverted};
constexpr int kElementLabelX = 10;
constexpr int kElementLabelWidth = 110;
constexpr int kIconsWithoutPicture = 149;   // icon bytes from here on show the no-icon image

// Entry byte 3 of a status icon of type item 0, by parameter item.
constexpr std::uint8_t kIconStateCodes[] = {1, 2, 3, 25};
// Indexed by type item, so type 2 is code 15. The entry for item 0 keeps the positions aligned and
// is not written, because type 0 is stored through the state codes.
constexpr std::uint8_t kIconTypeCodes[] = {0, 14, 15, 16};
// Key byte 2 of type item 0, by parameter item, and of type items 1-3.
constexpr std::uint8_t kKeyStateCodes[] = {0x10, 0x20, 0x70, 0x80};
// Indexed by type item like the icon codes: type 2 is 0x40, and the entry for item 0 is not
// written.
constexpr std::uint8_t kKeyTypeCodes[] = {0, 0x30, 0x40, 0x50};
// Stands for the whole key: StoreKey writes this code and no target, type or modes with it.
constexpr std::uint8_t kKeyAlternativeCode = 0x0F;
constexpr std::uint8_t kUnsetRecordByte = 0xFF;

// The item of a code among the codes, or -1.
template <std::size_t N>
int DisplayCodeItem(const std::uint8_t (&codes)[N], std::uint8_t code)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (codes[i] == code)
            return static_cast<int>(i);
    }
    return -1;
}

// Selects the item when the choice has it; other values leave the choice as it was.
void SelectDisplayItem(KIVIndexChoice& choice, int item)
{
    // size() includes the menu's closing entry, so a list of four items accepts 0 to 3. The -1 of
    // a failed code search and an unset 0xFF are both refused.
    if (item >= 0 && item < choice.size() - 1)
        choice.value(item);
}

void AddTextItems(KIVIndexChoice& choice, std::initializer_list<int> texts)
{
    // The values count up from 0, so an item's value equals its position. The loading and storing
    // code relies on this when it uses value() directly.
    int value = 0;
    for (int text : texts)
        choice.AddItem(value++, LangText(text));
}

std::uint8_t SelectedItemByte(const KIVIndexChoice& choice)
{
    return choice.value() < 0 ? kUnsetRecordByte : static_cast<std::uint8_t>(choice.value());
}

}  // namespace

void WKxBEditorObj::BuildTargetAndType(int targetY, int typeY, int typeWidth, int parameterY)
{
    const int lx = x() + kElementLabelX;
    targetField = new KIVOutput(x() + 120, y() + targetY, 240, 18, lx, kElementLabelWidth, LangText(Text::kTarget).c_str());
    targetField->SetClickCallback(TargetPick, nullptr);
    ShowTarget(*targetField, target, 50);
    typeChoice = new KIVIndexChoice(x() + 120, y() + typeY, typeWidth, 20, lx, kElementLabelWidth, LangText(Text::kTarget).c_str());
    AddTextItems(*typeChoice, {kTypeTexts[0], kTypeTexts[1], kTypeTexts[2], kTypeTexts[3]});
    typeChoice->value(0);
    // The list starts without items here. The choice has to exist before the type callback is set,
    // which receives it as its argument.
    parameterChoice = new KIVIndexChoice(x() + 120, y() + parameterY, 180, 20, lx, kElementLabelWidth, LangText(Text::kParameter).c_str());
    parameterChoice->callback(EditedWithEditorRedraw, editor);
    typeChoice->callback(TypeRule, parameterChoice);
}

void WKxBEditorObj::BuildStatusIcon()
{
    activeCheck = new Fl_Check_Button(x() + 10, y() + 24, 200, 18);
    activeCheck->copy_label(LangText(Text::kTimerRuns).c_str());
    activeCheck->callback(ActiveRule, nullptr);
    BuildTargetAndType(48, 72, 140, 96);
    for (int row = 0; row < 3; ++row) {
        const int rowY = y() + 128 + 24 * row;
        rowLabels[static_cast<std::size_t>(row)] = new KIVLabel(x() + 10, rowY, 110, 18, LangText(Text::kIconRows[row]).c_str());
        auto* button = new Fl_Button(x() + 120, rowY, 23, 23);
        // The row number travels in the callback argument and is the same index that icons and
        // iconButtons use.
        button->callback(IconPick, reinterpret_cast<void*>(static_cast<std::intptr_t>(row)));
        // The button must be in iconButtons before ShowIcon runs, which looks it up there.
        iconButtons[static_cast<std::size_t>(row)] = button;
        ShowIcon(row);
    }
}

void WKxBEditorObj::ShowIcon(int slot)
{
    const int index = icons[static_cast<std::size_t>(slot)];
    const bool light = LightBackground();
    Fl_Button& button = *iconButtons[static_cast<std::size_t>(slot)];
    // An unset byte 0xFF lies above the limit of 149 and so shows the no-icon image. The
    // background decides which set of images is used.
    button.image(index >= kIconsWithoutPicture ? NoIconImage(light) : DisplayIcon(light, index));
    button.redraw();
}

bool WKxBEditorObj::LoadPanelEntry(const IPortPanelEntryRecord& entry)
{
    if (kind != kStatusIconElement)
        return false;
    // Byte 3 alone tells whether the icon is in use. For an unused entry the target, type and
    // icons in the element keep their earlier values.
    const bool on = entry[3] != kUnsetRecordByte;
    activeCheck->value(on ? 1 : 0);
    ApplyActiveRule(*activeCheck, nullptr);
    if (on) {
        target = {entry[0], entry[1], entry[2]};
        ShowTarget(*targetField, target, 50);
        // State codes are tried first and imply type 0; only then is the byte looked up as a type.
        // 25 gives type 0 with parameter item 3, while 15 with 6 in byte 4 gives type 2 with
        // parameter item 5.
        const int state = DisplayCodeItem(kIconStateCodes, entry[3]);
        const int type = state >= 0 ? 0 : DisplayCodeItem(kIconTypeCodes, entry[3]);
        if (type >= 0)
            typeChoice->value(type);
        // Comes after the type is set and before the parameter is selected, since the selection is
        // checked against the items the parameter choice holds at that moment.
        ApplyTypeRule();
        SelectDisplayItem(*parameterChoice, state >= 0 ? state : entry[4] - 1);
        // The three icons sit in bytes 5, 7 and 8. Byte 6 is not read, and StorePanelEntry leaves
        // it at 0xFF.
        icons = {entry[5], entry[7], entry[8]};
        for (int slot = 0; slot < 3; ++slot)
            ShowIcon(slot);
    }
    redraw();
    return true;
}

bool WKxBEditorObj::StorePanelEntry(IPortPanelEntryRecord& entry) const
{
    if (kind != kStatusIconElement)
        return false;
    // An inactive icon is an entry full of 0xFF, which LoadPanelEntry recognises by byte 3.
    entry.bytes.fill(kUnsetRecordByte);
    if (activeCheck->value() == 0)
        return true;
    entry[0] = target[0];
    entry[1] = target[1];
    entry[2] = target[2];
    const int type = typeChoice->value();
    const int parameter = parameterChoice->value();
    if (type == 0 && parameter >= 0 && parameter < 4) {
        entry[3] = kIconStateCodes[parameter];
    } else if (type >= 1 && type <= 3) {
        entry[3] = kIconTypeCodes[type];
        // The parameter is stored counting from 1. With nothing selected, -1 becomes 0, and
        // loading turns that back into -1, which selects nothing.
        entry[4] = static_cast<std::uint8_t>(parameter + 1);
    }
    entry[5] = static_cast<std::uint8_t>(icons[0]);
    entry[7] = static_cast<std::uint8_t>(icons[1]);
    entry[8] = static_cast<std::uint8_t>(icons[2]);
    return true;
}

void WKxBEditorObj::BuildKey()
{
    activeCheck = new Fl_Check_Button(x() + 10, y() + 24, 200, 18);
    activeCheck->copy_label(LangText(Text::kTimerRuns).c_str());
    alternative = new Fl_Check_Button(x() + 10, y() + 48, 200, 18);
    alternative->copy_label(LangText(Text::kAlternativeFunction).c_str());
    // The two checks receive each other as callback argument, so both must exist before either
    // callback is set.
    activeCheck->callback(ActiveRule, alternative);
    alternative->callback(AlternativeRule, activeCheck);
    BuildTargetAndType(72, 96, 140, 120);
    // Rows 2, 1 and 3 from the top, each with its preset mode.
    constexpr int kRowOrder[] = {1, 0, 2};
    // Indexed by row, not by place. From the top the key shows row index 1 with mode 2, row index
    // 0 with mode 0 and row index 2 with mode 1.
    constexpr int kPresetModes[] = {0, 2, 1};
    for (int place = 0; place < 3; ++place) {
        const auto row = static_cast<std::size_t>(kRowOrder[place]);
        const int rowY = y() + 152 + 24 * place;
        rowLabels[row] = new KIVLabel(x() + 10, rowY, 110, 18, LangText(Text::kIconRows[kRowOrder[place]]).c_str());
        keyModes[row] = new KIVIndexChoice(x() + 120, rowY, 200, 20);
        AddTextItems(*keyModes[row], {kKeyModeTexts[0], kKeyModeTexts[1], kKeyModeTexts[2], kKeyModeTexts[3]});
        keyModes[row]->value(kPresetModes[row]);
        keyModes[row]->callback(Edited);
    }
}

void WKxBEditorObj::LoadKey(const IPortChannelRecord& record)
{
    if (kind != kKeyElement)
        return;
    const std::uint8_t code = record.channelMode;
    // A key is active unless its code is unset or is the alternative code, so the two checks are
    // not both ticked after loading.
    activeCheck->value(code != kUnsetRecordByte && code != kKeyAlternativeCode ? 1 : 0);
    alternative->value(code == kKeyAlternativeCode ? 1 : 0);
    if (code == kKeyAlternativeCode)
        ApplyAlternativeRule();
    ApplyActiveRule(*activeCheck, alternative);
    // The key record holds only two target bytes, so the first byte of the target is always 0
    // after loading. StoreKey writes the other two back.
    target = {0, record.first, record.second};
    ShowTarget(*targetField, target, 75);
    const int state = DisplayCodeItem(kKeyStateCodes, code);
    const int type = state >= 0 ? 0 : DisplayCodeItem(kKeyTypeCodes, code);
    // An unknown code falls back to type 0, whereas LoadPanelEntry leaves the type as it was. Code
    // 0x70 gives type 0 with parameter item 2; code 0x40 with byte3 at 3 gives type 2 with the
    // same parameter item.
    typeChoice->value(type > 0 ? type : 0);
    ApplyTypeRule();
    SelectDisplayItem(*parameterChoice, state >= 0 ? state : record.byte3 - 1);
    // The fields do not follow the row order: bits6 belongs to row index 1, bits5 to row index 0
    // and bits7 to row index 2. StoreKey has to use the same pairing.
    SelectDisplayItem(*keyModes[1], record.bits6);
    SelectDisplayItem(*keyModes[0], record.bits5);
    if (keyModes[2]->visible())
        SelectDisplayItem(*keyModes[2], record.bits7);
}

bool WKxBEditorObj::StoreKey(IPortChannelRecord& record) const
{
    if (kind != kKeyElement)
        return false;
    // Starts from a default record, so values left over from an earlier use cannot remain. An
    // inactive key is stored as exactly this default.
    record = IPortChannelRecord{};
    // The alternative function is tested first and wins over the active check.
    if (alternative->value() != 0) {
        record.channelMode = kKeyAlternativeCode;
        return true;
    }
    if (activeCheck->value() == 0)
        return true;
    record.first = target[1];
    record.second = target[2];
    const int type = typeChoice->value();
    const int parameter = parameterChoice->value();
    if (type == 0 && parameter >= 0 && parameter < 4) {
        record.channelMode = kKeyStateCodes[parameter];
    } else if (type >= 1 && type <= 3) {
        record.channelMode = kKeyTypeCodes[type];
        record.byte3 = static_cast<std::uint8_t>(parameter + 1);
    }
    record.bits6 = SelectedItemByte(*keyModes[1]);
    record.bits5 = SelectedItemByte(*keyModes[0]);
    // A hidden third mode leaves bits7 at its default, just as LoadKey skips it. visible() asks
    // for the widget's own flag, not for that of its parents.
    if (keyModes[2]->visible())
        record.bits7 = SelectedItemByte(*keyModes[2]);
    return true;
}
