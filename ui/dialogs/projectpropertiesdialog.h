// projectpropertiesdialog.h — name, folder, mains frequency, options, comment and addresses of a project.
#pragma once

struct ProjectProperties;

// isNew starts with the defaults of a new project, else with the record. True when closed
// with OK and a folder; only then the record changes. A folder that cannot be made is
// reported and left as it was; the other values are still stored.
bool EditProjectProperties(ProjectProperties& properties, bool isNew);
