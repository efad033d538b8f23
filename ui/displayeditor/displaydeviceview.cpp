// displaydeviceview.cpp — finding the device view the display editor lives in.
#include "ui/displayeditor/displaydeviceview.h"

DisplayDeviceView* DisplayDeviceViewOf(Fl_Widget* widget)
{
    return dynamic_cast<DisplayDeviceView*>(FindPoolGroupOf(widget));
}
