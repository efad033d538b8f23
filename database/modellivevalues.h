// modellivevalues.h — the door to the live values a module reports and the transfers of its I-Port devices, over the locked model.
#pragma once

// Each group is declared in the header of the file that bodies it.
#include "database/iportdevicetransfers.h"
#include "database/liveanswers.h"
