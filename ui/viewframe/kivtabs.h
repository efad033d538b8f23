// kivtabs.h — the program's tab areas: the module area with one view group per module, and the stacked panel area.
#pragma once

#include <memory>
#include <string>

#include "common/viewkinds.h"
#include "ui/viewframe/dragtabs.h"

class Fl_Scrollbar;
class PoolGroup;
class TabWindow;
class ViewScrollbars;

class KIVTabs : public Fl_Drag_Tabs {
public:
    // Mode 0 module area, 1 one module's views, -1 the stacked panel area.
    KIVTabs(int x, int y, int w, int h, int mode, int stacked, const char* label = nullptr);
    ~KIVTabs() override;

    void draw() override;
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;
    void add_tab(Fl_Widget* tab) override;

    // Files the view under its module's tab; preview opens a new module tab as the preview tab.
    void AddView(PoolGroup* view, int preview);
    void AddToInnerTab(int index, const std::string& title, PoolGroup* view);
    void SelectView(PoolGroup* view);
    // An edited preview view stays: it is filed again as a normal view.
    void ClearPreview(PoolGroup* view);
    // Closes the module's views (-1 matches any; kAllViewKinds all kinds); discard drops changes unasked.
    void CloseModuleViews(int segment, int module, bool discard, ViewKind kind);
    // Activates or deactivates the module's views and reloads unchanged ones with new data.
    void refreshAllTabs(int segment, int module);
    // A preview view dragged out of the area stops being the preview: it is filed as a normal
    // view first, then leaves for a window of its own.
    void DropOutside(int screenX, int screenY) override;
    // Docks the detached window when the screen point lies in the dock zone over this area.
    bool DockWindow(TabWindow* window, int screenX, int screenY);
    // While a detached window of this area is being moved: the zone it docks in, with its hint.
    void DrawDockHint();

    // The module tab label: "%sM%d" with "S%d " when the project has several segments.
    static std::string ModuleTabLabel(int segment, int module);
    // The tab label of a view: its title cut at whole characters to fit 44 bytes, "*" when changed.
    static std::string ViewTabLabel(const std::string& title, bool changed);

    KIVTabs* Outermost();

    // A module's views (mode 1): the part of the content area the shown view is seen through,
    // and the bars that scroll a view taller (vertical) or wider than that; a bar is hidden while
    // the view fits.
    void ViewArea(int& vx, int& vy, int& vw, int& vh);
    Fl_Scrollbar* ViewScrollbar(bool vertical);

protected:
    void content_box(int& cx, int& cy, int& cw, int& ch) override;

private:
    // Puts the shown view at its scrolled place and fits the bars to it.
    void FitShownView();

    std::unique_ptr<ViewScrollbars> scrollbars_;
};

// Areas of mode 0 and below watch detached windows of their id for docking while they live.
void WatchForDocking(KIVTabs* area, bool watch);
