// moduleareawindow.h — a shown window whose tab area is the program's module area, for tests of module views.
#pragma once

#include <cstdint>
#include <memory>

class Fl_Window;
class KIVTabs;

// Clears the live model and adds one known module of type 1 with the firmware.
std::unique_ptr<Fl_Window> ShowModuleArea(KIVTabs*& area, int segment, int module, std::int32_t firmware);
// Takes the area away, closes the window and the views, removes the model queries and empties the model.
void CloseModuleArea(std::unique_ptr<Fl_Window>& window);
