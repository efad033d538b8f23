// modulecaption.h — how a question names a module: by the segment the project tree shows, its id and its name.
#pragma once

#include <string>

class AllModuleData;

// The segment number the tree shows: 0 for segment 5 while the project is planned offline; the
// bus address 0 of the own segment shows as the own segment does.
int ShownSegmentNumber(AllModuleData& model, int segment);

// "S5 M20 (Kitchen)"; without a name "S5 M20". Takes the model lock itself.
std::string ModuleCaption(AllModuleData& model, int segment, int module);
