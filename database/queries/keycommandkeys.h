// keycommandkeys.h — which keys of the target's key tables a bus command presses.
#pragma once

#include "database/moduleareas.h"

// Whether command {code, p1, p2} sends key `key` (0..7) of key table `table` (0 = A) of the
// module it reaches.
bool KeyCommandSendsKey(const KeyCommand& command, int table, int key);
