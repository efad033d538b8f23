// modelbusoperations.h — the door to the bus layer's operations over the locked model.
#pragma once

// Operations of the bus layer: flag words, item status, read and programming marks,
// resets, polling, read completion, read cascades, id lists and progress. A missing segment
// or module gives the empty result and changes nothing. The Unlocked forms, the id lists and
// IsProgrammingPending expect the caller to hold the mutex.
// The bus side includes this door; each group is declared in the header of the file that bodies it.
#include "database/devicetransfers.h"
#include "database/itemreceive.h"
#include "database/modelcascades.h"
#include "database/modelflags.h"
#include "database/modelmarking.h"
#include "database/modelpolling.h"
#include "database/modelreading.h"
