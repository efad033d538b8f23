// modulepassword.h — module passwords as the modules keep them: five code-page bytes, and which inputs may become one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kModulePasswordLength = 5;
// Five 0xFF: the module has no password.
inline constexpr std::uint8_t kNoModulePasswordByte = 0xFF;
using ModulePasswordBytes = std::array<std::uint8_t, kModulePasswordLength>;

// The password of an input's UTF-8 text: its first five characters in the code page (a character
// without a code becomes '_'), padded with blanks; an empty input gives five 0xFF. None when the
// input starts with a line feed, the mark the password dialogs leave when they are cancelled.
std::optional<ModulePasswordBytes> ModulePasswordFromInput(std::string_view utf8);

// The input again, as the password dialogs preset it: the padding blanks dropped, empty for none.
std::string ModulePasswordInputText(const ModulePasswordBytes& password);

enum class PasswordInputVerdict {
    Keep,       // empty, a cancelled dialog's mark, or up to five allowed characters
    TooLong,    // a sixth character: emptied without a word
    Refused,    // a blank, a control character or one from the upper half of the code page
};
// What the character check of a password input does with its text.
PasswordInputVerdict CheckPasswordInput(std::string_view utf8);

// The notice for a refused character: the two language texts, the allowed signs and the ranges of
// letters and digits, each on its own line.
std::string RefusedPasswordCharacterText();
