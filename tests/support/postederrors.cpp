// postederrors.cpp — matching shown messages by their category's detail text.
#include "tests/support/postederrors.h"

#include <algorithm>

#include "common/errormessage.h"
#include "common/errorpost.h"

std::vector<std::string> TakeErrorTexts()
{
    std::vector<std::string> texts;
    DrainErrorMessages([&](const std::string& text) { texts.push_back(text); });
    return texts;
}

bool ShowsError(const std::vector<std::string>& texts, int category, int code)
{
    std::string detail = ErrorMessage(kError, category, code, {}, 0).Detail();
    // What follows the code's own text differs with the place (the extra text) and the system's
    // error numbers (" (Code: n)").
    if (const std::size_t value = detail.rfind(" (Code: "); value != std::string::npos)
        detail.resize(value);
    return std::ranges::any_of(texts, [&](const std::string& text) { return text.find(detail) != std::string::npos; });
}
