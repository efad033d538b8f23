// moduletexts.cpp — a module's name, comment and change stamps, kept in the code page of the modules.
#include <algorithm>
#include <ctime>
#include <mutex>

#include <fmt/format.h>

#include "common/byteorder.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/databasetexts.h"
#include "database/moduledata.h"
#include "database/moduletexts.h"
#include "common/textencoding.h"

namespace {

// Converts names, comments and change stamps between UTF-8 and the data bytes of module items,
// where characters start at byte 2 and 0xFF marks unused space. Names and comments run over
// several items and share StoreTextItems and ReadTextItems, while a stamp fits into one item with
// eight name bytes and a big-endian time. FormatChangeStamp builds on GetChangeStamp.
// SetChangeStamp takes the user from the program-wide setting, so SetConfiguredUserName must have
// run before a stamp can carry a name.
constexpr int kFirstCharByte = 2;
constexpr int kStampNameBytes = 8;
constexpr int kStampTimeByte = 10;

// Guards configuredUserName, which belongs to the program and not to the model. Readers get a copy
// made while the mutex is held.
std::mutex userNameMutex;
std::string configuredUserName;

// Writes a code-page text over consecutive items, `perItem` characters each. Every item is
// edited; items up to the one that holds the end of the text (a 0xFF among its characters)
// are also to be written.
void StoreTextItems(ModuleData& module, int firstItem, int itemCount, int perItem, std::string_view text)
{
    bool endWritten = false;
    for (int k = 0; k < itemCount; ++k) {
        ModuleItem& item = module.items[firstItem + k];
        std::fill(item.data.begin() + kFirstCharByte, item.data.end(), std::uint8_t{0xFF});
        const std::size_t from = static_cast<std::size_t>(k * perItem);
        for (std::size_t i = 0; i < static_cast<std::size_t>(perItem) && from + i < text.size(); ++i)
            item.data[kFirstCharByte + i] = static_cast<std::uint8_t>(text[from + i]);
        // Uses the state from before this item, so the item holding the end is still written. A
        // comment of 12 characters fills item 0, item 1 is written because its 0xFF ends the text,
        // and item 2 is edited but not written.
        item.MarkEdited(!endWritten);
        // The search covers the character bytes alone. A name item uses 10 of its 12 bytes, and
        // the 0xFF filler in bytes 12 and 13 would otherwise look like the end of a full item.
        const auto chars = std::span(item.data).subspan(kFirstCharByte, static_cast<std::size_t>(perItem));
        endWritten = endWritten || std::ranges::find(chars, std::uint8_t{0xFF}) != chars.end();
    }
    module.flags |= ModuleFlag::kEditMarks;
}

}  // namespace

bool ReadTextItems(const ModuleData& module, int firstItem, int itemCount, int perItem, std::string& utf8)
{
    std::string collected;
    bool complete = true;
    for (int k = 0; k < itemCount; ++k) {
        const ModuleItem& item = module.items[firstItem + k];
        // Characters from the items before the gap are kept and still converted below.
        if (!item.IsKnown()) {
            complete = false;
            break;
        }
        const auto chars = std::span(item.data).subspan(kFirstCharByte, static_cast<std::size_t>(perItem));
        const auto end = std::ranges::find(chars, std::uint8_t{0xFF});
        collected.append(chars.begin(), end);
        // Items behind the end are not looked at, so they may be unknown without making the result
        // false.
        if (end != chars.end())
            break;
    }
    utf8 = CodePageToUtf8(Utf8UmlautsToLatin1(collected));
    return complete;
}

namespace {

// A name converted character by character; a text that is not valid UTF-8 is taken unchanged.
std::string NameToCodePage(std::string_view utf8)
{
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        char c = 0;
        const int used = Utf8CharToCodePage(utf8.substr(pos), c);
        // The whole input is returned, not the part converted so far, so the result is never a mix
        // of both encodings.
        if (used <= 0)
            return std::string(utf8);
        out.push_back(c);
        pos += static_cast<std::size_t>(used);
    }
    return out;
}

}  // namespace

void SetConfiguredUserName(const std::string& utf8)
{
    std::lock_guard lock(userNameMutex);
    configuredUserName = utf8;
}

std::string ConfiguredUserName()
{
    std::lock_guard lock(userNameMutex);
    return configuredUserName;
}

bool ModuleData::GetName(std::string& utf8) const
{
    return ReadTextItems(*this, Item::kNameFirst, 2, 10, utf8);
}

void ModuleData::SetName(const std::string& utf8)
{
    const std::string text = NameToCodePage(utf8);
    // The cut to 2 x 10 bytes comes after the conversion, when a converted character takes one
    // byte. Cutting the UTF-8 text could split a character.
    StoreTextItems(*this, Item::kNameFirst, 2, 10, std::string_view(text).substr(0, 20));
}

bool ModuleData::GetComment(std::string& utf8) const
{
    return ReadTextItems(*this, Item::kCommentFirst, 3, 12, utf8);
}

void ModuleData::SetComment(const std::string& utf8)
{
    const std::string text = Utf8ToCodePage(utf8);
    StoreTextItems(*this, Item::kCommentFirst, 3, 12, std::string_view(text).substr(0, 36));
}

bool ModuleData::GetChangeStamp(StampKind which, std::string& userUtf8, std::uint32_t& time) const
{
    userUtf8.clear();
    time = 0;
    const std::array<std::uint8_t, 14>* data = &ownStamp;
    if (which == StampKind::Own) {
        // The module's own stamp is a plain array without an IsKnown state, so 0xFF in its first
        // byte stands for absent.
        if (ownStamp[0] == 0xFF)
            return false;
    } else {
        const ModuleItem& item = items[which == StampKind::Last ? Item::kStampLast : Item::kStampPrevious];
        if (!item.IsKnown())
            return false;
        data = &item.data;
    }
    const auto name = std::span(*data).subspan(kFirstCharByte, kStampNameBytes);
    // Both end marks are needed: SetChangeStamp puts a zero behind a short name, and unused bytes
    // hold 0xFF. A name of eight bytes has neither and ends with the field.
    const auto end = std::ranges::find_if(name, [](std::uint8_t b) { return b == 0xFF || b == 0x00; });
    userUtf8 = CodePageToUtf8(std::string(name.begin(), end));
    time = GetU32Be(*data, kStampTimeByte);
    return true;
}

bool ModuleData::FormatChangeStamp(StampKind which, bool withLabel, std::string& text) const
{
    text.clear();
    std::string user;
    std::uint32_t time = 0;
    if (!GetChangeStamp(which, user, time))
        return false;
    if (withLabel)
        text = LangText(which == StampKind::Own ? Text::kModule : Text::kChangeStamp) + ": ";
    // No usable time still counts as success: the text is then the label or empty, without the
    // user name.
    if (time == 0 || time == 0xFFFFFFFF)
        return true;
    const std::time_t seconds = time;
    std::tm local{};
    localtime_r(&seconds, &local);
    text += fmt::format("{:02d}.{:02d}.{:4d} {:02d}:{:02d}:{:02d} {}", local.tm_mday, local.tm_mon + 1,
                        local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, user);
    return true;
}

void ModuleData::SetChangeStamp(bool clear)
{
    // Without a bus connection the stamps stay as they are.
    if (!IsBusConnected())
        return;
    ModuleItem& last = items[Item::kStampLast];
    ModuleItem& previous = items[Item::kStampPrevious];
    if (clear) {
        // Zeros give an empty user and time 0, which FormatChangeStamp shows without a date.
        // Setting kStampWritten keeps a later call from copying the last stamp over the cleared
        // one.
        std::fill(previous.data.begin() + kFirstCharByte, previous.data.end(), std::uint8_t{0});
        previous.MarkEdited(true);
        flags |= ModuleFlag::kStampWritten;
    } else if (!(flags & ModuleFlag::kStampWritten)) {
        std::copy(last.data.begin() + kFirstCharByte, last.data.end(), previous.data.begin() + kFirstCharByte);
        previous.MarkEdited(true);
        flags |= ModuleFlag::kStampWritten;
    }
    std::fill_n(last.data.begin() + kFirstCharByte, kStampNameBytes, std::uint8_t{0xFF});
    // A shorter name keeps its terminating zero; a name of eight bytes fills the field.
    std::string name = NameToCodePage(ConfiguredUserName()).substr(0, kStampNameBytes);
    // A name of five bytes is stored as those five, a zero and two bytes of 0xFF from the fill
    // above.
    if (name.size() < kStampNameBytes)
        name.push_back('\0');
    std::ranges::copy(name, last.data.begin() + kFirstCharByte);
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    PutU32Be(last.data, kStampTimeByte, now);
    last.MarkEdited(true);
    flags |= ModuleFlag::kEditMarks;
}
