// moduledataareas.cpp — what every parameter area of a module asks first: coupler, firmware, edit mark.
#include "database/moduledata.h"

#include "database/segmentdata.h"

bool ModuleData::IsCoupler()
{
    return GetIdentity()->IsCouplerOrInterface();
}

std::int32_t ModuleData::Firmware()
{
    return GetIdentity()->GetFirmwareDate();
}

bool ModuleData::IsClipboard() const
{
    return segment == kPseudoSegmentId && moduleId == kViewClipboardModuleId;
}

bool ModuleData::SupportsKeyLinks()
{
    return !IsCoupler() && Firmware() >= kFirstWithKeyLinks;
}

void ModuleData::MarkItemEdited(int item)
{
    items[item].MarkEdited(true);
    flags |= ModuleFlag::kEditMarks;
}
