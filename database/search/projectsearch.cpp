// projectsearch.cpp — a module search over the whole project, locking per module so the bus threads keep running.
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/search/projectsearch.h"
#include "database/search/searchmatch.h"
#include "database/search/modulesearch.h"

// Walks the segments and modules the criterion admits and runs SearchModule on each one found. The
// hit list of page 0 or 1 is emptied first; after that the model lock is taken afresh for each
// module and component and dropped in between, so other threads get their turn. Once a segment's
// modules are done, searches for a serial, a firmware or a hardware type go on to its unprogrammed
// components.
void SearchProject(AllModuleData& model, const SearchCriteria& criteria, JobProgress* progress)
{
    {
        auto lock = model.Lock();
        if (criteria.resultPage == 0 || criteria.resultPage == 1)
            model.searchResults[static_cast<std::size_t>(criteria.resultPage)].clear();
        if (progress != nullptr)
            progress->total.store(model.CountSegmentsUnlocked());
    }
    const bool components = criteria.kind == SearchKind::kSerial || criteria.kind == SearchKind::kFirmware ||
                            criteria.kind == SearchKind::kHardwareType;
    for (int segment = kFirstSegmentId; segment <= kLastSegmentId; ++segment) {
        if (criteria.filterSegment != -1 && criteria.filterSegment != segment)
            continue;
        {
            auto lock = model.Lock();
            if (!model.GetSegmentUnlocked(segment))
                continue;
        }
        if (progress != nullptr)
            progress->done.fetch_add(1);
        for (int id = kFirstModuleId; id <= kLastModuleId; ++id) {
            if (progress != nullptr && progress->cancelled.load())
                return;
            if (criteria.filterModule != -1 && criteria.filterModule != id)
                continue;
            // Held for this pass only, so the module pointer must not be kept for the next one.
            auto lock = model.Lock();
            if (ModuleData* module = model.GetModuleUnlocked(segment, id))
                SearchModule(*module, criteria);
        }
        if (!components)
            continue;
        for (int index = 0;; ++index) {
            auto lock = model.Lock();
            // The lock was free since the last pass, so the segment is looked up again; the loop
            // ends when it is gone or no component has this index.
            SegmentData* seg = model.GetSegmentUnlocked(segment);
            UnprogComponent component;
            if (!seg || !GetUnprogComponentUnlocked(model, segment, index, component))
                break;
            SearchUnprogComponent(model, component, segment, criteria);
        }
    }
}
