// firmwarecheck.h — the firmware check of the connected bus: how many modules of each type, the newest firmware, and the search for older ones.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "common/searchpreset.h"

class AllModuleData;

// One run's stock of the project: modules and unprogrammed components per hardware type
// (12 with the newer coupler firmware counted as 212), and the newest firmware date 0xYYMMDD.
struct FirmwareCensus {
    std::int32_t newestDate = 0;
    std::map<int, int> typeCounts;
};

// Walks every segment's modules and components; each model access locks for itself, so the bus
// threads may change the model between the steps.
FirmwareCensus TakeFirmwareCensus(AllModuleData& model);

// "Firmwaredatum älter als 210B02 (02.11.2023)": the result page's description of the check.
std::string FirmwareCheckDescription(std::int32_t newestDate);

// The search for modules whose firmware is older than the date (local midnight of that day).
SearchCriteria FirmwareCheckCriteria(std::int32_t newestDate);

// "VH: 1x\nVHZ: 1x\n": one line per type, ascending.
std::string FirmwareTypeList(const FirmwareCensus& census);
// "2 unterschiedliche Modultypen im Bus gefunden."
std::string FirmwareTypeCountMessage(const FirmwareCensus& census);

// The census, the reset result page 0 with the description, and the search that fills it.
// The caller shows the type box when the census holds two or more types.
FirmwareCensus RunFirmwareCheck(AllModuleData& model);
