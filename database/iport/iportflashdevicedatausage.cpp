// iportflashdevicedatausage.cpp — which keys of its module's key tables a flash device uses, as usage lines.
#include <algorithm>
#include <initializer_list>

#include "database/iport/iportflashdevicedata.h"

namespace {

// Decides from the device type whether one key of one key table belongs to the device, and hands
// the resulting line number to AddUsageLine. Most types follow fixed key ranges; a smaller group
// first reads its settings, because LED modes and a flag choose its table and keys. The marker for
// no match is -1 since 0 is a real line number, used by types tied to a single key.
constexpr int kNoLine = -1;

bool Among(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

int IPortFlashDeviceData::DescribeUsage(int keyTable, int key, std::string_view name, std::vector<std::string>* lines)
{
    int n = kNoLine;
    const int t = type;
    if (Among(t, {16, 18}) && keyTable == 2 && key <= 1)
        n = key + 1;
    else if (t == 54 && keyTable == 2)
        n = key + 1;
    else if (t == 54 && keyTable == 3)
        n = key + 9;
    else if (Among(t, {17, 19}) && keyTable == 2 && (key == 2 || key == 3))
        n = key + 1;
    else if (Among(t, {20, 22}) && keyTable == 2 && key == 0)
        n = 1;
    else if (Among(t, {21, 23}) && keyTable == 2 && key == 2)
        n = 3;
    else if (Among(t, {26, 70, 132, 134}) && keyTable == 0 && key <= 3)
        n = key + 1;
    else if (Among(t, {27, 71, 133, 135}) && keyTable == 0 && key >= 4)
        n = key - 3;
    else if (Among(t, {83, 123}) && keyTable == 1 && key == 3)
        n = 0;
    else if (Among(t, {85, 124}) && keyTable == 1 && key == 4)
        n = 0;
    else if (Among(t, {86, 125}) && keyTable == 1 && key == 5)
        n = 0;
    else if (Among(t, {87, 126}) && keyTable == 1 && key == 6)
        n = 0;
    else if (t == 104 && keyTable == 1 && key == 7)
        n = 0;
    else if (Among(t, {128, 130}) && keyTable == 1 && key <= 3)
        n = key + 101;
    else if (Among(t, {129, 131}) && keyTable == 1 && key >= 4)
        n = key + 97;
    else if (Among(t, {29, 30, 31, 33, 34, 66, 67, 68, 69})) {
        // These types decide by their LED modes and the bit-7 flag of their settings.
        IPortSettingsRecord settings;
        if (!GetSettings(false, settings))
            return 0;
        const int led1 = settings.ledMode1;
        if (t == 29 || t == 31) {
            const int table = t == 31 && settings.flag7 ? 8 : 2;
            if (keyTable == table && key <= (led1 == 2 ? 3 : 1))
                n = key + 1;
        } else if (t == 30 && keyTable == 2) {
            if (key >= 4 && key <= (led1 == 2 ? 7 : 5))
                n = key - 3;
        } else if ((t == 33 || t == 34) && keyTable == 3) {
            if (led1 == 1 && key >= 6)
                n = key - 5;
            else if (led1 != 1 && key == 6)
                n = 1;
        } else if (t >= 66) {
            const int table = t == 66 ? 2 : t == 67 ? 3 : t == 68 ? (settings.flag7 ? 7 : 2) : (settings.flag7 ? 8 : 3);
            const std::uint8_t modes[3] = {settings.ledMode1, settings.ledMode2, settings.ledMode3};
            if (keyTable == table && key <= 5) {
                const int mode = modes[key / 2];
                if (key % 2 == 0 ? mode <= 1 : mode == 1)
                    n = key + 1;
            }
        }
    }
    return n == kNoLine ? 0 : AddUsageLine(n, name, lines);
}
