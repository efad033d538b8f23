// iconset.h — every picture the program shows: themed icon pairs, display symbols, scales and single images.
#pragma once

#include <array>

#include "kivelements/iconindexes.h"

class Fl_Image;
class Fl_RGB_Image;

// The member of the pair for the current theme (LightThemeFlag); pair must lie in 0..67.
Fl_Image* GetThemedIcon(int pair);

// Entry 2 x pair is the dark member, 2 x pair + 1 the light member.
const std::array<Fl_Image*, 2 * kThemedIconPairs>& ThemedIconTable();

// Symbols of the display key panel editor, dark on light and light on dark; index by symbol
// number, or through DisplaySymbol, which maps the no-symbol number 255 to entry 171.
const std::array<Fl_Image*, kDisplaySymbolCount>& DisplaySymbolsPositive();
const std::array<Fl_Image*, kDisplaySymbolCount>& DisplaySymbolsNegative();
Fl_Image* DisplaySymbol(bool negative, int symbol);

const std::array<Fl_Image*, kScaleStripCount>& ScaleStripTable();
const std::array<Fl_Image*, kDisplayScaleEntries>& DisplayScaleTable();   // last entry: none
const std::array<Fl_Image*, kLineStyleCount>& DisplayLineStyleTable();

Fl_Image* LogoImage();
Fl_RGB_Image* NoEntryCursorImage();
Fl_Image* SwitchTrackImage();   // by theme
Fl_Image* SwitchKnobImage();    // by theme
Fl_Image* ModulePicture(int index);   // 0: 22 x 16, 1: 32 x 16, 2: 41 x 16; other indexes: none

// Builds every image now; the program calls it before its first window is built.
void LoadIconSet();
