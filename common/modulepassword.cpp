// modulepassword.cpp — the conversion of password inputs and the character check's decision.
#include "common/modulepassword.h"

#include "common/commontexts.h"
#include "common/languagetext.h"
#include "common/textencoding.h"

namespace {

constexpr std::uint8_t kFirstAllowedByte = 0x21;
constexpr std::uint8_t kFirstUpperHalfByte = 0x80;
constexpr std::uint8_t kPaddingByte = ' ';
// The check looks two characters past the limit: enough to tell an over-long input.
constexpr std::size_t kCheckedCharacters = kModulePasswordLength + 2;

// Up to `limit` characters in the code page. A broken sequence counts as one character without a
// code, so every input byte is looked at once at most.
std::string ToCodePage(std::string_view utf8, std::size_t limit)
{
    std::string bytes;
    while (!utf8.empty() && bytes.size() < limit) {
        char c = 0;
        const int used = Utf8CharToCodePage(utf8, c);
        if (used <= 0) {
            bytes += '_';
            utf8.remove_prefix(1);
            continue;
        }
        bytes += c;
        utf8.remove_prefix(static_cast<std::size_t>(used));
    }
    return bytes;
}

bool IsAllowedByte(char c)
{
    const auto b = static_cast<std::uint8_t>(c);
    return b >= kFirstAllowedByte && b < kFirstUpperHalfByte;
}

bool IsAsciiAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::optional<ModulePasswordBytes> ModulePasswordFromInput(std::string_view utf8)
{
    if (!utf8.empty() && utf8.front() == '\n')
        return std::nullopt;
    ModulePasswordBytes password{};
    if (utf8.empty()) {
        password.fill(kNoModulePasswordByte);
        return password;
    }
    password.fill(kPaddingByte);
    const std::string bytes = ToCodePage(utf8, kModulePasswordLength);
    for (std::size_t i = 0; i < password.size() && i < bytes.size(); ++i)
        password[i] = static_cast<std::uint8_t>(bytes[i]);
    return password;
}

std::string ModulePasswordInputText(const ModulePasswordBytes& password)
{
    if (password[0] == kNoModulePasswordByte)
        return {};
    std::string bytes(password.begin(), password.end());
    bytes.erase(bytes.find_last_not_of(static_cast<char>(kPaddingByte)) + 1);
    return CodePageToUtf8(bytes);
}

PasswordInputVerdict CheckPasswordInput(std::string_view utf8)
{
    if (!utf8.empty() && utf8.front() == '\n')   // a cancelled dialog's mark, never typed
        return PasswordInputVerdict::Keep;
    const std::string bytes = ToCodePage(utf8, kCheckedCharacters);
    if (bytes.size() > kModulePasswordLength)
        return PasswordInputVerdict::TooLong;
    for (const char c : bytes)
        if (!IsAllowedByte(c))
            return PasswordInputVerdict::Refused;
    return PasswordInputVerdict::Keep;
}

std::string RefusedPasswordCharacterText()
{
    std::string signs;
    for (char c = '!'; c < 0x7F; ++c)
        if (!IsAsciiAlphanumeric(c) && c != '`')   // a grave accent is easily read as an apostrophe
            signs += c;
    return LangText(Text::kCodeHoldsCharacterThatIsNot) + "\n" + LangText(Text::kAllowedAre) + "\n" + signs +
           "\n0 - 9, a - z, A - Z";
}
