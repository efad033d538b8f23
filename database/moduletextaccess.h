// moduletextaccess.h — module names, comments and change stamps, and the segment's name, over the locked model.
#pragma once

#include <string>

#include "database/moduledata.h"

class AllModuleData;

// A missing module reads as an empty text (true), except for change stamps (false).
bool GetModuleName(AllModuleData& model, int segment, int module, std::string& utf8);
void SetModuleName(AllModuleData& model, int segment, int module, const std::string& utf8);
bool GetModuleComment(AllModuleData& model, int segment, int module, std::string& utf8);
void SetModuleComment(AllModuleData& model, int segment, int module, const std::string& utf8);
bool GetChangeStampText(AllModuleData& model, int segment, int module, ModuleData::StampKind which, std::string& text,
                        bool withLabel);
void SetChangeStamp(AllModuleData& model, int segment, int module, bool clear);
// The name of the segment's coupler module; false when its name items are not all known.
bool GetSegmentName(AllModuleData& model, int segment, std::string& utf8);
