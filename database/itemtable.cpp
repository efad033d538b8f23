// itemtable.cpp — builds the item table at compile time, row by row as the modules number their answers.
#include "database/itemtable.h"

#include <algorithm>
#include <initializer_list>

namespace {

class TableBuilder {
public:
    // One item per parameter 1 value, all with the same command and sub-command.
    constexpr void Add(std::uint8_t command, std::uint8_t sub, std::initializer_list<std::uint8_t> params)
    {
        for (std::uint8_t p : params)
            table_[next_++] = ItemCode{command, sub, p, 0xFF};
    }
    constexpr void Add(std::uint8_t command, std::uint8_t sub) { Add(command, sub, {0xFF}); }
    constexpr void AddRange(std::uint8_t command, std::uint8_t sub, int firstParam, int lastParam)
    {
        for (int p = firstParam; p <= lastParam; ++p)
            Add(command, sub, {static_cast<std::uint8_t>(p)});
    }
    constexpr int Count() const { return next_; }
    constexpr std::array<ItemCode, kItemCount> Table() const { return table_; }

private:
    std::array<ItemCode, kItemCount> table_{};
    int next_ = 0;
};

constexpr TableBuilder BuildItemTable()
{
    TableBuilder b;
    b.Add(0x78, 0xFF);                                                 // 0 identity
    b.Add(0x78, 0xFC);                                                 // 1 configuration word
    b.Add(0x78, 0xFA);                                                 // 2 port configuration
    b.Add(0x78, 0xF9);                                                 // 3 I-Port settings
    b.Add(0x78, 0xF8);                                                 // 4 P-Port
    b.Add(0x78, 0xF7);                                                 // 5 old outputs
    b.Add(0x78, 0xF6, {0x01, 0x11, 0x21, 0x22, 0x29, 0x2D, 0x2E});     // 6-12 variables
    b.Add(0x78, 0xF5, {0x01, 0x02, 0x05, 0x06});                       // 13-16 regulators
    b.Add(0x78, 0xF4, {0x01, 0x02, 0x03, 0x04, 0x05, 0x11});           // 17-22 T-Port mapping
    b.Add(0x78, 0xF0, {0x01, 0x02, 0x03, 0x04, 0x09, 0x0A, 0x0B, 0x0C});  // 23-30 thresholds
    b.Add(0x78, 0xEE);                                                 // 31 I-Port codes
    b.Add(0x78, 0xED, {0x00, 0x03, 0x06, 0x09, 0xF0});                 // 32-36 lamps, sums
    b.Add(0x78, 0xEC);                                                 // 37 coupler settings
    b.Add(0x78, 0xEB);                                                 // 38 coupler values
    b.Add(0x78, 0xEA);                                                 // 39 timer
    b.Add(0x78, 0xE9, {0x00, 0x02, 0x04, 0x06, 0x08, 0x0A, 0x0C, 0x0E, 0xFF});  // 40-48 transponder
    b.Add(0x78, 0xE8, {0x00, 0x05, 0x06, 0x07});                       // 49-52 outputs
    b.Add(0x78, 0xE7, {0x01});                                         // 53 status receivers
    b.Add(0x78, 0xE6, {0x01});                                         // 54 T-Port settings
    b.Add(0x78, 0xE4, {0x00, 0x02});                                   // 55-56 motor run times
    b.Add(0x7A, 0x00);                                                 // 57 key state
    b.Add(0x7A, 0x01);                                                 // 58 key state
    for (int t = 0; t < 10; ++t) {                                     // 59-218 key entries
        const auto sub = static_cast<std::uint8_t>(0xFF - t);
        b.AddRange(0x7A, sub, 0x01, 0x08);                             // first action of keys 1..8
        b.AddRange(0x7A, sub, 0x81, 0x88);                             // second action
    }
    b.Add(0x7B, 0xFF);                                                 // 219 settings record
    b.AddRange(0x7E, 0xFF, 0x01, 0x02);                                // 220-221 name
    b.AddRange(0x7E, 0xFF, 0x03, 0x05);                                // 222-224 comment
    b.AddRange(0x7E, 0xFF, 0x06, 0x07);                                // 225-226 change stamps
    b.AddRange(0x7E, 0xFF, 0x08, 0x5C);                                // 227-311 comment store
    b.AddRange(0x7E, 0xF1, 0x01, 0x04);                                // 312-315 OEM text
    for (int r = 0; r < 10; ++r)                                       // 316-415 light scenes
        b.AddRange(0x10, static_cast<std::uint8_t>(r), 0x00, 0x09);
    b.Add(0x10, 0x90, {0x00});                                         // 416 scene mask
    b.Add(0x6E, 0xFF);                                                 // 417 status 127/253
    b.Add(0x6E, 0xFC);                                                 // 418 status 124
    return b;
}

static_assert(BuildItemTable().Count() == kItemCount);

}  // namespace

constinit const std::array<ItemCode, kItemCount> ItemTable = BuildItemTable().Table();

int FindItemIndex(ItemCode code)
{
    const auto it = std::ranges::find(ItemTable, code);
    return it == ItemTable.end() ? -1 : static_cast<int>(it - ItemTable.begin());
}
