// fuzzlanguagefile.cpp — arbitrary bytes as a language text file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/fuzzsupport.h"
#include "common/languagefile.h"
#include "common/languagetext.h"

// Parses the whole input, even an empty one, as a language text file, then clears the language
// text so that one input's entries do not reach the next.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseFuzzFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ParseLanguageTextFile("Fuzz.txt", text);
    ClearLanguageText();
    return 0;
}
