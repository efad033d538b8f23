// deviceviewevents.cpp — the bus threads' events for an open I-Port device view, found by its view key.
#include "ui/iport/deviceviewevents.h"

#include "common/logging.h"
#include "kivelements/kivchoice.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/services/awakeevents.h"
#include "ui/viewframe/viewpool.h"

namespace {

// One null test covers two cases: no group under the key, and a group that is some other kind of
// view, because dynamic_cast gives null for both. Callers must test the result; `what` serves only
// the log line.
ModuleIPortDevice* DeviceViewOfKey(const char* what, std::uint32_t viewKey)
{
    auto* view = dynamic_cast<ModuleIPortDevice*>(FindPoolGroupByKey(viewKey));
    if (view == nullptr)
        FILE_LOG->info("{} for view {:08X}: no such device view is open", what, viewKey);
    return view;
}

// The event's number carries the view key, narrowed here to its 32 bits.
std::uint32_t ViewKey(const AwakeEvent& event) { return static_cast<std::uint32_t>(EventNumber(event)); }

}  // namespace

void ShowDeviceTeachInMessage(std::uint32_t viewKey, int step)
{
    if (ModuleIPortDevice* view = DeviceViewOfKey("ShowTeachInMessage", viewKey))
        view->ShowTeachInMessage(step);
}

void ShowDeviceRadioDevices(std::uint32_t viewKey)
{
    // The first argument is true only while the radio page is the selected one, so an event
    // arriving while another page is up passes false.
    if (ModuleIPortDevice* view = DeviceViewOfKey("ShowRadioDevices", viewKey))
        view->ShowRadioDevices(view->pageChoice->GetSelectedValue() == kRadioPage, true);
}

void RefreshDeviceBitTable(std::uint32_t viewKey)
{
    if (ModuleIPortDevice* view = DeviceViewOfKey("RefreshBitTable", viewKey))
        view->RefreshBitTable();
}

void InstallDeviceViewEvents()
{
    // Senders must put the view key in the event's number. Only the teach-in event also uses
    // `value`, for its step; the other two handlers ignore it.
    SetAwakeHandler(AwakeCode::kTeachInStep, AwakeRun::kForOpenView,
                    [](AwakeEvent& event) { ShowDeviceTeachInMessage(ViewKey(event), event.value); });
    SetAwakeHandler(AwakeCode::kRadioDevices, AwakeRun::kForOpenView,
                    [](AwakeEvent& event) { ShowDeviceRadioDevices(ViewKey(event)); });
    SetAwakeHandler(AwakeCode::kBitTable, AwakeRun::kForOpenView,
                    [](AwakeEvent& event) { RefreshDeviceBitTable(ViewKey(event)); });
}
