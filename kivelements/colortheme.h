// colortheme.h — the light and dark colour themes: theme flag, colour map, box types, tooltips and fonts.
#pragma once

#include <FL/Enumerations.H>

// 1 while the light theme is applied, 0 while the dark one is; written only by ApplyColorTheme.
extern const int& LightThemeFlag;

inline constexpr int kDarkTheme = 0;
inline constexpr int kLightTheme = 1;

// Toolkit font slot of the user-interface font.
inline constexpr Fl_Font kUiFont = 16;

// Applies the theme: 0 dark, 1 light, any other mode light with the result false.
// Callers apply a theme twice in a row: after a dark application only the second call's
// scheme reload brings the standard frame and thin box types up to date.
bool ApplyColorTheme(int mode);

// Binds the font slot to the installed face of that exact name; false (slot unchanged) when none.
bool BindFontByName(Fl_Font slot, const char* name);

// The user-interface font in slot 16 and the monospace faces in slots 4 to 7.
void SelectThemeFonts();
