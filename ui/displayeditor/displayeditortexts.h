// displayeditortexts.h — the numbers of the language texts that ui/displayeditor/ alone uses, named
// after their English wording (its tests may use them too); a text that another room starts to use
// moves to common/textnumbers.h.
#pragma once

#include "common/textnumbers.h"

namespace Text {

// Gives names to the numbers under which the display editor's texts are looked up, as in
// LangText(Text::kGauge). Single texts are plain integers; runs are a TextRange of first number
// and length, from which a text is picked by its offset. Only the number decides which text
// appears, so it has to match the language data, while the order of the lines here has no effect.
// The names share the namespace Text with other headers, so a name must not be defined twice among
// headers that are included together.
inline constexpr int kOverwriteFile = 249;
inline constexpr int kFileCouldNotBeSaved = 250;
inline constexpr int kFileCouldNotBeOpened = 251;
inline constexpr int kFileIsDamagedOrIsNotDisplayTemplate = 2757;
// Not the same entry as kParameter_1890; the two can be worded differently in a language.
inline constexpr int kParameter = 322;
inline constexpr int kDevice_1723 = 1723;
inline constexpr int kGauge = 1807;
// This and the next two are also reached through kIconRows, which starts at the same number;
// renumber them together.
inline constexpr int kRow1 = 1809;
inline constexpr int kRow2 = 1810;
inline constexpr int kRow3 = 1811;
inline constexpr int kLeft = 1812;
inline constexpr int kRight = 1813;
inline constexpr int kTop = 1814;
inline constexpr int kBottom = 1815;
inline constexpr int kSmall = 1816;
inline constexpr int kMedium = 1817;
inline constexpr int kLarge = 1818;
inline constexpr int kLanguage = 1820;
inline constexpr int kLargeText = 1821;
inline constexpr int kUnit_1824 = 1824;
inline constexpr int kDecimals = 1825;
inline constexpr int kDate_1828 = 1828;
inline constexpr int kTime_1829 = 1829;
inline constexpr int kDisplayLanguage = 1832;
inline constexpr int kLeftAligned = 1842;
inline constexpr int kCentred = 1843;
inline constexpr int kRightAligned = 1844;
inline constexpr int kAlternativeFunction = 1845;
inline constexpr int kAction = 1846;
inline constexpr int kPageUp = 1847;
inline constexpr int kPageDown = 1848;
inline constexpr int kHomePage = 1849;
inline constexpr int kNextValue = 1850;
inline constexpr int kPreviousValue = 1851;
inline constexpr int kValue_1852 = 1852;
inline constexpr int kSide = 1853;
// The suffix is the text number and keeps this name apart from kLeft, which is 1812. The same goes
// for kRight_1855 and kRight.
inline constexpr int kLeft_1854 = 1854;
inline constexpr int kRight_1855 = 1855;
inline constexpr int kLowerValue = 1856;
inline constexpr int kUpperValue = 1857;
inline constexpr int kTarget_1858 = 1858;
inline constexpr int kResetToDefaults = 1859;
inline constexpr int kLoadTemplate = 1860;
inline constexpr int kSaveTemplate = 1861;
inline constexpr int kLayout3 = 1864;
inline constexpr int kLayout4 = 1865;
inline constexpr int kOneColumn = 1866;
inline constexpr int kTwoColumns = 1867;
inline constexpr int kThreeColumns = 1868;
inline constexpr int kOneRow = 1869;
inline constexpr int kTwoRows = 1870;
inline constexpr int kThreeRows = 1871;
inline constexpr int kSinglePanel = 1872;
inline constexpr int kDoublePanel = 1873;
inline constexpr int kFreeLayout = 1874;
// Black to grey run from 1875 to 1882 without a gap. kDefaultColour is 1887, so an offset from
// kBlack within those eight does not reach it.
inline constexpr int kBlack = 1875;
inline constexpr int kWhite_1876 = 1876;
inline constexpr int kRed_1877 = 1877;
inline constexpr int kGreen_1878 = 1878;
inline constexpr int kBlue_1879 = 1879;
inline constexpr int kYellow = 1880;
inline constexpr int kOrange = 1881;
inline constexpr int kGrey = 1882;
inline constexpr int kInf = 1883;
inline constexpr int kS0MeterInKWh = 1884;
inline constexpr int kS0MeterInW = 1885;
inline constexpr int kS0MeterInM = 1886;
inline constexpr int kDefaultColour = 1887;
// Not next to the other three S0 meter texts, 1884 to 1886: 1887 in between is kDefaultColour, so
// the four cannot form one TextRange.
inline constexpr int kS0MeterInLH = 1888;
inline constexpr int kRelHumidity = 1889;
inline constexpr int kParameter_1890 = 1890;
inline constexpr int kSwitchOffDelay = 1891;
inline constexpr int kDimDisplay = 1892;
inline constexpr int kCommand_1893 = 1893;
inline constexpr int kLightBackground = 1894;
inline constexpr int kPressed_1895 = 1895;
inline constexpr int kReleased_1896 = 1896;
inline constexpr int kCaption = 1897;
inline constexpr int kIcon = 1898;
inline constexpr int kResetDisplay = 1899;
inline constexpr int kResetEverySettingOfDisplay = 1900;
inline constexpr int kLinearFormula = 1901;
inline constexpr int kTableFormula = 1902;
inline constexpr int kFormula = 1903;
inline constexpr int kUseFormula = 1904;
inline constexpr int kTemplateReplacesDevicePages = 1905;
inline constexpr int kDisplayTemplate = 1906;
inline constexpr int kLinear = 1917;
// Two above kLinear, not one: a range {1917, 2} would give 1917 and 1918 and miss this text.
inline constexpr int kExponential = 1919;
// This and kDisplayEnabled follow kFileIsDamagedOrIsNotDisplayTemplate, 2757, far from the other
// numbers.
inline constexpr int kKeysEnabled = 2758;
inline constexpr int kDisplayEnabled = 2759;

// Runs of texts picked by an offset; offset 0 is the first.
inline constexpr TextRange kDisplayOptions{297, 3};
// Covers 1809, 1810 and 1811, so offset 2 is kRow3.
inline constexpr TextRange kIconRows{1809, 3};
// Covers 1833 to 1841 and fills the gap between kDisplayLanguage, 1832, and kLeftAligned, 1842. A
// length of 10 would offer the text for left alignment as a language.
inline constexpr TextRange kDisplayLanguageNames{1833, 9};      // the nine languages of a display panel

}  // namespace Text
