// storedcommandtext.h — a command as key tables and command slots hold it, as readable text.
#pragma once

#include <string>

#include "database/moduleareas.h"

// The text of a command held by module (segment, module). An empty command (code 0xFF) gives
// language text 672 and false. Reads the model under its lock: callers must not hold it.
bool FormatCommandText(int segment, int module, const KeyCommand& command, std::string& text);
