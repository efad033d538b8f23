// moduledatatransponder.cpp — the sixteen transponder codes of a module and their enable bits.
#include "database/moduledata.h"

#include <fmt/format.h>

#include "database/itembytes.h"
#include "database/itemtable.h"
#include "database/moduletransponder.h"

namespace {

constexpr int kEnableItem = 48;
constexpr int kTransponderCodeCount = 16;

}  // namespace

bool ModuleData::GetTransponderCode(int code, TransponderCode& record)
{
    record = TransponderCode{};
    if (code < 0 || code >= kTransponderCodeCount || IsCoupler())
        return false;
    const ModuleItem& enable = items[kEnableItem];
    if (enable.IsKnown() && (ItemU16(enable, 4) >> code & 1))
        return true;
    const ModuleItem& item = items[Item::kTransponderFirst + code / 2];
    if (!item.IsKnown())
        return false;
    const std::uint8_t* b = item.data.data() + 2 + 6 * (code & 1);
    record.used = b[0] != 0xFF;
    record.kind = b[0] & 7;
    record.number = b[0] >> 4;
    const std::string text = b[2] == 0xFF ? fmt::format("{:02X}{:02X}{:02X}", b[3], b[4], b[5])
                                          : fmt::format("{:02X}{:02X}{:02X}{:02X}", b[2], b[3], b[4], b[5]);
    text.copy(record.text.data(), record.text.size() - 1);
    return true;
}
