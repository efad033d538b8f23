// themeboxes.h — the box drawing functions of the light and dark themes and their installers.
#pragma once

#include <FL/Enumerations.H>

// The program's own box types, the first numbers after FLTK's built-in ones.
inline constexpr Fl_Boxtype kFlatBox1 = static_cast<Fl_Boxtype>(56);
inline constexpr Fl_Boxtype kFlatBox2 = static_cast<Fl_Boxtype>(57);
inline constexpr Fl_Boxtype kThinRaisedFrameBox = static_cast<Fl_Boxtype>(58);

// Fills rows y1..y2 (or columns x1..x2) from start colour to end colour; the first line is
// the start, the last the end. Each line is dimmed once more while boxes draw inactive.
void DrawRowGradient(int x1, int x2, int y1, int y2, Fl_Color start, Fl_Color end);
void DrawColumnGradient(int x1, int x2, int y1, int y2, Fl_Color start, Fl_Color end);

void DrawLightRoundedFrame(int x, int y, int w, int h, Fl_Color c);
void DrawLightUpBox(int x, int y, int w, int h, Fl_Color c);
void DrawLightDownBox(int x, int y, int w, int h, Fl_Color c);
void DrawLightDownFrame(int x, int y, int w, int h, Fl_Color c);
void DrawLightThinRaisedFrame(int x, int y, int w, int h, Fl_Color c);
void DrawLightThinSunkenFrame(int x, int y, int w, int h, Fl_Color c);
void DrawLightThinRaisedBox(int x, int y, int w, int h, Fl_Color c);
void DrawLightThinSunkenBox(int x, int y, int w, int h, Fl_Color c);
void DrawLightEngravedBox(int x, int y, int w, int h, Fl_Color c);
void DrawLightEmbossedBox(int x, int y, int w, int h, Fl_Color c);
void DrawLightCircle(int x, int y, int w, int h, Fl_Color c);
void DrawPlasticUpBox(int x, int y, int w, int h, Fl_Color c);
void DrawPlasticDownBox(int x, int y, int w, int h, Fl_Color c);
void DrawPlasticThinUpBox(int x, int y, int w, int h, Fl_Color c);
void DrawDiamondUpBox(int x, int y, int w, int h, Fl_Color c);
void DrawPlasticUpFrame(int x, int y, int w, int h, Fl_Color c);
void DrawPlasticDownFrame(int x, int y, int w, int h, Fl_Color c);
void DrawPlasticThinDownBox(int x, int y, int w, int h, Fl_Color c);
void DrawLightGreyBorder(int x, int y, int w, int h, Fl_Color c);

void DrawDarkRoundedFrame(int x, int y, int w, int h, Fl_Color c);
void DrawDarkSunkenRoundedFrame(int x, int y, int w, int h, Fl_Color c);
void DrawDarkUpBox(int x, int y, int w, int h, Fl_Color c);
void DrawDarkFieldBox(int x, int y, int w, int h, Fl_Color c);
void DrawDarkBlackDownBox(int x, int y, int w, int h, Fl_Color c);
void DrawDarkThinRaisedFrame(int x, int y, int w, int h, Fl_Color c);
void DrawDarkThinSunkenFrame(int x, int y, int w, int h, Fl_Color c);
void DrawDarkThinRaisedBox(int x, int y, int w, int h, Fl_Color c);
void DrawDarkThinSunkenBox(int x, int y, int w, int h, Fl_Color c);
void DrawDarkCircle(int x, int y, int w, int h, Fl_Color c);
void DrawDarkInsetBorder(int x, int y, int w, int h, Fl_Color c);
void DrawDarkEmbossedBox(int x, int y, int w, int h, Fl_Color c);

// Select the "gtk+" scheme, then put the theme's functions into FLTK's box-type table.
void InstallLightBoxTypes();
void InstallDarkBoxTypes();
