// windowscreenshot.h — a picture of one of the program's windows for the problem report.
#pragma once

#include <string>

class Fl_Window;

// Reads what the shown window displays and writes it as a 24-bit bitmap file. False when the
// window is not shown or the file cannot be written.
bool WriteWindowScreenshot(Fl_Window& window, const std::string& path);
