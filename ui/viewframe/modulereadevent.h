// modulereadevent.h — a module's read from the bus ended: its views ask about unsaved edits and show the new data.
#pragma once

// Puts the handler of the event in place.
void InstallModuleReadEvent();
