// formattexts.cpp — the one table of format texts: the shipped texts, the test texts and the calls follow it.
#include "common/formattexts.h"

#include <algorithm>
#include <iterator>

#include "common/commontexts.h"
#include "common/textnumbers.h"

namespace {

constexpr FormatTextEntry kFormatTexts[] = {
    {Text::kHits, " %d"},      // the monitor search's hits: their number
    {Text::kReadingCouplerRecording, " %d"},      // the coupler recording being read: records so far
    {Text::kComponentReportedItselfAtIdTake, " %s %d"}, // the component question: address text and id
    {Text::kModuleDoubleIdModuleGotId, " %s %d %d"},  // a moved double id: segment prefix, old and new id
    {Text::kSegmentDeleteModulesOfSegmentFrom, " %d %d %d"},  // a coupler's new segment id: old and new segment, the old one again
    {Text::kProjectCouldNotBeOpened, " %s"},     // a project file that did not open: its path
    {Text::kTemplateCouldNotBeRenamedOr, " %s"},     // a template file that could not be renamed or moved: the system's reason
    {Text::kTable, " %c"},     // a key table of the key and lock commands: its letter
    {Text::kKey_343, " %d %c%c"},  // a button of a push-button panel: its number and key
    {Text::kPair, " %d %c%c"},  // a button pair of a push-button panel: its number and key
    {Text::kVariable_352, " %d"},
    {Text::kVariable, " %d"},     // a variable's display name: its number
    {Text::kKeyOfTable, " %d %d"},  // a key-table usage line: two numbers of the key slot
    {Text::kDALIGatewayDoesNotAnswerSegment, " %d"},     // a DALI gateway that does not answer: its segment
    {Text::kProjectWasSavedAsBackup, " %s"},     // the crash backup kept: its path
    {Text::kDeletingModule, " %s %d"},  // deleting a module: segment prefix, module id
    {Text::kRestartingModule, " %s %d"},  // rebooting a module: segment prefix, module id
    {Text::kKeyIsOpenInKeyView, " %c%d"},   // cutting a key a key view holds: its letter and number
    {Text::kKeyIsOpenInKeyViewIt, " %c%d"},   // deleting a key a key view holds: its letter and number
    {Text::kKey_502, " %d"},     // a key row of the lock states: its number
    {Text::kVariable_543, " %d"},     // a variable beyond the named ones: its number
    {Text::kRegister, " %s"},     // a variable of a register: its label
    {Text::kVariable_545, " %d"},     // variables 32..35: their number
    {Text::kSetpoint_546, " %d"},     // variables 4 and 5: their number
    {Text::kCounter_599, " %d"},     // a counter source: its number
    {Text::kMeter_600, " %d"},     // a meter source: its number
    {Text::kSwitchEveryModuleToHzMains, " %d"},     // the mains question: 50 or 60 Hz
    {Text::kSwitchEveryModuleToDimmingSteps, " %d"},     // the step question: 50 or 200 steps
    {Text::kAnotherProgramUsesBusIdOf, " %d"}, // another station uses the own bus id
    {Text::kSlots, " %s"},
    {Text::kSlotsOfTable, " %s %d"},
    {Text::kLock, " %s"},
    {Text::kUnlock, " %s"},
    {Text::kLockKey, " %s"},
    {Text::kUnlockKey, " %s"},
    {Text::kTables, " %s"},
    {Text::kLED_650, " %d"},
    {Text::kLED_651, " %c"},
    {Text::kOutput_652, " %c"},
    {Text::kDateWeek, " %d %d %d %d"},
    {Text::kTimeDaySlot, " %d %d %d %d %s %d"},
    {Text::kClock, " %d %d %d %d %d %d"},
    {Text::kValue_669, " %s %d %d %d"},
    {Text::kDigits, " %s %s"},
    {Text::kBlock, " %d"},
    {Text::kScene_689, " %d"},
    {Text::kGroupOf, " %d %d"},
    {Text::kLevelOf, " %d %d"},
    {Text::kRampOf, " %d %d"},
    {Text::kProgram, " %d"},
    {Text::kChannel_695, " %d"},
    {Text::kValue_698, " %g"},
    {Text::kValue_717, " %d"},
    {Text::kBit, " %d %s"},
    {Text::kBit_719, " %d %s %s"},
    {Text::kFormatSSD, " %s %s %d"},
    {Text::kProg, " %s %s %d"},
    {Text::kTimeS, " %d"},
    {Text::kTimeMin, " %d"},
    {Text::kOutputs_734, " %s"},
    {Text::kRegulator_737, " %s %s"},
    {Text::kRegulator_742, " %s %s %s %d"},
    {Text::kSetpointDay, " %s"},
    {Text::kSetpointNight, " %s"},
    {Text::kSetpointFrost, " %s"},
    {Text::kSetpointComfort, " %s"},
    {Text::kSetpoint_747, " %g"},
    {Text::kOutputTo, " %d %g"},
    {Text::kTimer_752, " %d"},
    {Text::kVariable_757, " %d"},
    {Text::kVariable_758, " %d %s"},
    {Text::kLogic, " %d"},
    {Text::kThresholdAbove, " %d %g"},
    {Text::kThresholdBelow, " %d %g"},
    {Text::kMotorUp, " %d"},
    {Text::kMotorDown, " %d"},
    {Text::kMotorTo, " %d %d"},
    {Text::kMotorStop, " %d"},
    {Text::kMotorStep, " %d"},
    {Text::kVersion, " %d"},
    {Text::kMode_798, " %d"},
    {Text::kProfile, " %d"},
    {Text::kKey_808, " %d"},
    {Text::kInput_809, " %d"},
    {Text::kOutput_810, " %d"},
    {Text::kLED_811, " %d"},
    {Text::kTimer_812, " %d"},
    {Text::kFlag, " %d"},
    {Text::kCommand_814, " %d %d %d"},
    {Text::kArcPower, " %g"},
    {Text::kLevel, " %d"},
    {Text::kFadeTime, " %d"},
    {Text::kScene_895, " %d"},
    {Text::kGroup_896, " %d"},
    {Text::kShortAddress, " %d"},
    {Text::kFadeRate, " %d"},
    {Text::kExtendedFade, " %d"},
    {Text::kAcknowledgementOf, " %d %d"},
    {Text::kOutput_931, " %d"},
    {Text::kOutputFlickerDepth, " %d %d %s %d"},
    {Text::kOutputLevel, " %d %g"},
    {Text::kOutputLevel_936, " %d %g"},
    {Text::kOutputRampS, " %d %g"},
    {Text::kOutputOnRampS, " %d %g"},
    {Text::kOutputToRampS, " %d %g %g"},
    {Text::kOutputOffRampS, " %d %g"},
    {Text::kOutputToggleRampS, " %d %g"},
    {Text::kOutput_957, " %d %s %d"},
    {Text::kOutputColourTemperatureRampS, " %d %g %g"},
    {Text::kOutputValue, " %d %d %d"},
    {Text::kOutputValue_961, " %d %d %d"},
    {Text::kOutputStep, " %d %d"},
    {Text::kOutputSteps, " %d %d"},
    {Text::kKeys, " %s"},
    {Text::kOutputs_982, " %s"},
    {Text::kDelayS, " %d"},
    {Text::kLocked, " %s"},
    {Text::kRampS, " %g"},
    {Text::kDimRampS, " %g"},
    {Text::kFadeS, " %g"},
    {Text::kLevel_992, " %g"},
    {Text::kLevel_998, " %g"},
    {Text::kLevel_1005, " %g"},
    {Text::kMode_1013, " %s"},
    {Text::kMode_1014, " %s %d"},
    {Text::kGroupKey, " %d %d"},
    {Text::kPanelKey_1016, " %d %d"},
    {Text::kGroup_1017, " %d"},
    {Text::kOutputs_1018, " %s"},
    {Text::kInputs, " %s"},
    {Text::kSequenceS, " %s %g"},
    {Text::kBrightness_1031, " %d %d %d"},
    {Text::kColour_1032, " %d %d %d"},
    {Text::kRed, " %d"},
    {Text::kGreen, " %d"},
    {Text::kBlue, " %d"},
    {Text::kWhite, " %d"},
    {Text::kNow, " %s %g"},
    {Text::kInS, " %s %g"},
    {Text::kAtPerCent, " %s %d"},
    {Text::kFolderDoesNotExist, " %s"},    // a projects folder that does not exist: its path
    {Text::kFormatSD, " %s %d"},
    {Text::kSet, " %s %d"},
    {Text::kRegulatorSource, " %s %s"},
    {Text::kGroup_1070, " %d"},
    {Text::kValues, " %d %d %d"},
    {Text::kCounterValue, " %d %u"},
    {Text::kMeterValue, " %d %u"},
    {Text::kEnergyValue, " %d %u"},
    {Text::kPowerValue, " %d %g"},
    {Text::kPulsesValue, " %d %u"},
    {Text::kFlowValue, " %d %g"},
    {Text::kValueInput, " %d %d"},
    {Text::kValue_1089, " %d"},
    {Text::kSetpoint_1090, " %d"},
    {Text::kSetpointInput, " %d %d"},
    {Text::kValue_1093, " %d"},
    {Text::kSlotPage, " %d %d"},
    {Text::kPanelKey_1095, " %d %d %s"},
    {Text::kBeep, " %d"},
    {Text::kShortBeep, " %d"},
    {Text::kLongBeep, " %d"},
    {Text::kAlarm, " %d"},
    {Text::kMelody, " %d"},
    {Text::kVolume_1101, " %d"},
    {Text::kPage_1102, " %d"},
    {Text::kBrightness_1103, " %d"},
    {Text::kDisplay, " %d"},
    {Text::kRegisterValue, " %d %d"},
    {Text::kSource_1109, " %d"},
    {Text::kSensor_1112, " %s"},
    {Text::kInput_1113, " %d"},
    {Text::kOutput_1114, " %d"},
    {Text::kCounter, " %d"},
    {Text::kMeter, " %d"},
    {Text::kPeriphery, " %s"},
    {Text::kRadioDevice, " %s"},
    {Text::kRadioSwitch, " %s"},
    {Text::kRadioSensor, " %s"},
    {Text::kDevice_1127, " %d"},
    {Text::kDevices, " %d"},
    {Text::kPanelKey_1130, " %d %d"},
    {Text::kKey_1134, " %c%c"},
    {Text::kReadBlock, " %d"},
    {Text::kBlock_1155, " %d"},
    {Text::kSegment_1161, " %d"},
    {Text::kError_1165, " %d"},
    {Text::kModule_1173, " %d"},
    {Text::kModules, " %d"},
    {Text::kModuleTo, " %d %d"},
    {Text::kDetail, " %s"},
    {Text::kPeriphery_1181, " %s %d %d"},
    {Text::kAddress_1184, " %d"},
    {Text::kTime, " %u %d"},
    {Text::kDate_1186, " %d %d"},
    {Text::kStamp, " %u %d"},
    {Text::kVersion_1188, " %d %d"},
    {Text::kState, " %d"},
    {Text::kState_1190, " %s %d"},
    {Text::kValue_1191, " %s %d %d %d %d"},
    {Text::kSlot, " %d"},
    {Text::kEmptySlot, " %d"},
    {Text::kRecord, " %d"},
    {Text::kValues_1196, " %d %d %d %d %d"},
    {Text::kData_1197, " %d %d %d %d %d"},
    {Text::kCode, " %d"},
    {Text::kCode_1241, " %d"},
    {Text::kData_1248, " %d %d %d %d %d"},
    {Text::kData_1249, " %d"},
    {Text::kModuleMIsNotKnownIn, " %s %d"}, // editing for a module the project does not know: segment prefix and id
    {Text::kGroupGHasNoKnownMember, " %s %d"}, // editing for a group without a known member: segment prefix and group
    {Text::kThresholdRegister, " %d %d"}, // the source of a threshold of a register: threshold and register numbers
    {Text::kTPortRegulatorSource, " %d"},    // the source variable of a regulator: its number
    {Text::kNumber, " %d"},    // a threshold register of the threshold commands: its number
    {Text::kScene_1337, " %d"},    // a light scene of the light-scene commands: its number
    {Text::kSum, " %d"},    // a sum of the status messages: its number
    {Text::kSumInput, " %d"},    // an input of the status messages: its number
    {Text::kThreshold, " %d"},    // a threshold of the threshold commands: its number
    {Text::kSetCounter, " %d"},    // setting a counter of an S0 input: its number
    {Text::kChannel_1482, " %d"},    // a channel of an S0 input: its number
    {Text::kDataOfIdChangedOnBus, " %s %d"}, // the re-read question: address text and id
    {Text::kIdReportedItselfAddItTo, " %s %d"}, // the read-or-send question: address text and id
    {Text::kSegmentModuleAnswers, " %d %d"}, // changed module data: segment and id
    {Text::kSegmentModuleDoesNotAnswer, " %d %d"},
    {Text::kMSerialNumber, " %d %s"}, // a line of a double serial number: module id and serial number
    {Text::kTheseModulesWorkWithDimmingSteps, " %d"},    // the step dialog's caption: the steps of the listed modules
    {Text::kConnectedThrough, " %s"}, // the USB online tooltip: the coupler
    {Text::kProfile_1648, " %s"}, // the LAN online tooltip: profile or user@host
    {Text::kFeedbackArchiveWasWrittenOpenIts, " %s"},    // the feedback archive written: its path
    {Text::kMinS, " %d %d"},           // connection time below an hour: minutes and seconds
    {Text::kHMinS, " %d %d %d"},        // connection time: hours, minutes and seconds
    {Text::kTelegramsIn, " %d %s"},  // traffic line: telegrams and connection time
    {Text::kMWasReadCompletelyWriteProjects, " %s %d"}, // the question before writing a module's changes: segment prefix, module id
    {Text::kProgramAllDataOfM, " %s %d"}, // the question before programming a whole module: segment prefix, module id
    {Text::kFirmwareDateOlderThan, " %s"},    // the firmware check's result page: the date the modules are older than
    {Text::kStatusIconTitle, " %d"},    // a display element's title: the status icon's number
    {Text::kTextRowTitle, " %d"},    // a display element's title: the text row's number
    {Text::kKeyTitle, " %d"},    // a display element's title: the key's number
    {Text::kSplitFieldTitle, " %d"},    // a display element's title: the split field's number
    {Text::kSymbol, " %d"},    // a display row's value source: 1 or 2
    {Text::kSystemError, " %d"},    // a system error without a text of its own: its number
    {Text::kMinimum, " %d"},    // a display value of a regulator: its number
    {Text::kMaximum, " %d"},    // a display value of a regulator: its number
    {Text::kFormat, " %d"},    // a display value: its number
    {Text::kScale, " %d"},    // a display value: its number
    {Text::kTimeRow, " %d"},    // a switching time's row: its number
    {Text::kLightScenesTable, " %d"},    // a light-scene table's caption: its number
    {Text::kSceneRow, " %d"},    // a light-scene row: the scene's number
    {Text::kSceneValue, " %d"},    // a light-scene value column: its output
    {Text::kRamp, " %d"},    // a light-scene ramp column: its output
    {Text::kMKey, " %d %s"}, // the key view's title: module and key name
    {Text::kMoreEntries, " %d"},    // the key-target popup: entries beyond the six shown
    {Text::kRowCodeNeedsKeyTableAnd, " %d"},    // a transponder code without key: its row
    {Text::kRowCommentOrKeyWithoutCode, " %d"},    // a transponder key or comment without code: its row
    {Text::kTransponderCodeInRow, " %d"},    // a transponder code that does not fit: its row
    {Text::kKeyIsOpenInKeyViewItCannot, " %c%d"},  // pasting onto a key a key view holds: its letter and number
    {Text::kDifferentModuleTypesFoundOnBus, " %d"},    // the firmware check: how many module types the bus holds
    {Text::kOutputsStatus, " %d"},    // an output's status-command check box: its number
    {Text::kTableKey, " %c %d"}, // the switching-time window's title: key table letter and key number
    {Text::kChannel_2194, " %d"},    // an output mode of several channels: its number
    {Text::kStartChannel, " %d"},    // a DMX start channel field: its number
    {Text::kChannel_2212, " %d"},    // a DMX channel unit: its number
    {Text::kReportedValue, " %d"},    // the device-command page: the value the device reports
    {Text::kThresholdNamedTitle, " %d"},    // a threshold register's display name: its number
    {Text::kAssignedToFreeVariables, " %s"},    // sources assigned to free variables: their names
    {Text::kNoFreeVariableFor, " %s"},    // sources without a free variable: their names
    {Text::kAssignedToVariables, " %s %s"},  // channels of an I-Port device assigned to variables: the device and the channels
    {Text::kPage, " %d"},    // a search result page's tab: its number
    {Text::kHitsFor, " %d %c %s %c"},  // a result page's count line: hits, quote, description, quote
    {Text::kKey_2368, " %s%d"},  // a command target missing from the project: segment text and module
    {Text::kCommandsTo, " %s"},    // a default search preset's name: the element type it looks for
    {Text::kLinesDroppedDisplayDidNotKeep, " %d"},    // the bus monitor's line for records the screen did not keep up with: their number
    {Text::kReplaceModuleByModuleTheTarget, " %s %s"},  // the drop question: target and source module
    {Text::kOverwriteModuleWithCopiedModule, " %s %s"},  // the paste question: target and copied module
    {Text::kThereIsNoGroupTypeGroup, " %d %d %d"},  // a group out of range: the number typed and the range
    {Text::kWhatIsPasswordOfModule, " %s"},    // the password question's title: the module
    {Text::kRecordingCouldNotBeOpened, " %s"},    // a recording that does not open: its path
    {Text::kTemplateCouldNotBeOpened, " %s"},    // a template that does not open: its path
    {Text::kUnknownCode, " %02X"},  // a value source the program has no name for: its code
    {Text::kViewsOpened, " %d"},    // the monitor's double click: the views it opened
    {Text::kReadingModule, " %s %d"},  // reading a module: segment prefix, module id
    {Text::kLedMode, " %d"},     // the twelve-LED command: the mode the LEDs take
    {Text::kHelpPageIsMissing, " %s"},    // a help page that is not there: its path
    {Text::kNumberMustLieBetween, " %d %d"},  // a number field left outside its range: the range's ends
    {Text::kCharactersOfLimit, " %d %d"},  // a name's length while it is typed: characters used and the limit
    {Text::kPerSecondFailed, " %d %d %.2f"},  // traffic line: mean rate, failures, failure percentage
    {Text::kLedOutput, " %d"},     // one LED output of a module: its number
    {Text::kReadOfTelegrams, " %d %d"},  // a recording being loaded: telegrams read so far and in all
    {Text::kWrittenOfTelegrams, " %d %d"},  // a recording being saved: telegrams written so far and in all
    {Text::kWrittenOfLines, " %d %d"},  // an export being saved: lines written so far and in all
    {Text::kQueryPrefix, " %s"},     // the program's own request in the monitor: what it asks for
    {Text::kPushButtonPanelButtons, " %d"},     // a push-button panel on a T-Port: its number of buttons
    {Text::kOneHitFor, " %d %c %s %c"},  // a result page's count line for a single hit
    {Text::kDeleteTheTemplateItStaysInTheTrash, " %s"},  // the template delete question: the template's name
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
