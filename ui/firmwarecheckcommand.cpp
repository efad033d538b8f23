// firmwarecheckcommand.cpp — the firmware check command: census and search in the model, the type box on screen.
#include "ui/firmwarecheckcommand.h"

#include "database/allmoduledata.h"
#include "database/search/firmwarecheck.h"
#include "kivelements/modelqueries.h"
#include "ui/kit/messageboxes.h"

void CheckFirmwareCommand()
{
    if (!QueryConnected())
        return;
    const FirmwareCensus census = RunFirmwareCheck(LiveModel());
    if (census.typeCounts.size() < 2)
        return;
    const std::string list = FirmwareTypeList(census);
    ShowMessageBox(kInformationBox, FirmwareTypeCountMessage(census), list.c_str());
}
