// projecttreetexts.h — the numbers of the language texts that ui/projecttree/ alone uses, named
// after their English wording (its tests may use them too); a text that another room starts to use
// moves to common/textnumbers.h.
#pragma once

namespace Text {

// Names the entries of the language text table by number; code such as segmentmenu.cpp passes a
// name to LangText to get the wording in the current language. The value is the only link to that
// table, so changing a number makes every place that uses the name show another text. A name that
// ends in digits repeats its own value, as kNr_269 does for 269.
inline constexpr int kModuleDidNotConfirmItsDeletion = 233;
inline constexpr int kNr_269 = 269;
inline constexpr int kInternalError_368 = 368;
inline constexpr int kNewFolder_369 = 369;
inline constexpr int kDescribeNewModulesAutomatically = 370;
inline constexpr int kRename = 371;
inline constexpr int kRenameFolder = 372;
// The numbers have gaps, here 373, so a value cannot be worked out by counting on from the line
// above.
inline constexpr int kDeleteThisFolderWithItsContents = 374;
inline constexpr int kExportAsDBase = 624;
inline constexpr int kExportSegmentAsDBase = 625;
inline constexpr int kProjectHoldsValuesNotYetWritten = 1507;
inline constexpr int kDoubleId_1514 = 1514;
inline constexpr int kSerialNumberTwice = 1515;
inline constexpr int kPasswordMissing = 1516;
inline constexpr int kChangeStampDiffers = 1517;
inline constexpr int kPending = 1518;
inline constexpr int kNotProgrammed = 1519;
inline constexpr int kIPortTransferFailed = 1520;
inline constexpr int kTransferIncomplete = 1521;
inline constexpr int kReadModule = 1522;
inline constexpr int kReadLightScenes = 1523;
inline constexpr int kProgramAsModule = 1528;
inline constexpr int kSearchModuleById = 1530;
inline constexpr int kWriteIPortData = 1534;
inline constexpr int kSynchroniseIPortData = 1535;
inline constexpr int kSearchPresets = 1546;
inline constexpr int kEditSearchPresets = 1547;
inline constexpr int kSearchModulesOfSegment = 1548;
inline constexpr int kSearchModuleOfSegmentById = 1549;
inline constexpr int kAddModule = 1550;
inline constexpr int kChangeId = 1551;
inline constexpr int kCopyModule = 1552;
inline constexpr int kPasteModule = 1553;
inline constexpr int kDeleteModule = 1554;
inline constexpr int kRemoveModuleFromProject = 1556;
// The short wording labels the menu entry; the question asked before the segment is removed is the
// separate text 1732.
inline constexpr int kRemoveSegment = 1557;
// Menu label only; cb_deleteSegment asks its question with text 1731.
inline constexpr int kDeleteSegmentOnBus = 1558;
inline constexpr int kRestartModule = 1559;
inline constexpr int kCheckForDoubleId = 1560;
// This text, 1563, 1564 and 1565 label the read and program entries at the top of the segment
// menu.
inline constexpr int kReadSegment = 1561;
inline constexpr int kProgramChangesOfSegment = 1563;
inline constexpr int kProgramSegment = 1564;
inline constexpr int kProgramAllSegments = 1565;
inline constexpr int kExpandAll = 1566;
inline constexpr int kCollapseAll = 1567;
inline constexpr int kPort_1712 = 1712;
inline constexpr int kOwnSegmentMark = 1713;
inline constexpr int kDeleteModuleOnTheBus = 1728;
inline constexpr int kBackupWouldReplaceOrFailed = 1729;
inline constexpr int kRemoveModuleFromTheProject = 1730;
inline constexpr int kDeleteSegmentOnTheBus = 1731;
// The question cb_removeSegment asks; only OK lets the removal go on.
inline constexpr int kRemoveSegmentFromTheProject = 1732;
inline constexpr int kWriteChanges = 1734;
inline constexpr int kWrite = 1736;
inline constexpr int kAlwaysWrite = 1737;
inline constexpr int kProgramModule = 1738;
inline constexpr int kProgramAllButton = 1740;
inline constexpr int kFileIsDamagedOrIsNotTemplate = 2398;
inline constexpr int kLightSwitchTemplate = 2789;
inline constexpr int kBlindTemplate = 2790;
inline constexpr int kSampleCaseDimmerTemplate = 2791;
inline constexpr int kSampleCasePushButtonTemplate = 2792;
inline constexpr int kWeatherStationEvaluationTemplate = 2793;

}  // namespace Text
