// fuzzprojectfile.cpp — arbitrary bytes as a project file or a template file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "database/allmoduledata.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseFuzzFolders();
    return 0;
}

// The first byte picks project or template; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string path = (std::filesystem::current_path() / "fuzz.kve").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    AllModuleData& model = LiveModel();
    if (data[0] % 2 == 0)
        (void)model.LoadProjectFile(path);
    else
        (void)model.LoadTemplateFile(path);
    model.Clear();
    return 0;
}
