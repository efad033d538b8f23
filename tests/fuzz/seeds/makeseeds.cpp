// makeseeds.cpp — writes the fuzz targets' seed corpora with the program's own writers.
// Usage: kivfuzzseeds <folder>; each target's seeds go to <folder>/<target name>/.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "buscommunication/jxtlines.h"
#include "buscommunication/jxtsecuritymanager.h"
#include "common/base64.h"
#include "common/bitruncodec.h"
#include "common/logging.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "common/templatesinifile.h"
#include "database/allmoduledata.h"
#include "protocol/telegramframe.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "tests/support/memorytemplatetree.h"
#include "tests/support/testfolders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void WriteSeed(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes)
{
    std::filesystem::create_directories(folder);
    WriteFileBytes(folder / name, bytes);
}

Bytes Prefixed(std::uint8_t choice, std::uint8_t outSize, std::span<const std::uint8_t> body)
{
    Bytes bytes{choice, outSize};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// The targets whose first byte picks the reader.
Bytes Prefixed(std::uint8_t choice, std::span<const std::uint8_t> body)
{
    Bytes bytes{choice};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

void LanguageFileSeeds(const std::filesystem::path& folder)
{
    const std::filesystem::path program = MakeTestFolder("seedprogram");
    WriteFixtureLanguageFile(program);
    Bytes whole = ReadFileBytes(program / "TextFiles" / "Texts.txt");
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

// Every section of a settings file with its defaults, and a template list of one folder.
void IniSeeds(const std::filesystem::path& folder)
{
    Settings().Write();
    WriteSeed(folder, "settings", Prefixed(0, ReadFileBytes(ProgramDataFolder() / "KIV-VEK+.ini")));

    MemoryTemplateTree tree;
    TemplatesIni().SetTree(&tree);
    TemplatesIni().Read();
    tree.AddItem("Kitchen", tree.AddItem("Living", tree.Root()));
    TemplatesIni().Write();
    TemplatesIni().SetTree(nullptr);
    WriteSeed(folder, "templates", Prefixed(1, ReadFileBytes(ProgramDataFolder() / "Templates.ini")));

    const std::string base64 = "AAECAwQFBgcICQoLDA0ODw--";
    WriteSeed(folder, "inibase64", Prefixed(2, Bytes(base64.begin(), base64.end())));
}

// Finalised frames of every length, own and foreign segment, with a little garbage between.
void TelegramSeeds(const std::filesystem::path& folder)
{
    Bytes stream{0x00, 0x13};
    const std::uint8_t lengthBits[] = {0x00, 0x04, 0x08, 0x0C};
    for (std::uint8_t bits : lengthBits) {
        for (std::uint8_t segment : {std::uint8_t{0}, std::uint8_t{9}}) {
            Telegram telegram;
            FillTelegramHeader(telegram, FrameSender{1, OwnSegmentId()}, segment, 10, 0, true, bits);
            telegram.bytes[5] = 0x12;
            telegram.bytes[6] = 0x34;
            FinaliseTelegram(telegram);
            const int length = GetTelegramLength(telegram);
            stream.insert(stream.end(), telegram.bytes.begin(), telegram.bytes.begin() + length);
            stream.push_back(0xEE);
        }
    }
    WriteSeed(folder, "frames", stream);
}

// One telegram area per command code and length, behind a line size of 200 and no flags.
void MonitorLineSeeds(const std::filesystem::path& folder)
{
    const std::uint8_t lengthBits[] = {0x00, 0x04, 0x08, 0x0C};
    for (int code = 0; code < 256; code += 3) {
        const std::uint8_t bits = lengthBits[code % 4];
        Telegram telegram;
        FillTelegramHeader(telegram, FrameSender{1, 0}, 0, 10, 0, false, bits);
        telegram.bytes[5] = static_cast<std::uint8_t>(code);
        for (std::size_t i = 6; i < telegram.bytes.size(); ++i)
            telegram.bytes[i] = static_cast<std::uint8_t>(code + i);
        Bytes seed{199, 0};
        seed.insert(seed.end(), telegram.bytes.begin(), telegram.bytes.begin() + GetTelegramLength(telegram));
        WriteSeed(folder, "code" + std::to_string(code), seed);
    }
}

// A project of two segments and a template of one module, as the program saves them.
void ProjectSeeds(const std::filesystem::path& folder)
{
    AllModuleData& model = LiveModel();
    model.SetOwnSegment(7);
    model.CreateSegment(7, 0);
    model.CreateSegment(5, 255);
    model.CreateModule(7, 10);
    model.CreateModule(5, 30);
    {
        auto lock = model.Lock();
        ModuleData* module = model.GetModuleUnlocked(7, 10);
        module->items[0].status = ItemStatus::kReceived;
        module->items[0].data = {0x7F, 0x10, 0x02, 0x03, 4, 5, 6, 0x16, 0x09, 0x01, 0, 33, 0, 0};
    }
    const std::filesystem::path project = MakeTestFolder("seedproject") / "seed.kve";
    const std::filesystem::path templ = project.parent_path() / "seed.wkx";
    if (model.SaveProjectFile(project.string(), "seed"))
        WriteSeed(folder, "project", Prefixed(0, ReadFileBytes(project)));
    if (model.SaveTemplateFile(templ.string(), "seed", 7, 10))
        WriteSeed(folder, "template", Prefixed(1, ReadFileBytes(templ)));
    model.Clear();
}

// A whole login dialogue from the gateway's side, then online lines.
void GatewayLineSeeds(const std::filesystem::path& folder)
{
    JXTSecurityManager gateway;
    std::array<std::uint8_t, kSecurityValueLength> value{};
    gateway.GetOwnValue(value);
    std::vector<char> text(64);
    const Bytes challenge{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::string dialogue = "KIV-JXT/IP 1.0\nUsername:\n";
    dialogue += std::string(text.data(), static_cast<std::size_t>(Base64Encode(challenge, text))) + "\n";
    dialogue += "OK\n$io:#KIV:connected\n#";
    dialogue += std::string(text.data(), static_cast<std::size_t>(Base64Encode(value, text))) + "\n";
    dialogue += "(native ena)\n";
    Telegram echo;
    FillTelegramHeader(echo, FrameSender{3, 0}, 0, 1, 0, false, kLengthBits6);
    FinaliseTelegram(echo);
    dialogue += EncodeTelegramLine(std::span(echo.bytes).first(6), gateway);
    dialogue += "^pong\n$io:#KIV:disconnected\n(NAK:key?)\n";
    for (const std::uint8_t chunk : {0, 6, 255})
        WriteSeed(folder, "dialogue" + std::to_string(chunk), Prefixed(chunk, Bytes(dialogue.begin(), dialogue.end())));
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
    IniSeeds(seeds / "fuzzinifiles");
    TelegramSeeds(seeds / "fuzztelegramstream");
    ProjectSeeds(seeds / "fuzzprojectfile");
    MonitorLineSeeds(seeds / "fuzzmonitorline");
    GatewayLineSeeds(seeds / "fuzzgatewaylines");
    RemoveTemporaryUserFolders();
    return 0;
}
