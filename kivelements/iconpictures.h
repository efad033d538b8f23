// iconpictures.h — the painters behind the icon set; each builds one group of images once.
#pragma once

#include <array>
#include <vector>

#include "kivelements/iconcanvas.h"
#include "kivelements/iconindexes.h"

class Fl_Image;

std::array<Fl_Image*, 2 * kThemedIconPairs> PaintThemedIcons();
std::array<Fl_Image*, kDisplaySymbolCount> PaintDisplaySymbols(bool negative);
std::array<Fl_Image*, kScaleStripCount> PaintScaleStrips();
std::array<Fl_Image*, kDisplayScaleEntries> PaintDisplayScales();
std::array<Fl_Image*, kLineStyleCount> PaintLineStyles();

// Colours several painters share.
inline constexpr Rgba kRed{210, 40, 40};
inline constexpr Rgba kWhite{255, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0};
