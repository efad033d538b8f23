// busmonitortexts.h — the numbers of the language texts that ui/busmonitor/ alone uses, named after
// their English wording (its tests may use them too); a text that another room starts to use moves
// to common/textnumbers.h.
#pragma once

namespace Text {

// The value is what LangText and its relatives look the wording up by, so a changed number shows a
// different text without any compile error. The namespace is shared with common/textnumbers.h,
// which files here include alongside this header, so a name may be defined in only one of the two.
inline constexpr int kMonitorFilterTooltip = 1;
inline constexpr int kStopLiveRecording = 3;
inline constexpr int kStartOrStopLiveRecording = 5;
inline constexpr int kOpenRecording = 6;
inline constexpr int kLargerFont = 11;
inline constexpr int kSmallerFont = 12;
inline constexpr int kHelp = 13;
inline constexpr int kSearch = 15;
inline constexpr int kSaveRecordingAs = 16;
inline constexpr int kSaveCouplerRecording = 17;
// The suffix repeats the number and keeps the name apart from kOpenRecording, which is 6. The two
// are separate texts and not interchangeable.
inline constexpr int kOpenRecording_18 = 18;
inline constexpr int kMatchCase = 19;
inline constexpr int kWholeWordsOnly = 20;
inline constexpr int kSearchTelegrams = 21;
inline constexpr int kFindNext = 22;
inline constexpr int kFindPrevious = 23;
inline constexpr int kNoFurtherHit = 25;
inline constexpr int kSearchText = 26;
inline constexpr int kMonitorFilter = 27;
inline constexpr int kFilterSourceFrame = 35;
inline constexpr int kFilterTargetFrame = 36;
inline constexpr int kAddFilterEntry = 37;
inline constexpr int kRemoveFilterEntry = 38;
inline constexpr int kOtherTelegrams = 39;
inline constexpr int kStatusTelegrams = 40;
inline constexpr int kValues_41 = 41;
inline constexpr int kShowModuleNames = 42;
inline constexpr int kAcknowledgementsBetweenModules = 43;
inline constexpr int kStatusTelegramsOfCommand105 = 45;
inline constexpr int kDateBeforeTime = 46;
inline constexpr int kAlternateBackgroundAfterPause = 47;
inline constexpr int kHex = 52;
inline constexpr int kCsvSourceHeading = 53;
inline constexpr int kCsvTargetHeading = 54;
inline constexpr int kCsvTextHeading = 55;
// This text and the next three label the recording check boxes of the coupler dialog, in this
// order, for the bits 8, 4, 2 and 1.
inline constexpr int kKeys_56 = 56;
inline constexpr int kOutputs_57 = 57;
inline constexpr int kStatus_58 = 58;
inline constexpr int kOthers = 59;
inline constexpr int kUseModules = 60;
inline constexpr int kSendSettings = 61;
inline constexpr int kEndReadOut = 62;
inline constexpr int kStartReadOut = 63;
inline constexpr int kCouplerRecording = 64;
// First line of the read-back message, which is put together from pieces: a count of 12 gives this
// text, then "12" with kRecords, then kMergeThemIntoListOrSave. A count of -12 puts kRecordsLost
// in the first line and still shows 12.
inline constexpr int kCouplerHolds = 65;
inline constexpr int kRecordsLost = 66;
inline constexpr int kRecords = 67;
inline constexpr int kMergeThemIntoListOrSave = 68;
// Button 0 of that question; any other answer takes the path of kSaveToFile.
inline constexpr int kMergeIntoList = 69;
inline constexpr int kSaveToFile = 70;
inline constexpr int kCouplerRecording_71 = 71;
inline constexpr int kRecordingSettings = 73;
inline constexpr int kTakesEffectOnceSent = 74;
inline constexpr int kThisModuleKeepsNoRecording = 75;
inline constexpr int kProgrammingCommands = 404;
inline constexpr int kHexMonitor = 405;
inline constexpr int kShowGarbageBytes = 407;
inline constexpr int kFontNotFound = 408;
inline constexpr int kOpen = 1537;
inline constexpr int kShowOnlyThisConversation = 1542;
inline constexpr int kHighlightThisConversation = 1543;
inline constexpr int kHideThisConversation = 1544;
inline constexpr int kRemoveFiltersOfThisConversation = 1545;
inline constexpr int kRecording = 1570;
inline constexpr int kFileIsShorterThanOneRecord = 2399;
inline constexpr int kCopyTelegram = 2436;
inline constexpr int kAnySender = 2560;
inline constexpr int kLoadingTheRecording = 2631;
inline constexpr int kSavingTheRecording = 2633;
inline constexpr int kFileIsNotABusMonitorRecording = 2754;

}  // namespace Text
