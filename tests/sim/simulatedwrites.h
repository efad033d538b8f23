// simulatedwrites.h — a simulated module keeps what the program writes into it, so that a read
// answers with it.
#pragma once

#include "protocol/telegram.h"
#include "tests/sim/simulatedmodules.h"

// A telegram that writes a module's items and wants its acknowledgement: a 20-byte parameter,
// key, text or light-scene write, or the settings record's group list.
bool IsProgrammingWrite(const Telegram& request);
// Stores into the module's items what the write carries, in the bytes a read of the item
// answers with; false when the telegram writes no item the module keeps.
bool StoreWrite(SimulatedModule& module, const Telegram& request);
