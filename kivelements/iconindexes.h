// iconindexes.h — how many pictures each table of the icon set holds, and the icon pairs that callers name.
#pragma once

// Fixes the sizes of the picture tables and the positions of icons that callers ask for by name,
// so that painters and lookups index the same arrays alike.
inline constexpr int kThemedIconPairs = 68;
// Entries 0 to 3 are bars, 4 to 170 symbols, 171 the no-symbol picture, 172 to 178 struck-out
// squares and 179 a transparent cell.
inline constexpr int kDisplaySymbolCount = 180;
inline constexpr int kNoSymbolEntry = 171;
inline constexpr int kScaleStripCount = 17;
// One more than the strips: 16 colour scales, the struck-out square at 16 and a null entry at 17.
inline constexpr int kDisplayScaleEntries = 18;
inline constexpr int kLineStyleCount = 5;

// Pair indexes of the icons that callers name.
enum IconPair : int {
    // Values are positions in the themed table and must not shift; gaps such as 4, 17 and 30 are
    // pairs without a name here.
    kIconSortUp = 0, kIconPlaceholder = 1, kIconTwoHeadedArrow = 2, kIconRecord = 3, kIconCheck = 5,
    kIconClose = 6, kIconSpeechBubble = 7, kIconCheckCross = 8, kIconSortDown = 9, kIconScreen = 10,
    kIconFilledCircle = 11, kIconHouseArrow = 12, kIconDownload = 13, kIconDrive = 14, kIconFx = 15,
    kIconError = 16, kIconSmallError = 18, kIconFilterOn = 19, kIconFilter = 20, kIconExpandAll = 21,
    kIconParentFolder = 22, kIconFolder = 23, kIconQuestion = 24, kIconHelp = 25, kIconEyeStruck = 26,
    kIconHouse = 27, kIconDoubleIdMark = 28, kIconInformation = 29, kIconFirmwareMark = 31, kIconPulse = 33, kIconRisingEdge = 34, kIconNetwork = 35,
    kIconFile = 36, kIconFallingEdge = 37, kIconDevice = 38, kIconCircleCross = 40, kIconHouseUp = 41,
    kIconOffline = 42, kIconOpenFolder = 43, kIconEmptyCircle = 44, kIconRedCircle = 45,
    kIconDiskRecord = 46, kIconDisk = 49, kIconFollow = 50, kIconNoEntry = 51, kIconMagnifier = 52,
    kIconDropDown = 53, kIconEye = 54, kIconPause = 55, kIconTarget = 56, kIconLargeT = 57,
    kIconSmallT = 58, kIconWasteBin = 59, kIconNodeOpen = 60, kIconNodeClosed = 61, kIconCollapseAll = 63,
    kIconUsb = 64, kIconWarning = 65, kIconSmallWarning = 67,
};
