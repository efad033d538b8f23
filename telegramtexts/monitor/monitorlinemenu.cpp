// monitorlinemenu.cpp — filter entries, item states and copy text of the bus monitor's line menu.
#include "telegramtexts/monitor/monitorlinemenu.h"

#include <fmt/format.h>

#include "protocol/telegramframe.h"

namespace {

// Stateless helpers behind the line menu: they turn the two sides of a line into a pair of filter
// entries, tell whether a conversation can be picked, step through the highlight kinds and write a
// telegram as hex. They can be called in any order, and the highlight counter, which the caller
// owns, is the one thing they change.
constexpr int kInactiveSegmentField = 3;
constexpr int kFirstInactiveModule = 3;
constexpr int kLastInactiveModule = 4;

std::uint8_t OtherSideKind(MonitorLineSide other, int ownBusId)
{
    // Tested before the own bus id, so module 0 means any address whatever the id is.
    if (other.module == 0)
        return kSideAny;
    return other.module == ownBusId ? kSidePc : kSideModule;
}

std::uint8_t WrittenSegment(int segment, int ownSegment)
{
    return static_cast<std::uint8_t>(segment == ownSegment ? 0 : segment);
}

}  // namespace

std::array<MonitorFilterEntry, 2> MonitorSideFilterEntries(std::uint8_t kind, MonitorLineSide clicked,
                                                           MonitorLineSide other, int ownSegment, int ownBusId)
{
    const std::uint8_t otherKind = OtherSideKind(other, ownBusId);
    const std::uint8_t clickedSegment = WrittenSegment(clicked.segment, ownSegment);
    const std::uint8_t otherSegment = WrittenSegment(other.segment, ownSegment);
    const auto clickedModule = static_cast<std::uint8_t>(clicked.module);
    const auto otherModule = static_cast<std::uint8_t>(other.module);
    // The second entry is the first with its sides swapped, which covers the opposite direction.
    return {MonitorFilterEntry{kind, kSideModule, clickedSegment, clickedModule, otherKind, otherSegment, otherModule},
            MonitorFilterEntry{kind, otherKind, otherSegment, otherModule, kSideModule, clickedSegment, clickedModule}};
}

bool MonitorConversationItemsActive(const TelegramClass& address, MonitorLineSide clicked)
{
    return address.isGroup == 0 && clicked.segment != kInactiveSegmentField &&
           (clicked.module < kFirstInactiveModule || clicked.module > kLastInactiveModule);
}

std::uint8_t NextMonitorHighlightKind(int& counter)
{
    // At counter 3 this gives kFilterHighlight4 + 3 and the counter returns to 0; a negative
    // counter would give a kind below the first.
    const auto kind = static_cast<std::uint8_t>(kFilterHighlight4 + counter % 4);
    counter = (counter + 1) % 4;
    return kind;
}

std::string MonitorTelegramCopyText(const Telegram& telegram)
{
    std::string text;
    const int length = GetTelegramLength(telegram);
    // Every byte brings its own blank, so the text ends in one; length 0 gives an empty text.
    for (int i = 0; i < length; ++i)
        text += fmt::format("{:02X} ", telegram.bytes[static_cast<std::size_t>(i)]);
    return text;
}
