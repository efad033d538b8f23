// postederrors.h — the error messages posted since the last look, and which codes they show.
#pragma once

#include <string>
#include <vector>

// Takes every waiting message as the messages tab would show it.
std::vector<std::string> TakeErrorTexts();
// True when one of the texts shows the message of category and code (with any place and value).
bool ShowsError(const std::vector<std::string>& texts, int category, int code);
