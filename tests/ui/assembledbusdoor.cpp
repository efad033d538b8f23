// assembledbusdoor.cpp — the coupler and gateway doors of the assembled tests, and the connect dialog filled for each.
#include "tests/ui/assembledbusdoor.h"

#include <cstdlib>

#include <FL/Fl_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Tabs.H>

#include "buscommunication/requestqueue.h"
#include "common/settingsinifile.h"
#include "kivelements/kivinput.h"
#include "tests/ui/uievents.h"
#include "ui/dialogs/connectdialog.h"

// Opens one of two simulated ways to the bus and fills the connect dialog to match. The
// constructor creates only the peer for its door and hands it the responder; Fill and Unpace then
// branch on the same door, so the other peer's pointer stays null and is not touched.
std::string DoorName(const ::testing::TestParamInfo<Door>& info)
{
    return info.param == Door::Coupler ? "PtyCoupler" : "Gateway";
}

BusDoor::BusDoor(Door door, FrameResponder responder) : door(door)
{
    if (door == Door::Coupler) {
        coupler = std::make_unique<PtyCoupler>("KIV-TFZ2", "123");
        coupler->SetResponder(std::move(responder));
        setenv("KIV_SERIAL_BY_ID", coupler->LinkFolder().c_str(), 1);
    } else {
        gateway = std::make_unique<JxtGateway>(JxtGateway::Options{});
        gateway->SetResponder(std::move(responder));
        Settings().gatewaySecurityPassword = "gateway-secret";
    }
}

BusDoor::~BusDoor()
{
    // Runs for both doors; unsetting a variable that was not set does no harm.
    unsetenv("KIV_SERIAL_BY_ID");
}

bool BusDoor::Fill(Connect& dialog)
{
    if (door == Door::Coupler) {
        // The adapter list fills while events are pumped, so this waits up to 100 turns for
        // exactly one entry.
        for (int turn = 0; turn < 100 && dialog.adapters->size() != 1; ++turn)
            Pump(0.02);
        dialog.tabs->value(dialog.usbTab);
        return dialog.adapters->size() == 1;
    }
    dialog.tabs->value(dialog.lanTab);
    dialog.host->value("127.0.0.1");
    dialog.port->value(std::to_string(gateway->Port()).c_str());
    dialog.user->value("installer");
    dialog.password->value("bus-pass");
    return true;
}

void BusDoor::Unpace() const
{
    // A pause already at 0 is left alone, so repeated calls change nothing.
    if (door == Door::Gateway && GlobalRequestQueue().SendPauseMs() > 0)
        GlobalRequestQueue().SetSendPause(0);
}
