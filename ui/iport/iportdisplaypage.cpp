// iportdisplaypage.cpp — the device view's display page: the display editor of a display key panel.
#include "ui/iport/moduleiportdevice.h"

#include <FL/Fl_Group.H>

#include "ui/displayeditor/wkxbeditor.h"

void ModuleIPortDevice::BuildDisplayEditor(bool present, int mode)
{
    Fl_Group* page = PageGroup(kDisplayPage);
    // An editor is made for one device type; another type gets its own.
    if (!present || (displayEditor != nullptr && displayEditor->deviceType != DeviceType())) {
        page->clear();
        displayEditor = nullptr;
    }
    if (!present)
        return;
    if (displayEditor == nullptr) {
        Fl_Group* before = Fl_Group::current();
        page->begin();
        displayEditor = new WKxBEditor(page->x(), page->y());
        page->end();
        Fl_Group::current(before);
    }
    displayEditor->LoadFromDevice(false, mode);
}
