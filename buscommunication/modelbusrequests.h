// modelbusrequests.h — the bus layer's side of what the module records ask of the bus.
#pragma once

#include "database/modelbuslink.h"

// The link over the global request queue and the command builders; the program installs it
// with SetModelBusLink at start.
ModelBusLink& LiveModelBusLink();
