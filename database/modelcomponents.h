// modelcomponents.h — the door to unprogrammed components, identities, passwords and module texts over the locked model.
#pragma once

// Components, identities, passwords and texts; each group is declared in the header of the file
// that bodies it.
#include "database/modulegroups.h"
#include "database/moduleidentities.h"
#include "database/modulelogin.h"
#include "database/moduletextaccess.h"
#include "database/moduleusage.h"
#include "database/plannedcomponent.h"
#include "database/serialanswer.h"
#include "database/unprogcomponents.h"
