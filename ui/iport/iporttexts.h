// iporttexts.h — the numbers of the language texts that ui/iport/ alone uses, named after their
// English wording (its tests may use them too); a text that another room starts to use moves to
// common/textnumbers.h.
#pragma once

#include "common/textnumbers.h"

namespace Text {

// Gives names to entry numbers of the language table, so that callers pass a name to LangText
// instead of a bare number. Single texts come first, in rising order of number; the runs at the
// end are for callers that compute an offset, such as a month index. A name ending in an
// underscore and digits repeats its own value there, which keeps apart texts with the same English
// wording. A number must match its entry in the language table, because nothing here checks it.
inline constexpr int kChoice = 307;
inline constexpr int kCount = 377;
inline constexpr int kEventSource = 378;
inline constexpr int kEvent = 379;
inline constexpr int kRadioLevel = 380;
// The holiday names lie in several separate stretches with gaps between them, so they cannot form
// one run; the calendar window maps each day to its name through tables of its own. It uses -1 for
// a day without a name, which no text number here equals.
inline constexpr int kNewYearsDay = 400;
inline constexpr int kEpiphany = 401;
inline constexpr int kGoodFriday = 402;
inline constexpr int kEasterSunday = 403;
inline constexpr int kDayOfRepentanceAndPrayer = 415;
inline constexpr int kChristmasDay = 416;
inline constexpr int kBoxingDay = 417;
// This and the next text are the two titles of the calendar window, chosen by its mode.
inline constexpr int kHolidayTable = 434;
inline constexpr int kCalendar2 = 435;
inline constexpr int kAddPublicHolidays = 436;
inline constexpr int kClearDays = 437;
inline constexpr int kScope = 438;
// Shares its wording with kValue_2235 but is a separate entry, so swapping one for the other picks
// a different text.
inline constexpr int kValue_491 = 491;
inline constexpr int kSwitching = 493;
inline constexpr int kDimming = 494;
inline constexpr int kMechanicalHandle = 559;
inline constexpr int kLightAndOccupancySensor = 561;
inline constexpr int kTemperatureAndHumiditySensor = 565;
inline constexpr int kCO2Sensor = 566;
inline constexpr int kMeter_567 = 567;
inline constexpr int kWindowHandle = 568;
inline constexpr int kUniversalProfile = 569;
inline constexpr int kRadioOn = 1120;
inline constexpr int kRadioLearn = 1121;
inline constexpr int kRadioClear = 1122;
inline constexpr int kRadioTest = 1123;
inline constexpr int kValueKind = 1407;
inline constexpr int kDependentValue = 1408;
inline constexpr int kThreshold_1409 = 1409;
inline constexpr int kEasterMonday = 1630;
inline constexpr int kLabourDay = 1631;
inline constexpr int kAscensionDay = 1634;
inline constexpr int kWhitSunday = 1635;
inline constexpr int kWhitMonday = 1636;
inline constexpr int kCorpusChristi = 1638;
inline constexpr int kAugsburgPeaceFestival = 1639;
inline constexpr int kAssumptionDay = 1640;
inline constexpr int kGermanUnityDay = 1641;
inline constexpr int kReformationDay = 1643;
inline constexpr int kDaliFadeRate = 1702;
// Heads each teach-in popup, whatever its kind; the message for the kind stands below it.
inline constexpr int kGatewayWaitsForRadioDevice = 1703;
inline constexpr int kAllSaintsDay = 1862;
inline constexpr int kClearAll = 1920;
inline constexpr int kKeyTableChoice = 2122;
inline constexpr int kOption1_2123 = 2123;
inline constexpr int kOption2_2124 = 2124;
inline constexpr int kHolidays = 2125;
// A different entry from kCalendar2, which is 435 and titles the calendar window.
inline constexpr int kCalendar2_2126 = 2126;
inline constexpr int kKeyName = 2127;
inline constexpr int kShortPressText = 2128;
inline constexpr int kLongPressText = 2129;
inline constexpr int kReleaseText = 2130;
inline constexpr int kDeviceTypeLabel = 2145;
inline constexpr int kIPortMode = 2146;
inline constexpr int kIPortInvertedOption = 2147;
inline constexpr int kIPortLateOption = 2148;
inline constexpr int kBehaviour_2149 = 2149;
inline constexpr int kNormal_2150 = 2150;
inline constexpr int kInverted_2151 = 2151;
inline constexpr int kReaction = 2152;
inline constexpr int kAtOnce = 2153;
inline constexpr int kDelayed = 2154;
inline constexpr int kKind_2155 = 2155;
inline constexpr int kSwitch_2156 = 2156;
inline constexpr int kPushButton_2157 = 2157;
inline constexpr int kIPortMode2Option = 2158;
inline constexpr int kUseCodeGrid = 2159;
inline constexpr int kCodes = 2160;
inline constexpr int kCodeOutOfRange = 2161;
inline constexpr int kGeneral = 2162;
inline constexpr int kSettings_2164 = 2164;
// Also reached as offset 0 of kIPortKeyModes, just as kSwitch_2168 is its offset 2. A change to
// either number has to keep the run in step.
inline constexpr int kOff_2166 = 2166;
inline constexpr int kSwitch_2168 = 2168;
// Lies inside kIPortInputModes as offset 1, and kAnalogue as offset 2.
inline constexpr int kDigital = 2171;
inline constexpr int kAnalogue = 2172;
inline constexpr int kDimmer_2174 = 2174;
inline constexpr int kEnabled = 2175;
inline constexpr int kOption_2176 = 2176;
inline constexpr int kExtraOption = 2177;
inline constexpr int kFunction = 2179;
inline constexpr int kMode_2180 = 2180;
inline constexpr int kInput_2181 = 2181;
inline constexpr int kOutput_2182 = 2182;
inline constexpr int kOff_2183 = 2183;
inline constexpr int kOn_2184 = 2184;
inline constexpr int kPulse_2186 = 2186;
inline constexpr int kAtMostTwoRowsPulse = 2187;
inline constexpr int kStep_2188 = 2188;
inline constexpr int kFrequency_2191 = 2191;
inline constexpr int kMode_2192 = 2192;
inline constexpr int kChannels_2193 = 2193;
inline constexpr int kSupply = 2201;
inline constexpr int kInternal = 2202;
inline constexpr int kInputMode = 2203;
inline constexpr int kOption_2204 = 2204;
inline constexpr int kOptions_2205 = 2205;
inline constexpr int kOption_2206 = 2206;
inline constexpr int kRadioTeachInOption = 2209;
inline constexpr int kTeachIn_2210 = 2210;
inline constexpr int kField = 2213;
inline constexpr int kTableA = 2218;
inline constexpr int kTableB = 2219;
inline constexpr int kTableC = 2220;
inline constexpr int kNoVariable = 2221;
inline constexpr int kSourceSwitch = 2222;
inline constexpr int kVariable_2223 = 2223;
inline constexpr int kValueKind_2224 = 2224;
inline constexpr int kDirection_2225 = 2225;
inline constexpr int kRising = 2226;
inline constexpr int kFalling = 2227;
inline constexpr int kAction_2228 = 2228;
inline constexpr int kSwitchOn_2230 = 2230;
inline constexpr int kSwitchOff_2231 = 2231;
inline constexpr int kToggle_2232 = 2232;
inline constexpr int kMode_2233 = 2233;
inline constexpr int kKind_2234 = 2234;
inline constexpr int kValue_2235 = 2235;
inline constexpr int kLevel_2236 = 2236;
inline constexpr int kSteps = 2237;
// Digits without an underscore belong to the wording and say nothing about the value, here 2241.
inline constexpr int kCommand1 = 2241;
inline constexpr int kCommand2 = 2242;
inline constexpr int kMapping = 2246;
inline constexpr int kRadioDevices = 2248;
inline constexpr int kTeachInKind = 2249;
inline constexpr int kSwitch_2250 = 2250;
inline constexpr int kSensor_2251 = 2251;
inline constexpr int kRadioTeachIn = 2254;
inline constexpr int kRunCommand = 2256;
inline constexpr int kShallDeviceCarryOutItsCommand = 2257;
// The popup messages do not follow the order of the teach-in kinds: kinds 3, 4, 5 and 9 use 2259,
// 2265, 2260 and 2266. The popup therefore looks them up in a table instead of adding an offset.
inline constexpr int kPressKeyOnDevice = 2259;
inline constexpr int kTeachInRunning = 2260;
inline constexpr int kOperateDeviceNow = 2261;
// The popup for kind 5 shows this text together with kTeachInRunning and kOperateDeviceNow, with
// the Stop and Accept buttons in the same window.
inline constexpr int kDeviceFound = 2262;
inline constexpr int kStop_2263 = 2263;
inline constexpr int kAccept_2264 = 2264;
inline constexpr int kTeachInFinished = 2265;
inline constexpr int kNoDeviceAnswered = 2266;
inline constexpr int kRetry = 2267;
inline constexpr int kTeachInPopupTitle = 2268;
inline constexpr int kColourMapping = 2446;
inline constexpr int kDeviceCommands = 2447;
inline constexpr int kFlashMemory = 2448;
inline constexpr int kDeviceHasNoSettingsToMakeHere = 2841;

// Runs of texts picked by an offset; offset 0 is the first.
inline constexpr TextRange kMonthNames{419, 12};
// The order must match the CalendarScope values of the calendar window, which index this run
// directly: offset 0 is 431, the month, and offset 2 is 433, everything.
inline constexpr TextRange kCalendarScopes{431, 3};             // month, year, all
// Covers 2132 to 2134; kCalendar2Choices starts right behind it at 2135, so a fourth choice here
// would show that run's first text.
inline constexpr TextRange kHolidayChoices{2132, 3};            // any day, not on, only on holidays
inline constexpr TextRange kCalendar2Choices{2135, 3};          // any day, not in, only in calendar 2
// Covers 2166 to 2169 and ends just before kIPortInputModes.
inline constexpr TextRange kIPortKeyModes{2166, 4};
inline constexpr TextRange kIPortInputModes{2170, 4};           // analogue to counter, 3 down to 0
// Covers 2189 and 2190; the next number, 2191, is already kFrequency_2191.
inline constexpr TextRange kIPortRanges{2189, 2};
// Offsets count from 0 while channels count from 1: channel 1 is offset 0, text 2195, and channel
// 6 is offset 5, text 2200.
inline constexpr TextRange kIPortChannels{2195, 6};             // channel 1 to 6
// Covers 2238 to 2240, directly before kCommand1.
inline constexpr TextRange kIPortThreeWayModes{2238, 3};

}  // namespace Text
