// viewpool.h — the only way a module view comes into being, and the pool through which the frame finds its views.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

class Fl_Widget;
class KIVTabs;
class PoolGroup;

inline constexpr int kRememberedKind = 22;   // reopen the view kind used last for a module

// segment | module << 8 | kind << 16 | low byte of the sub-index << 24
std::uint32_t MakePoolKey(int segment, int module, int kind, int subIndex);

struct PoolEntry {
    std::uint32_t key = 0;
    PoolGroup* view = nullptr;
};
// Most recently used first; the pool owns no view.
std::list<PoolEntry>& ViewPool();

// Builds a view of one kind at its own size at the origin. Views register their constructors.
using ViewConstructor = PoolGroup* (*)();
void RegisterViewKind(int kind, ViewConstructor constructor);
// The kinds a view can be built for, lowest first.
std::vector<int> RegisteredViewKinds();

// The main window's module area, where views are filed when no container is given.
void SetModuleArea(KIVTabs* area);
KIVTabs* ModuleArea();
bool IsModuleArea(const Fl_Widget* area);

// Opens or raises the view of the module's function; substitutes a kind the module cannot show.
void OpenAllocPoolGroup(int segment, int module, int kind, int preview, int subIndex, KIVTabs* container,
                        int loadValue);
PoolGroup* FindPoolGroupByKey(std::uint32_t key);
// In the container's tab area, or without one in a window of its own over the module area.
void ShowPoolGroup(PoolGroup* view, int preview, KIVTabs* container);

// Deactivates a view while its module is read or programmed, and reloads it unchanged with new data.
void RefreshViewState(PoolGroup* view);
