// formattexts.cpp — the one table of format texts: the shipped texts, the test texts and the calls follow it.
#include "common/formattexts.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr FormatTextEntry kFormatTexts[] = {
    {24, " %d"},      // the monitor search's hits: their number
    {72, " %d"},      // the coupler recording being read: records so far
    {76, " %s %d"}, // the component question: address text and id
    {115, " %s %d %d"},  // a moved double id: segment prefix, old and new id
    {121, " %d %d %d"},  // a coupler's new segment id: old and new segment, the old one again
    {267, " %s"},     // a project file that did not open: its path
    {268, " %s"},     // a template file that could not be renamed or moved: the system's reason
    {324, " %c"},     // a key table of the key and lock commands: its letter
    {343, " %d %c%c"},  // a button of a push-button panel: its number and key
    {344, " %d %c%c"},  // a button pair of a push-button panel: its number and key
    {352, " %d"},
    {353, " %d"},     // a variable's display name: its number
    {354, " %d %d"},  // a key-table usage line: two numbers of the key slot
    {366, " %d"},     // a DALI gateway that does not answer: its segment
    {376, " %s"},     // the crash backup kept: its path
    {384, " %s %d"},  // deleting a module: segment prefix, module id
    {389, " %s %d"},  // rebooting a module: segment prefix, module id
    {440, " %c%d"},   // cutting a key a key view holds: its letter and number
    {441, " %c%d"},   // deleting a key a key view holds: its letter and number
    {502, " %d"},     // a key row of the lock states: its number
    {543, " %d"},     // a variable beyond the named ones: its number
    {544, " %s"},     // a variable of a register: its label
    {545, " %d"},     // variables 32..35: their number
    {546, " %d"},     // variables 4 and 5: their number
    {599, " %d"},     // a counter source: its number
    {600, " %d"},     // a meter source: its number
    {631, " %d"},     // the mains question: 50 or 60 Hz
    {632, " %d"},     // the step question: 50 or 200 steps
    {635, " %d"}, // another station uses the own bus id
    {638, " %s"},
    {639, " %s %d"},
    {640, " %s"},
    {641, " %s"},
    {642, " %s"},
    {643, " %s"},
    {644, " %s"},
    {650, " %d"},
    {651, " %c"},
    {652, " %c"},
    {666, " %d %d %d %d"},
    {667, " %d %d %d %d %s %d"},
    {668, " %d %d %d %d %d %d"},
    {669, " %s %d %d %d"},
    {670, " %s %s"},
    {686, " %d"},
    {689, " %d"},
    {690, " %d %d"},
    {691, " %d %d"},
    {692, " %d %d"},
    {693, " %d"},
    {695, " %d"},
    {698, " %g"},
    {717, " %d"},
    {718, " %d %s"},
    {719, " %d %s %s"},
    {721, " %s %s %d"},
    {722, " %s %s %d"},
    {725, " %d"},
    {726, " %d"},
    {734, " %s"},
    {737, " %s %s"},
    {742, " %s %s %s %d"},
    {743, " %s"},
    {744, " %s"},
    {745, " %s"},
    {746, " %s"},
    {747, " %g"},
    {750, " %d %g"},
    {752, " %d"},
    {757, " %d"},
    {758, " %d %s"},
    {759, " %d"},
    {760, " %d %g"},
    {761, " %d %g"},
    {769, " %d"},
    {770, " %d"},
    {771, " %d %d"},
    {772, " %d"},
    {773, " %d"},
    {796, " %d"},
    {798, " %d"},
    {800, " %d"},
    {808, " %d"},
    {809, " %d"},
    {810, " %d"},
    {811, " %d"},
    {812, " %d"},
    {813, " %d"},
    {814, " %d %d %d"},
    {820, " %g"},
    {890, " %d"},
    {891, " %d"},
    {895, " %d"},
    {896, " %d"},
    {897, " %d"},
    {898, " %d"},
    {899, " %d"},
    {928, " %d %d"},
    {931, " %d"},
    {934, " %d %d %s %d"},
    {935, " %d %g"},
    {936, " %d %g"},
    {952, " %d %g"},
    {953, " %d %g"},
    {954, " %d %g %g"},
    {955, " %d %g"},
    {956, " %d %g"},
    {957, " %d %s %d"},
    {959, " %d %g %g"},
    {960, " %d %d %d"},
    {961, " %d %d %d"},
    {962, " %d %d"},
    {963, " %d %d"},
    {981, " %s"},
    {982, " %s"},
    {984, " %d"},
    {985, " %s"},
    {987, " %g"},
    {989, " %g"},
    {991, " %g"},
    {992, " %g"},
    {998, " %g"},
    {1005, " %g"},
    {1013, " %s"},
    {1014, " %s %d"},
    {1015, " %d %d"},
    {1016, " %d %d"},
    {1017, " %d"},
    {1018, " %s"},
    {1019, " %s"},
    {1027, " %s %g"},
    {1031, " %d %d %d"},
    {1032, " %d %d %d"},
    {1033, " %d"},
    {1034, " %d"},
    {1035, " %d"},
    {1036, " %d"},
    {1048, " %s %g"},
    {1049, " %s %g"},
    {1059, " %s %d"},
    {1061, " %s"},    // a projects folder that does not exist: its path
    {1062, " %s %d"},
    {1063, " %s %d"},
    {1065, " %s %s"},
    {1070, " %d"},
    {1071, " %d %d %d"},
    {1072, " %d %u"},
    {1073, " %d %u"},
    {1074, " %d %u"},
    {1075, " %d %g"},
    {1076, " %d %u"},
    {1077, " %d %g"},
    {1088, " %d %d"},
    {1089, " %d"},
    {1090, " %d"},
    {1091, " %d %d"},
    {1093, " %d"},
    {1094, " %d %d"},
    {1095, " %d %d %s"},
    {1096, " %d"},
    {1097, " %d"},
    {1098, " %d"},
    {1099, " %d"},
    {1100, " %d"},
    {1101, " %d"},
    {1102, " %d"},
    {1103, " %d"},
    {1105, " %d"},
    {1108, " %d %d"},
    {1109, " %d"},
    {1112, " %s"},
    {1113, " %d"},
    {1114, " %d"},
    {1115, " %d"},
    {1116, " %d"},
    {1118, " %s"},
    {1124, " %s"},
    {1125, " %s"},
    {1126, " %s"},
    {1127, " %d"},
    {1129, " %d"},
    {1130, " %d %d"},
    {1134, " %c%c"},
    {1143, " %d"},
    {1155, " %d"},
    {1161, " %d"},
    {1165, " %d"},
    {1173, " %d"},
    {1174, " %d"},
    {1178, " %d %d"},
    {1179, " %s"},
    {1181, " %s %d %d"},
    {1184, " %d"},
    {1185, " %u %d"},
    {1186, " %d %d"},
    {1187, " %u %d"},
    {1188, " %d %d"},
    {1189, " %d"},
    {1190, " %s %d"},
    {1191, " %s %d %d %d %d"},
    {1192, " %d"},
    {1193, " %d"},
    {1194, " %d"},
    {1196, " %d %d %d %d %d"},
    {1197, " %d %d %d %d %d"},
    {1239, " %d"},
    {1241, " %d"},
    {1248, " %d %d %d %d %d"},
    {1249, " %d"},
    {1255, " %s %d"}, // editing for a module the project does not know: segment prefix and id
    {1256, " %s %d"}, // editing for a group without a known member: segment prefix and group
    {1329, " %d %d"}, // the source of a threshold of a register: threshold and register numbers
    {1330, " %d"},    // the source variable of a regulator: its number
    {1336, " %d"},    // a threshold register of the threshold commands: its number
    {1337, " %d"},    // a light scene of the light-scene commands: its number
    {1343, " %d"},    // the monitor's double click: the views it opened
    {1414, " %d"},    // a sum of the status messages: its number
    {1415, " %d"},    // an input of the status messages: its number
    {1434, " %d"},    // a threshold of the threshold commands: its number
    {1480, " %d"},    // setting a counter of an S0 input: its number
    {1482, " %d"},    // a channel of an S0 input: its number
    {1525, " %s %d"}, // the re-read question: address text and id
    {1527, " %s %d"}, // the read-or-send question: address text and id
    {1531, " %d %d"}, // changed module data: segment and id
    {1532, " %d %d"},
    {1569, " %d %s"}, // a line of a double serial number: module id and serial number
    {1574, " %d"},    // the step dialog's caption: the steps of the listed modules
    {1647, " %s"}, // the USB online tooltip: the coupler
    {1648, " %s"}, // the LAN online tooltip: profile or user@host
    {1653, " %s"},    // the feedback archive written: its path
    {1714, " %d %d"},           // connection time below an hour: minutes and seconds
    {1715, " %d %d %d"},        // connection time: hours, minutes and seconds
    {1716, " %d %s %d %d %g"},  // traffic line: telegrams, time, mean rate, failures, failure percentage
    {1735, " %s %d"}, // the question before writing a module's changes: segment prefix, module id
    {1739, " %s %d"}, // the question before programming a whole module: segment prefix, module id
    {1789, " %s"},    // the firmware check's result page: the date the modules are older than
    {1804, " %d"},    // a display element's title: its line
    {1805, " %d"},    // a display element's title: its column
    {1806, " %d"},    // a display element's title: its page
    {1808, " %d"},    // a display element's title: its value
    {1819, " %d"},    // a display row's value source: 1 or 2
    {1823, " %d"},    // a system error without a text of its own: its number
    {1826, " %d"},    // a display value of a regulator: its number
    {1827, " %d"},    // a display value of a regulator: its number
    {1830, " %d"},    // a display value: its number
    {1831, " %d"},    // a display value: its number
    {1863, " %d"},    // a switching time's row: its number
    {1921, " %d"},    // a light-scene table's caption: its number
    {1922, " %d"},    // a light-scene row: the scene's number
    {1923, " %d"},    // a light-scene value column: its output
    {1924, " %d"},    // a light-scene ramp column: its output
    {1955, " %d %s"}, // the key view's title: module and key name
    {1959, " %d"},    // the key-target popup: entries beyond the six shown
    {2005, " %d"},    // a transponder code without key: its row
    {2006, " %d"},    // a transponder key or comment without code: its row
    {2007, " %d"},    // a transponder code that does not fit: its row
    {2019, " %c%d"},  // pasting onto a key a key view holds: its letter and number
    {2020, " %d"},    // the firmware check: how many module types the bus holds
    {2111, " %d"},    // an output's status-command check box: its number
    {2131, " %c %d"}, // the switching-time window's title: key table letter and key number
    {2194, " %d"},    // an output mode of several channels: its number
    {2211, " %d"},    // a DMX start channel field: its number
    {2212, " %d"},    // a DMX channel unit: its number
    {2255, " %d"},    // the device-command page: the value the device reports
    {2318, " %d"},    // a threshold register's display name: its number
    {2327, " %s"},    // sources assigned to free variables: their names
    {2328, " %s"},    // sources without a free variable: their names
    {2329, " %s %s"},  // channels of an I-Port device assigned to variables: the device and the channels
    {2339, " %d"},    // a search result page's tab: its number
    {2340, " %d %c %s %c"},  // a result page's count line: hits, quote, description, quote
    {2368, " %s%d"},  // a command target missing from the project: segment text and module
    {2374, " %s"},    // a default search preset's name: the element type it looks for
    {2388, " %d"},    // the bus monitor's line for records the screen did not keep up with: their number
};
static_assert(std::ranges::is_sorted(kFormatTexts, {}, &FormatTextEntry::textNo));

}  // namespace

std::span<const FormatTextEntry> FormatTexts() { return kFormatTexts; }

std::vector<FormatArg> FormatTextArguments(int textNo)
{
    std::vector<FormatArg> kinds;
    const auto it = std::ranges::lower_bound(kFormatTexts, textNo, {}, &FormatTextEntry::textNo);
    if (it != std::end(kFormatTexts) && it->textNo == textNo)
        FormatConversionKinds(it->conversions, kinds);
    return kinds;
}
