// fuzzinifiles.cpp — arbitrary bytes as the settings file, the template list and ini Base64 text.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzzsupport.h"
#include "common/inibase64.h"
#include "common/logging.h"
#include "common/searchpreset.h"
#include "common/settingsinifile.h"
#include "common/templatesinifile.h"
#include "tests/support/memorytemplatetree.h"

namespace {

// Runs the input through one of four readers, picked by byte 0 modulo 4. The settings and template
// readers load from disk, so their text is first written into the data folder, replacing what an
// earlier input left; the Base64 and search preset readers take the bytes directly.
void WriteFile(const std::string& name, std::string_view text)
{
    std::ofstream out(ProgramDataFolder() / name, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseFuzzFolders();
    // Without the folder the output stream would fail to open and the text would be dropped
    // silently.
    std::filesystem::create_directories(ProgramDataFolder());
    return 0;
}

// The first byte picks the reader; the rest is the file or text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0:
        WriteFile("KIV-VEK+.ini", text);
        Settings().Read();
        break;
    case 1: {
        WriteFile("Templates.ini", text);
        MemoryTemplateTree tree;
        TemplatesIni().SetTree(&tree);
        TemplatesIni().Read();
        // The tree is local to this case, so it is detached before it goes out of scope.
        TemplatesIni().SetTree(nullptr);
        break;
    }
    case 2: {
        const std::vector<std::uint8_t> bytes = IniBase64Decode(text);
        IniBase64Encode(bytes);
        break;
    }
    default: {
        // An input of one byte gives an empty vector here.
        const std::vector<std::uint8_t> bytes(data + 1, data + size);
        SearchPresetFromBytes(bytes);
        break;
    }
    }
    return 0;
}
