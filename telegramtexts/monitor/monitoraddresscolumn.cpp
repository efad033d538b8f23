// monitoraddresscolumn.cpp — source, arrow and target of a bus-monitor line, narrow or with names.
#include "telegramtexts/monitor/monitoraddresscolumn.h"

#include <string>

#include "common/languagetext.h"
#include "common/ownsender.h"
#include "common/textencoding.h"
#include "common/textnumbers.h"
#include "telegramtexts/monitor/monitortexts.h"
#include "telegramtexts/textbuffer.h"
#include "telegramtexts/textmodel.h"

namespace {

// Writes source, arrow and target of a monitor line straight into the caller's buffer. The top two
// bits of byte 1 choose how byte 3 is shown, and the group bit tells whether byte 4 is a group or
// a module. The own bus id and the names come from the current text model. Reserved addressing and
// the group for all modules end the column early.
constexpr int kNameColumns = 22;
constexpr std::string_view kNoName = "                     ";   // 21 blanks
constexpr std::string_view kOwnNarrow = "VEK+  ";
constexpr std::string_view kOwnWide = "VEK+                       ";   // "VEK+" and 23 blanks
constexpr std::string_view kIndent = "      ";
constexpr std::uint8_t kGroupBit = 0x02;
constexpr int kAllSegmentsGroup = 4;   // group 4: every module; in segment 4 every segment
constexpr int kAllGroupsGroup = 3;

// A name left-aligned in 22 display columns, so multi-byte UTF-8 names line up.
void AppendName(TextBuffer& out, const std::string& name)
{
    if (name.empty()) {
        out.Append(kNoName);
        return;
    }
    // A negative result means no usable count, so the byte length stands in. A name of 5 columns
    // gets 17 blanks; one of 22 or more is neither padded nor cut.
    const int characters = CountUtf8Chars(name) - 1;
    const int columns = characters >= 0 ? characters : static_cast<int>(name.size());
    out.Append(name);
    for (int i = columns; i < kNameColumns; ++i)
        out.Append(' ');
}

void AppendOwn(TextBuffer& out, bool wide)
{
    out.Append(wide ? kOwnWide : kOwnNarrow);
}

}  // namespace

std::size_t FormatMonitorAddressColumn(char* out, std::size_t size, const Telegram& telegram, bool wide)
{
    TextBuffer column(out, size);
    const auto& t = telegram.bytes;
    const TextModel& model = CurrentTextModel();
    const int ownId = model.OwnBusId();
    const int addressing = t[1] >> 6;
    if (addressing == 3) {
        column.Append(LangText(Text::kReserved_637));
        return column.Size();
    }

    // Both branches take six columns, so the source starts at the same place with or without a
    // segment.
    if (addressing == 0 && t[3] != 0)
        column.AppendFormat("S {:<3d} ", t[3]);
    else
        column.Append(kIndent);
    if (t[0] == ownId) {
        AppendOwn(column, wide);
    } else {
        column.AppendFormat("M {:<3d} ", t[0]);
        if (wide)
            AppendName(column, model.ModuleName(t[3], t[0]));
    }

    const bool group = (t[1] & kGroupBit) != 0;
    // Returns before the arrow and target are built; the wide form adds blanks in place of a name.
    if (group && t[4] == kAllSegmentsGroup) {
        column.Append(LangText(t[3] == kAllSegmentsGroup ? Text::kAllSegments : Text::kAllModules));
        if (wide)
            column.Append(kNoName);
        return column.Size();
    }
    // With 0x42 in byte 1, addressing is 1 and the group bit is set, so segment 7 and group 9 give
    // "→ S 7   G 9   ".
    if (addressing == 0)
        column.Append("→       ");
    else if (addressing == 1)
        column.AppendFormat("→ S {:<3d} ", t[3]);
    else
        column.AppendFormat("→ Seg Grp {:<3d} ", t[3]);

    // The group test matters: a group number may equal the own bus id without meaning this
    // program.
    if (!group && t[4] == ownId) {
        AppendOwn(column, wide);
        return column.Size();
    }
    column.AppendFormat("{} {:<3d} ", group ? 'G' : 'M', t[4]);
    if (wide) {
        if (group)
            AppendName(column, t[4] == kAllGroupsGroup ? LangText(Text::kAllGroups) : model.GroupName(t[3], t[4]));
        else
            AppendName(column, model.ModuleName(t[3], t[4]));
    }
    // Counts bytes, not columns: the arrow alone takes three bytes in UTF-8.
    return column.Size();
}
