// kivprojectquestions.h — the yes/no questions of the project commands.
#pragma once

#include <string>

// Asks with the title text, the given text and the buttons "yes" (0) and "no" (1). Returns the
// pressed button, -1 when the box was closed.
int AskProjectQuestion(int titleText, const std::string& text, int defaultButton);
