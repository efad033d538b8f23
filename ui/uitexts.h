// uitexts.h — the numbers of the language texts that the ui/ shell alone uses, named after their
// English wording (its tests may use them too); a text that another room starts to use moves to
// common/textnumbers.h.
#pragma once

namespace Text {

// Gives names to the numbers by which the shell looks up its words in the current language. The
// number alone picks the text, so a changed value shows other words while the name still compiles.
// The namespace is shared with common/textnumbers.h, and ui/uitick.cpp includes both headers: a
// constant that moves there must be removed here, or it is defined twice.
inline constexpr int kSegments = 282;
inline constexpr int kProgramMetFatalErrorAndMust = 375;
inline constexpr int kProjectHasUnsavedChangesSaveBackup = 613;
inline constexpr int kExportAsCSV = 616;
inline constexpr int kFileExists = 621;
inline constexpr int kExportAsXML = 622;
inline constexpr int kFileNewProject = 1579;
inline constexpr int kFileOpenProject = 1580;
inline constexpr int kFileProjectProperties = 1581;
inline constexpr int kFileSaveProject = 1582;
inline constexpr int kFileSaveProjectAs = 1583;
inline constexpr int kFileExportCSV = 1584;
inline constexpr int kFileExportDBase = 1585;
inline constexpr int kFileExportXML = 1586;
inline constexpr int kFileRecentProjects = 1587;
inline constexpr int kFileCloseProject = 1588;
inline constexpr int kFileQuit = 1589;
inline constexpr int kEditSearch = 1592;
// These four numbers do not follow the clipboard command numbers: cut is text 1594 but command 3,
// paste is text 1595 but command 2.
inline constexpr int kEditCopy = 1593;
inline constexpr int kEditCut = 1594;
inline constexpr int kEditPaste = 1595;
inline constexpr int kEditDelete = 1596;
inline constexpr int kEditSaveView = 1597;
inline constexpr int kEditCloseAllViews = 1598;
inline constexpr int kKIVBusConnect = 1599;
inline constexpr int kKIVBusSearchNewModules = 1600;
inline constexpr int kKIVBusSearchAllModules = 1601;
inline constexpr int kKIVBusReadModules = 1602;
inline constexpr int kKIVBusReadLightScenes = 1603;
// The numbers have gaps, here from 1603 to 1605, so never work one out from its neighbour.
inline constexpr int kKIVBusCancel = 1605;
inline constexpr int kKIVBusDisconnect = 1606;
inline constexpr int kKIVBusAddSegment = 1607;
inline constexpr int kKIVBusSendCommand = 1608;
inline constexpr int kKIVBusStatus = 1609;
inline constexpr int kKIVBusAnalogueStatus = 1610;
inline constexpr int kKIVBusDiagnosis = 1611;
inline constexpr int kKIVBus50Or200Dimming = 1612;
inline constexpr int kKIVBusSetBusTime = 1613;
inline constexpr int kViewProjectTreeBySegment = 1616;
inline constexpr int kViewProjectTreeByName = 1617;
// For the column entries cb_colChanged expects 1, 2 and 3 as data, for type, comment and port, not
// these text numbers.
inline constexpr int kViewProjectTreeTypeColumn = 1618;
inline constexpr int kViewProjectTreeCommentColumn = 1619;
inline constexpr int kViewProjectTreePortColumn = 1620;
inline constexpr int kViewProjectTreeReadProgress = 1621;
inline constexpr int kViewPanelsMessages = 1622;
inline constexpr int kViewPanelsTemplates = 1623;
inline constexpr int kViewPanelsBusMonitor = 1624;
inline constexpr int kViewSearchResults = 1625;
inline constexpr int kSettingsProgramSettings = 1626;
// The theme command takes 1 for light and 0 for dark, so the text number cannot stand in for its
// data.
inline constexpr int kSettingsThemeLight = 1627;
inline constexpr int kSettingsThemeDark = 1628;
inline constexpr int kSettingsLanguageEnglish = 1629;
// The language numbers are not consecutive either, and the language command takes a code such as
// "GER", not a number.
inline constexpr int kSettingsLanguageDeutsch = 1632;
inline constexpr int kSettingsLanguageEspaOl = 1633;
inline constexpr int kSettingsLanguagePolski = 1637;
inline constexpr int kHelpHelp = 1642;
inline constexpr int kHelpSendFeedback = 1644;
inline constexpr int kHelpAbout = 1645;
inline constexpr int kConnectToBus = 1646;
inline constexpr int kTemplates = 1724;
inline constexpr int kLanguageAppliesFromNextStartOf = 1726;
inline constexpr int kRequestsAreStillWaitingToBe = 1727;
inline constexpr int kKIVBusCheckFirmware = 2142;
inline constexpr int kExportingTheProjectAsXml = 2600;
inline constexpr int kTheLanguageFileBelowIsDamaged = 2690;
inline constexpr int kTheSettingsFileCouldNotBeRead = 2691;
inline constexpr int kTheTemplateListCouldNotBeRead = 2755;
inline constexpr int kExportingTheProjectAsCsv = 2872;
// The status line puts the count after this text, separated by a space, so the wording has to make
// sense with a number at its end.
inline constexpr int kReconnectingAttempt = 2730;

}  // namespace Text
