// modulecaption.cpp — how a question names a module: by the segment the project tree shows, its id and its name.
#include "ui/services/modulecaption.h"

#include <fmt/format.h>

#include "common/ownsegment.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"

int ShownSegmentNumber(AllModuleData& model, int segment)
{
    // The bus addresses the own segment as 0; the reader sees it under the number the tree shows.
    if (segment == 0 && OwnSegmentId() != 0)
        segment = OwnSegmentId();
    if (segment == 5 && GetSegmentFlags(model, 5, SegmentFlag::kPlaceholderCoupler) != 0)
        return 0;
    return segment;
}

std::string ModuleCaption(AllModuleData& model, int segment, int module)
{
    std::string name;
    GetModuleName(model, segment, module, name);
    const std::string caption = fmt::format("S{} M{}", ShownSegmentNumber(model, segment), module);
    return name.empty() ? caption : fmt::format("{} ({})", caption, name);
}
