// variablesources.h — the source codes a variable of a module may take, as its source pick list offers them.
#pragma once

#include <cstdint>
#include <vector>

// The codes in list order, 255 (none) first. Offline every code is offered; online a code that
// needs a device on the I-Port, or a port configuration, is offered only when the module has it.
// A code may come twice (116, 122, 144 and 145 belong to two device families).
std::vector<std::uint8_t> VariableSourceCodes(int segment, int module, bool connected);
