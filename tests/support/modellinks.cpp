// modellinks.cpp — installs the live text model and the model's bus link for the tests.
#include "tests/support/modellinks.h"

#include "buscommunication/modelbusrequests.h"
#include "database/livetextmodel.h"

void InstallLiveModelLinks()
{
    SetTextModel(&LiveProjectTextModel());
    SetModelBusLink(&LiveModelBusLink());
}
