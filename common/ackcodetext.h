// ackcodetext.h — the texts of the acknowledgement and error codes that modules answer with.
#pragma once

#include <optional>
#include <string>

// The language text of an acknowledgement code; none for a code without a text.
std::optional<std::string> GetAckCodeText(int code);
