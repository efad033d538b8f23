// keyusage.h — everything in the project that presses one key of a module: ports, timer, transponder, devices, other modules' commands.
#pragma once

#include "common/usagetext.h"

class AllModuleData;

// Lists the uses of key `key` (0..7) of key table `table` (0 = A) of module (segment, module)
// into `usage` and returns how many there are. Key commands are looked for in the module
// alone, or with `allModules` in every module of the project. A module without identity
// gives 0 and empty texts; a coupler or interface, or a key nothing uses, gives 0 and
// language text 332. Takes the model lock once per module it reads; callers must not hold it.
int DescribeKeyUsage(AllModuleData& model, int table, int key, UsageText& usage, bool allModules, int segment,
                     int module);

// The same in the live project.
int DescribeKeyUsage(int table, int key, UsageText& usage, bool allModules, int segment, int module);
