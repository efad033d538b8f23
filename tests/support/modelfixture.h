// modelfixture.h — small projects for tests: modules of a chosen type and firmware whose items all read as known.
#pragma once

#include <cstdint>

class AllModuleData;
struct ModuleData;

// Creates the segment (when missing) and module (segment, id) with a decoded identity of the
// given hardware type and firmware; every item reads as loaded from a file, holding 0xFF
// bytes. Returns the record; the caller holds no lock, and the record lives as long as the model.
ModuleData& AddKnownModule(AllModuleData& model, int segment, int id, std::uint8_t type, std::int32_t firmware);

// Clears the marks every accepted item write sets, so a test can see whether a save wrote.
void ForgetModuleEdits(AllModuleData& model, int segment, int id);
// True when an item of the module was written since the marks were last cleared.
bool ModuleEdited(AllModuleData& model, int segment, int id);
