// parameteraccess.h — the door to the parameter areas of a module, each converted over the locked model.
#pragma once

// Parameter accessors: each takes the lock, looks the module up and converts one area
// (segment 0 = own segment, 128 = the scratch and template modules). Getters preset their
// record and give false (or 0) for a missing module or unknown items; setters do nothing for a
// missing module and mark what must be programmed.
// The screen and the bus side include this door; each area's accessors are declared in the
// header of the file that bodies them.
#include "database/access/areaaccess.h"
#include "database/access/keyaccess.h"
#include "database/access/lightsceneaccess.h"
#include "database/access/moduleinfoaccess.h"
#include "database/access/outputextrasaccess.h"
#include "database/access/portaccess.h"
#include "database/access/stepmodeaccess.h"
#include "database/access/templateapply.h"
