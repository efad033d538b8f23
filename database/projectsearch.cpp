// projectsearch.cpp — a module search over the whole project, locking per module so the bus threads keep running.
#include "database/allmoduledata.h"
#include "database/searchmatch.h"

// Clears the chosen result page, then walks the segment and module id ranges, letting each module
// that passes the filters run its own Search. A filter of -1 lets every id through. The mutex is
// taken afresh for each probe, module and component, so no pointer outlives its lock and each pass
// looks the segment up again. A segment deleted midway simply yields nothing more. Unprogrammed
// components are searched only for serial, firmware or hardware type.
void AllModuleData::SearchProject(const SearchCriteria& criteria)
{
    {
        std::lock_guard lock(mutex_);
        if (criteria.resultPage == 0 || criteria.resultPage == 1)
            searchResults[static_cast<std::size_t>(criteria.resultPage)].clear();
    }
    const bool components = criteria.kind == SearchKind::kSerial || criteria.kind == SearchKind::kFirmware ||
                            criteria.kind == SearchKind::kHardwareType;
    for (int segment = kFirstSegmentId; segment <= kLastSegmentId; ++segment) {
        if (criteria.filterSegment != -1 && criteria.filterSegment != segment)
            continue;
        {
            std::lock_guard lock(mutex_);
            if (!GetSegmentUnlocked(segment))
                continue;
        }
        for (int id = kFirstModuleId; id <= kLastModuleId; ++id) {
            if (criteria.filterModule != -1 && criteria.filterModule != id)
                continue;
            std::lock_guard lock(mutex_);
            if (ModuleData* module = GetModuleUnlocked(segment, id))
                module->Search(criteria);
        }
        if (!components)
            continue;
        // Has no upper bound of its own: it ends at the first index without a component, or once
        // the segment is gone.
        for (int index = 0;; ++index) {
            std::lock_guard lock(mutex_);
            SegmentData* seg = GetSegmentUnlocked(segment);
            UnprogComponent component;
            if (!seg || !GetUnprogComponentUnlocked(segment, index, component))
                break;
            seg->SearchUnprogComponent(*this, component, segment, criteria);
        }
    }
}
