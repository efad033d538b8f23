// programservices.h — taking the program's installation out again after a test that made it.
#pragma once

// Takes out what InstallProgramServices put in, so no later test in this process meets the
// program's dialogs or timers; the caller puts the model links back (InstallLiveModelLinks).
void RemoveProgramServices();
// Takes out every handler of the bus threads' events.
void RemoveAwakeHandlers();
