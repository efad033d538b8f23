// elementcaption.cpp — the caption of a view element: what the key it triggers sends, and to whom.
#include "common/templatetreeitems.h"
#include "ui/viewframe/poolgroup.h"

#include <optional>
#include <string>

#include <FL/Fl_Input_.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/access/parameteraccess.h"
#include "database/storedcommandtext.h"
#include "telegramtexts/addresstext.h"

namespace {

constexpr std::size_t kCaptionBytes = 99;
constexpr std::size_t kTooltipBytes = 199;

struct EntryCaption {
    bool defined = false;
    std::string text;
};

// Nothing when the key has no such entry; an entry that is not defined reads as text 672.
std::optional<EntryCaption> KeyEntryCaption(int segment, int module, int table, int key, int entry)
{
    KeyEntry record;
    if (!GetKeyCommand(LiveModel(), segment, module, table, key, entry, record))
        return std::nullopt;
    if (!record.valid)
        return EntryCaption{false, LangText(Text::kNoCommand)};
    const CommandTarget target{record.groupFlag, record.targetSegment, record.target};
    std::string command;
    FormatCommandText(segment, module, record.commands[0], command);
    return EntryCaption{true, FormatModuleAddressText(segment, module, target, kTooltipBytes) + " : " + command};
}

}  // namespace

void PoolGroup::ShowElementCaption(int table, int key, Fl_Input_& field) const
{
    std::string value;
    if (const auto first = KeyEntryCaption(segment, module, table, key, 0))
        value = first->text;
    CutUtf8(value, kCaptionBytes);
    field.value(value.c_str());

    std::string tip;
    if (const auto second = KeyEntryCaption(segment, module, table, key, 1); second && second->defined)
        tip = "2: " + second->text;
    CutUtf8(tip, kTooltipBytes);
    field.copy_tooltip(tip.empty() ? nullptr : tip.c_str());
}
