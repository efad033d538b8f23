// firmwarecheckcommand.h — the firmware check of the connected bus, with the box of module types.
#pragma once

// Online only: fills the search panel's result page with the modules whose firmware is older
// than the newest in the project, and lists the module types when there are two or more.
void CheckFirmwareCommand();
