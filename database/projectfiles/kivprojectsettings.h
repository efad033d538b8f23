// kivprojectsettings.h — the project properties dialog's changes and the programming requests they lead to.
#pragma once

// The project properties dialog on the open project, then the changes it asks for: folder move,
// file rename, mains option, dimming steps. False when the dialog was cancelled.
bool EditProjectSettings();
// Online, every module with unprogrammed edits in a segment marked to program is asked to take
// them: one programming request per module. Offline nothing happens.
void PostProgrammingRequests();
