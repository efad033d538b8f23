// makeseeds.cpp — writes the fuzz targets' seed corpora with the program's own writers.
// Usage: kivfuzzseeds <folder>; each target's seeds go to <folder>/<target name>/.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "buscommunication/iportbuilders.h"
#include "buscommunication/jxtlines.h"
#include "buscommunication/jxtsecuritymanager.h"
#include "buscommunication/modelbusrequests.h"
#include "buscommunication/requestqueue.h"
#include "common/base64.h"
#include "common/bitruncodec.h"
#include "common/decimaltext.h"
#include "common/dimmingcurves.h"
#include "common/logging.h"
#include "common/ownsegment.h"
#include "common/rampcodes.h"
#include "common/settingsinifile.h"
#include "common/templatesinifile.h"
#include "common/variablevalues.h"
#include "database/allmoduledata.h"
#include "database/iport/displaykeypanel.h"
#include "database/projectfiles/fatalsignal.h"
#include "database/modelbusoperations.h"
#include "database/modelbuslink.h"
#include "protocol/commandcodes.h"
#include "protocol/telegramframe.h"
#include "tests/fuzz/fuzzdevicetransferinput.h"
#include "tests/sim/iportdevicesim.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "tests/support/memorytemplatetree.h"
#include "tests/support/panelimage.h"
#include "tests/support/queuepump.h"
#include "tests/support/testfolders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Creates the folder as needed, so callers can pass a target path that does not exist yet; an
// existing folder is no error.
void WriteSeed(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes)
{
    std::filesystem::create_directories(folder);
    WriteFileBytes(folder / name, bytes);
}

// For the targets that read two bytes ahead of the body: the reader's choice first, then an output
// size.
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

// Takes head by value, so the tail is appended to a copy and the caller's bytes stay as they were.
Bytes Joined(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

void LanguageFileSeeds(const std::filesystem::path& folder)
{
    const std::filesystem::path program = MakeTestFolder("seedprogram");
    WriteFixtureLanguageFile(program);
    Bytes whole = ReadFileBytes(program / "TextFiles" / "Texts.txt");
    // Only the first 4096 bytes become the seed; the minimum keeps the end iterator within a
    // shorter file.
    WriteSeed(folder, "fixture-head", Bytes(whole.begin(), whole.begin() + std::min<std::size_t>(whole.size(), 4096)));
}

void CodecSeeds(const std::filesystem::path& folder)
{
    const Bytes plain{'M', 'a', 'n', 0x00, 0xFF, 0x10, 0x80};
    std::vector<char> text(32);
    const int length = Base64Encode(plain, text);
    // Only the characters that Base64Encode reported are taken; the rest of the 32-character
    // buffer is left out.
    WriteSeed(folder, "base64", Prefixed(0, 16, Bytes(text.begin(), text.begin() + length)));

    const std::string hex = "0a1B2c3D4e5F";
    WriteSeed(folder, "hex", Prefixed(1, 8, Bytes(hex.begin(), hex.end())));

    const Bytes image{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xAA, 0x55, 0x0F};
    Bytes codes(32);
    std::size_t codeBits = 0;
    EncodeBitRuns(image, image.size() * 8, codes, codeBits);
    // Rounds the bit count up to whole bytes, so a last partial byte is kept: 17 bits need (17 +
    // 7) / 8 = 3 bytes.
    codes.resize((codeBits + 7) / 8);
    WriteSeed(folder, "bitruns", Prefixed(2, 4, codes));
}

// Every section of a settings file with its defaults, and a template list of one folder.
void IniSeeds(const std::filesystem::path& folder)
{
    // The settings are written to disk first and the seed is read back from that file, so it has
    // exactly the form the program's writer gives it.
    Settings().Write();
    WriteSeed(folder, "settings", Prefixed(0, ReadFileBytes(ProgramDataFolder() / "KIV-VEK+.ini")));

    MemoryTemplateTree tree;
    TemplatesIni().SetTree(&tree);
    TemplatesIni().Read();
    // The inner call runs first and its result is the parent of the outer one, so "Kitchen" lies
    // under "Living", which lies under the root.
    tree.AddItem("Kitchen", tree.AddItem("Living", tree.Root()));
    TemplatesIni().Write();
    // The tree is a local object, so the shared templates object must let go of its pointer before
    // this function returns.
    TemplatesIni().SetTree(nullptr);
    WriteSeed(folder, "templates", Prefixed(1, ReadFileBytes(ProgramDataFolder() / "Templates.ini")));

    const std::string base64 = "AAECAwQFBgcICQoLDA0ODw--";
    WriteSeed(folder, "inibase64", Prefixed(2, Bytes(base64.begin(), base64.end())));
}

// Finalised frames of every length, own and foreign segment, with a little garbage between.
void TelegramSeeds(const std::filesystem::path& folder)
{
    // Two bytes that belong to no frame come first, so a reader has to search for the start of the
    // first frame.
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
            // Only the frame's real length is copied, not the whole array; the byte pushed after
            // it separates it from the next frame. Four lengths times two segments give eight
            // frames.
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
    // The counter is an int because a byte would wrap from 255 to 2 and the loop would not end.
    // The step of 3 still reaches each length: codes 0, 3, 6 and 9 pick entries 0, 3, 2 and 1.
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
        // The lock covers just the unlocked access to the module and is released at the end of
        // this block, before the save calls below.
        auto lock = model.Lock();
        ModuleData* module = model.GetModuleUnlocked(7, 10);
        module->items[0].status = ItemStatus::kReceived;
        module->items[0].data = {0x7F, 0x10, 0x02, 0x03, 4, 5, 6, 0x16, 0x09, 0x01, 0, 33, 0, 0};
    }
    const std::filesystem::path project = MakeTestFolder("seedproject") / "seed.kve";
    const std::filesystem::path templ = project.parent_path() / "seed.wkx";
    // A save that fails leaves its seed out without stopping the run; the template is tried either
    // way.
    if (model.SaveProjectFile(project.string(), "seed"))
        WriteSeed(folder, "project", Prefixed(0, ReadFileBytes(project)));
    if (model.SaveTemplateFile(templ.string(), "seed", 7, 10))
        WriteSeed(folder, "template", Prefixed(1, ReadFileBytes(templ)));
    // The live model is shared with the seed functions that run later, so the segments and modules
    // made here are removed.
    model.Clear();
}

// A whole login dialogue from the gateway's side, then online lines.
void GatewayLineSeeds(const std::filesystem::path& folder)
{
    // One manager supplies both the value sent in the dialogue and the encoding of the telegram
    // line, so the two belong to the same state.
    JXTSecurityManager gateway;
    std::array<std::uint8_t, kSecurityValueLength> value{};
    gateway.GetOwnValue(value);
    std::vector<char> text(64);
    const Bytes challenge{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::string dialogue = "KIV-JXT/IP 1.0\nUsername:\n";
    // The text buffer is used for two encodings; each result is copied into a string before the
    // next one overwrites it.
    dialogue += std::string(text.data(), static_cast<std::size_t>(Base64Encode(challenge, text))) + "\n";
    dialogue += "OK\n$io:#KIV:connected\n#";
    dialogue += std::string(text.data(), static_cast<std::size_t>(Base64Encode(value, text))) + "\n";
    dialogue += "(native ena)\n";
    Telegram echo;
    FillTelegramHeader(echo, FrameSender{3, 0}, 0, 1, 0, false, kLengthBits6);
    FinaliseTelegram(echo);
    // The echo was built with kLengthBits6, so only its first 6 bytes are encoded.
    dialogue += EncodeTelegramLine(std::span(echo.bytes).first(6), gateway);
    dialogue += "^pong\n$io:#KIV:disconnected\n(NAK:key?)\n";
    // The same dialogue is stored three times; the seeds differ only in their first byte.
    for (const std::uint8_t chunk : {0, 6, 255})
        WriteSeed(folder, "dialogue" + std::to_string(chunk), Prefixed(chunk, Bytes(dialogue.begin(), dialogue.end())));
}


// The answers a simulated module gives to one of the program's own device transfers, each a
// step, and a pause wherever the program had nothing to send; the transfer runs to its end, the
// seed keeps as many steps as an input of the usual length holds.
Bytes RecordedTransfer(const FuzzTransferSetup& setup, SimIPortDevice& device)
{
    constexpr std::size_t kMaxSteps = 260;
    AllModuleData& model = LiveModel();
    RequestQueue& queue = GlobalRequestQueue();
    FakeClock clock;
    // The queue is global, so leftovers of an earlier recording are dropped before this transfer
    // starts.
    queue.Clear();
    queue.SetPerSegmentMode(false);
    // The queue now depends on a local clock, which is why it is given an empty one again before
    // the function returns.
    queue.SetClock(clock.AsClock());
    StartFuzzTransfer(model, setup);
    if (setup.write) {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(kFuzzTransferSegment, kFuzzTransferModule);
        if (auto* panel = dynamic_cast<IPortFlashBlockDeviceWKxBData*>(m->devices[0].get())) {
            // Seeding the generator with the device type starts the same random sequence on each
            // run. A device of another class fails the cast and keeps the content
            // StartFuzzTransfer gave it.
            std::mt19937 random(setup.deviceType);
            RandomisePanel(*panel, random);
            panel->MarkForWrite();
        }
    }
    // Takes the lock for each check and releases it on return, so the loop body runs without it. A
    // module that is gone counts as a finished transfer.
    const auto running = [&] {
        auto lock = model.Lock();
        const ModuleData* m = model.GetModuleUnlocked(kFuzzTransferSegment, kFuzzTransferModule);
        return m != nullptr && m->transferSlot != nullptr;
    };
    Bytes input = EncodeFuzzTransferSetup(setup);
    std::size_t steps = 0;
    QueuePump pump(queue, clock);
    const auto append = [&](const FuzzTransferStep& step) {
        // The counter goes on past the limit while further steps are dropped, so the transfer
        // itself is still played to its end.
        if (steps++ < kMaxSteps)
            AppendFuzzTransferStep(input, step);
    };
    // The round limit ends the recording even if the transfer never releases its slot.
    for (int round = 0; round < 20000 && running(); ++round) {
        const PickedTelegram picked = pump.Pick();
        if (picked.result != PickResult::kSend && picked.result != PickResult::kRepeat &&
            picked.result != PickResult::kRepeatNoEcho) {
            // With nothing to send, the pump ticks and the transfer is continued with empty data;
            // the default step records this pause at the same place in the input.
            pump.Tick();
            ContinueTransfers(model, kFuzzTransferSegment, kFuzzTransferModule, {}, 0);
            append({});
            continue;
        }
        pump.Echo(picked);
        // Each answer passes through the pump first, then continues the transfer, and is then
        // recorded, so the steps keep the order in which the transfer saw them.
        for (const Telegram& answer : device.Take(picked.telegram)) {
            pump.Answer(answer);
            const bool acknowledgement = (answer.bytes[1] & kHeaderLengthMask) == kLengthBits8;
            // The data follows 6 header bytes, so an 8-byte frame carries 8 - 6 = 2 of them and a
            // 20-byte frame 20 - 6 = 14.
            const int kind = acknowledgement ? 2 : 14;
            ContinueTransfers(model, kFuzzTransferSegment, kFuzzTransferModule, std::span(answer.bytes).subspan(6, kind), kind);
            FuzzTransferStep step;
            step.kind = acknowledgement ? FuzzTransferStepKind::kAcknowledgement : FuzzTransferStepKind::kDataRecord;
            std::copy_n(answer.bytes.begin() + 6, kind, step.data.begin());
            append(step);
        }
    }
    // Undoes the changes to shared state: the queue is emptied, the local clock detached and the
    // live model cleared for the next recording.
    queue.Clear();
    queue.SetClock({});
    model.Clear();
    return input;
}

// The fragments of a device read in fragments, as the program hands them out, and a device
// list naming the device among others.
Bytes FragmentsAndDeviceList(std::uint8_t type, int fragments)
{
    AllModuleData& model = LiveModel();
    const FuzzTransferSetup setup{type, false};
    StartFuzzTransfer(model, setup);
    Bytes input = EncodeFuzzTransferSetup(setup);
    FuzzTransferStep list;
    list.kind = FuzzTransferStepKind::kIPortAnswer;
    list.lengthBits = kLengthBits20;
    // The device's own type stands first in the list, followed by two other types, and the list
    // goes into the input ahead of the fragments.
    list.data = {StatusCode::kDeviceList, 0, type, 76, 29, 0};
    AppendFuzzTransferStep(input, list);
    // Fragment numbers start at 1 and include the last: 5 fragments ask for numbers 1 to 5. A
    // number that GetIPortFragment refuses adds no step.
    for (int number = 1; number <= fragments; ++number) {
        FuzzTransferStep step;
        step.kind = FuzzTransferStepKind::kFragment;
        if (GetIPortFragment(model, kFuzzTransferSegment, kFuzzTransferModule, type, number, step.data))
            AppendFuzzTransferStep(input, step);
    }
    model.Clear();
    return input;
}

void DeviceTransferSeeds(const std::filesystem::path& folder)
{
    // The same id 1 is given to the simulated devices below as the bus id they answer to.
    Settings().vekPlusId = 1;
    SetModelBusLink(&LiveModelBusLink());
    {
        // The handle lives to the end of this block, so it spans the recorded transfers and is
        // gone before the fragment seeds are made.
        const IPortBusLinksHandle links = InstallIPortBusLinks();
        // Each device is written first; the read then finds what was written.
        for (const std::uint8_t type : {76, 29, 33, 104, 5, 78}) {
            SimIPortDevice device(type, kFuzzTransferModule, 0, 1);
            WriteSeed(folder, "transfer" + std::to_string(type) + "write", RecordedTransfer({type, true}, device));
            SimIPortDevice again(type, kFuzzTransferModule, 0, 1);
            // The reading device is a new object without leftover stream or records. It needs the
            // written memory, because a read of an address it does not hold fails an expectation.
            again.memory = device.memory;
            WriteSeed(folder, "transfer" + std::to_string(type) + "read", RecordedTransfer({type, false}, again));
        }
    }
    for (const auto& [type, fragments] : {std::pair<std::uint8_t, int>{66, 5}, {72, 4}, {54, 8}, {31, 1}})
        WriteSeed(folder, "fragments" + std::to_string(type), FragmentsAndDeviceList(type, fragments));
    // The link was set for this function only and is taken away again at its end.
    SetModelBusLink(nullptr);
}

// Typed values as the program shows them, link names, a recovery run's command line, the
// built-in curves as curve files and an error log, each behind its reader's byte.
void ParserSeeds(const std::filesystem::path& folder)
{
    const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    for (const double x : {-2.0, 0.25, 1.4, 1e6})
        WriteSeed(folder, "number" + FormatTrimmedDecimals(x), Prefixed(0, text(FormatTrimmedDecimals(x))));
    // Eight kinds times three raw values give 24 seeds. The kind stands between the reader's byte
    // and the text: value3_215 starts with the bytes 1 and 3.
    for (int kind = 0; kind < 8; ++kind)
        for (const int raw : {0, 215, 1215})
            WriteSeed(folder, "value" + std::to_string(kind) + "_" + std::to_string(raw),
                      Prefixed(1, Joined({static_cast<std::uint8_t>(kind)}, text(FormatVariableValue(raw, false, kind, false)))));
    for (const std::uint8_t code : {0, 5, 9, 10, 250})
        WriteSeed(folder, "ramp" + std::to_string(code), Prefixed(2, text(FormatRampTime(code))));
    WriteSeed(folder, "link", Prefixed(3, text("usb-FTDI_KIV_USB_Coupler_A1B2C3D4-if00-port0")));
    const std::string command[] = {"/usr/bin/kivvekplus", kRecoveryOption, "11", "u", "/home/user/Projects/house.kve"};
    Bytes line;
    for (const std::string& word : command) {
        line.insert(line.end(), word.begin(), word.end());
        line.push_back(0);
    }
    // Each word was given a zero byte; dropping the last one leaves zeros only between the words.
    line.pop_back();
    WriteSeed(folder, "recovery", Prefixed(4, line));
    const std::filesystem::path curves = MakeTestFolder("seedcurves");
    for (const int kind : {kLinearDimmingCurve, kLedDimmingCurve, kHalogenDimmingCurve}) {
        const DimmingCurve& curve = BuiltInDimmingCurve(kind);
        const std::vector<int> points(curve.begin(), curve.end());
        const std::filesystem::path path = curves / (std::to_string(kind) + kDimmingCurveExtension);
        // A result of 0 means the curve file was written; otherwise this curve gets no seed.
        if (WriteDimmingCurveFile(path.string(), points) == 0)
            WriteSeed(folder, "curve" + std::to_string(kind), Prefixed(5, ReadFileBytes(path)));
    }
    // The literal is split after the byte order mark because a hex escape takes in all hex digits
    // that follow, so the 01 of the date would become part of \xBF.
    const std::string log = "\xEF\xBB\xBF" "01.02.2025 10:00:00 Error 11/4/24\r\n15.03.2024 08:30:00 Old entry\r\nno stamp\r\n";
    // Two more bytes, 30 and 0, stand between the reader's byte and the log text, so the text
    // starts at the fourth byte.
    WriteSeed(folder, "errorlog", Prefixed(6, Joined({30, 0}, text(log))));
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    // Made absolute before anything else runs, so a later change of the working folder cannot move
    // the output.
    const std::filesystem::path seeds = std::filesystem::absolute(argv[1]);
    // Comes before the seed functions because they write settings, templates and projects of their
    // own on the way to the seeds.
    UseTemporaryUserFolders();
    LanguageFileSeeds(seeds / "fuzzlanguagefile");
    CodecSeeds(seeds / "fuzzcodecs");
    IniSeeds(seeds / "fuzzinifiles");
    TelegramSeeds(seeds / "fuzztelegramstream");
    ProjectSeeds(seeds / "fuzzprojectfile");
    MonitorLineSeeds(seeds / "fuzzmonitorline");
    GatewayLineSeeds(seeds / "fuzzgatewaylines");
    DeviceTransferSeeds(seeds / "fuzzdevicetransfers");
    ParserSeeds(seeds / "fuzzparsers");
    RemoveTemporaryUserFolders();
    return 0;
}
