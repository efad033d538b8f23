// componentmodules.h — an unprogrammed component becomes a module of the project: empty, or with the data of the template slot.
#pragma once

#include <cstdint>
#include <string>

struct UnprogComponent;

// Asks id, name and comment in the module dialog and makes the component a new, empty module;
// the new id, 0 when cancelled or failed.
int CreateModuleFromComponent(int segment, const UnprogComponent& component, const std::string& name,
                              const std::string& comment);
// The same with the template slot's data, proposing `proposedId`. A planned component (made
// offline for a template) takes its identity from the template and goes again on cancel.
int CreateModuleFromTemplate(UnprogComponent component, int segment, int proposedId, bool planned);

// The awake callback for a component the own segment reported while automatic programming is on.
void AutoDescribeNewModule(int index);

// The project is unsaved: the title shows it and the tree follows the model.
void MarkProjectEdited();

// Asks the module to delete itself: it enters programming mode for the delete.
void PostDeleteOnBus(int segment, int module);

// Waits, running the event loop, until the module's record is gone from the model; false when
// it is still there after the wait's limit.
bool WaitForModuleGone(int segment, int module);
