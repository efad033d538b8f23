// callbackindex.h — an index carried as a widget callback's data, and back.
#pragma once

#include <cstdint>

inline void* IndexAsData(int index) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(index)); }
inline int DataAsIndex(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)); }
