// systemerrortext.h — what an operating-system error number means, in the user's language.
#pragma once

#include <string>

// The program's own text for a file-system error number; "System error <n>" for one without a text
// of its own. The system's own wording would follow the system's language, not the program's.
std::string SystemErrorText(int systemError);
