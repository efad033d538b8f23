// viewframeanswers.h — the program's answer to what the view frame asks of the main window.
#pragma once

// Selects the module's row in the main window's project tree; nothing without a main window.
void SelectMainTreeModule(int segment, int module);
