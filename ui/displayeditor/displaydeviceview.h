// displaydeviceview.h — what the display editor asks of the device view it lives in, so the
// editor stays below the I-Port views.
#pragma once

#include "ui/viewframe/poolgroup.h"

class Fl_Widget;

// The I-Port device view is one; the editor finds it among the widgets it sits in.
class DisplayDeviceView : public PoolGroup {
public:
    using PoolGroup::PoolGroup;
    // The device type the view shows.
    virtual int DeviceType() const = 0;
};

// The device view holding the widget; null when the widget lies in no device view.
DisplayDeviceView* DisplayDeviceViewOf(Fl_Widget* widget);
