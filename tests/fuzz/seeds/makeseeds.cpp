// makeseeds.cpp — writes the fuzz targets' seed corpora with the program's own writers.
// Usage: kivfuzzseeds <folder>; each target's seeds go to <folder>/<target name>/.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "base64.h"
#include "bitruncodec.h"
#include "languagefixture.h"
#include "testfolders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void WriteSeed(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes)
{
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Prefixed(std::uint8_t choice, std::uint8_t outSize, std::span<const std::uint8_t> body)
{
    Bytes bytes{choice, outSize};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

void LanguageFileSeeds(const std::filesystem::path& folder)
{
    const std::filesystem::path program = MakeTestFolder("seedprogram");
    WriteFixtureLanguageFile(program);
    Bytes whole = ReadFile(program / "TextFiles" / "Texts.txt");
    WriteSeed(folder, "fixture-head", Bytes(whole.begin(), whole.begin() + std::min<std::size_t>(whole.size(), 4096)));
}

void CodecSeeds(const std::filesystem::path& folder)
{
    const Bytes plain{'M', 'a', 'n', 0x00, 0xFF, 0x10, 0x80};
    std::vector<char> text(32);
    const int length = Base64Encode(plain, text);
    WriteSeed(folder, "base64", Prefixed(0, 16, Bytes(text.begin(), text.begin() + length)));

    const std::string hex = "0a1B2c3D4e5F";
    WriteSeed(folder, "hex", Prefixed(1, 8, Bytes(hex.begin(), hex.end())));

    const Bytes image{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xAA, 0x55, 0x0F};
    Bytes codes(32);
    std::size_t codeBits = 0;
    EncodeBitRuns(image, image.size() * 8, codes, codeBits);
    codes.resize((codeBits + 7) / 8);
    WriteSeed(folder, "bitruns", Prefixed(2, 4, codes));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path seeds = std::filesystem::absolute(argv[1]);
    UseTemporaryUserFolders();
    LanguageFileSeeds(seeds / "fuzzlanguagefile");
    CodecSeeds(seeds / "fuzzcodecs");
    return 0;
}
