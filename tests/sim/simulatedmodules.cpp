// simulatedmodules.cpp — answers of simulated bus modules to read, text, key and programming-mode requests.
#include "protocol/commandcodes.h"
#include "tests/sim/simulatedmodules.h"

#include <algorithm>
#include <cstring>

#include "database/itemtable.h"
#include "protocol/telegramframe.h"
#include "tests/sim/simulatedwrites.h"

namespace {

// Plays the bus modules: Answer takes a request in normal bit order, drops what the program did
// not send, and passes group telegrams to AnswerGroup and the rest to the module found by segment
// and id. That module acknowledges logins, pings and writes, while reads go to AnswerStatus or
// AnswerRead. ItemOfRequest turns a read into an item number, the key under which a module's data
// and its deliberate deviations are stored. The private steps do not lock; they rely on Answer
// holding mutex_. Answers still need FinaliseTelegram, which AnswerFrame adds.
constexpr std::uint8_t kAllModulesGroup = 3;
constexpr std::uint8_t kEverySegment = 3;
constexpr std::uint8_t kCounterCommand = 0x12;
constexpr std::uint8_t kStatisticsRequest = 0xFD;
constexpr std::uint8_t kFirstStatusRequest = 0xFA;   // 6E FA..FF ask for the answer codes 122..127
constexpr std::uint8_t kDeviceListRequest = 0xF8;    // 6E F8: the I-Port device list, answer code 120
constexpr std::uint8_t kBlockCommand = 0x7C;          // the block transfers of I-Port devices
// One version part per byte, as IdentityData splits it: 0x15, 0x08, 0x0F. A plain integer
// comparison therefore orders versions.
constexpr std::int32_t kSecondKeyMaskFirmware = 0x15080F;

std::uint8_t Bcd(int value)
{
    // Narrows to a byte without converting, so a firmware part of 0x16 goes out as 0x16.
    return static_cast<std::uint8_t>(value);
}

// Parameter answers that come as 12-byte telegrams; all others of command 78 come with 20. The
// transponder enable record comes short, the transponder codes with the same code come long.
bool IsShortParameterAnswer(std::uint8_t code, int item)
{
    if (code == 0x69)
        return item == Item::kTransponderEnable;
    return code == 0x66 || code == 0x6A || code == 0x6C || code == 0x7A || code == 0x7C;
}

// The item a request asks for; -1 when the table has none.
int ItemOfRequest(const Telegram& request)
{
    const std::uint8_t command = request.bytes[5];
    std::uint8_t sub = request.bytes[6];
    std::uint8_t p1 = request.bytes[7];
    if (command == Command::kLightScene) {
        // 10 table scene: the scene mask is table 0x90.
        sub = request.bytes[6];
        // The number sent along with the scene mask is disregarded; the search below compares 0
        // instead.
        p1 = sub == 0x90 ? 0 : request.bytes[7];
    }
    if (command == Command::kParameter && sub == 0xF0 && p1 == 0)
        p1 = 1;   // older firmware is asked for its first threshold register without a number
    if (command == Command::kParameter && sub == 0xF4 && p1 == 0x11)
        return 22;
    // The first match wins, so the order of ItemTable decides where entries overlap.
    for (int i = 0; i < kItemCount; ++i) {
        const ItemCode& code = ItemTable[static_cast<std::size_t>(i)];
        if (code.command != command || code.subCommand != sub)
            continue;
        // A param1 of 0xFF in the table accepts any number, and so do the key masks, subcodes 0
        // and 1 of the key table.
        if (code.param1 == 0xFF || code.param1 == p1 || (command == Command::kKeyTable && sub <= 1))
            return i;
    }
    return -1;
}

}  // namespace

// Element i becomes telegram byte 6 + i. Firmware 0x160101 puts 0x16, 0x01 and 0x01 into d[7] to
// d[9], which are telegram bytes 13 to 15.
std::array<std::uint8_t, 14> SimulatedModule::IdentityData() const
{
    std::array<std::uint8_t, 14> d{};
    d.fill(0);
    d[0] = 0x7F;
    std::copy(serial.begin(), serial.end(), d.begin() + 1);
    d[7] = Bcd(firmware >> 16 & 0xFF);
    d[8] = Bcd(firmware >> 8 & 0xFF);
    d[9] = Bcd(firmware & 0xFF);
    d[11] = hardwareType;
    return d;
}

// Spreads one text over consecutive items, leaving the first two bytes of each for the code and
// index that AnswerRead fills in. With 12 characters per item, a text of 14 puts characters 0 to
// 11 into the first item and the last two into the second, padded with 0xFF. More than 12 per item
// would overrun the 14 bytes; text beyond the last item is cut off.
void SimulatedModule::SetText(int first, int charsPerItem, int itemCount, const char* text)
{
    const std::size_t length = std::strlen(text);
    for (int k = 0; k < itemCount; ++k) {
        std::array<std::uint8_t, 14> d;
        d.fill(0xFF);
        for (int c = 0; c < charsPerItem; ++c) {
            const std::size_t at = static_cast<std::size_t>(k * charsPerItem + c);
            if (at < length)
                d[static_cast<std::size_t>(2 + c)] = static_cast<std::uint8_t>(text[at]);
        }
        items[first + k] = d;
    }
}

// Stores a copy, so later changes must go through the returned reference, and those are made
// outside the lock.
SimulatedModule& SimulatedModules::Add(const SimulatedModule& module)
{
    std::lock_guard lock(mutex_);
    modules_.push_back(module);
    return modules_.back();
}

int SimulatedModules::RequestCount()
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<SimulatedModule> SimulatedModules::Modules()
{
    std::lock_guard lock(mutex_);
    return modules_;
}

// Answer takes the lock itself, so none is held here. A frame longer than a telegram is cut to
// fit.
std::vector<Telegram> SimulatedModules::AnswerFrame(std::span<const std::uint8_t> frame)
{
    Telegram request;
    std::copy_n(frame.begin(), std::min(frame.size(), request.bytes.size()), request.bytes.begin());
    std::vector<Telegram> answers = Answer(request);
    for (Telegram& answer : answers)
        FinaliseTelegram(answer);
    return answers;
}

// The caller holds mutex_. With two modules at the same address the one added first answers.
SimulatedModule* SimulatedModules::Find(std::uint8_t segmentByte, std::uint8_t id)
{
    for (SimulatedModule& module : modules_)
        if (module.segmentByte == segmentByte && module.id == id)
            return &module;
    return nullptr;
}

std::vector<Telegram> SimulatedModules::Answer(const Telegram& request)
{
    std::lock_guard lock(mutex_);
    const auto& b = request.bytes;
    // Telegrams from other modules and echoes of answers are not requests.
    if (b[0] != ownBusId_)
        return {};
    // Must come before Find: in a group telegram byte 4 is a group number, and group 3 would
    // otherwise be taken for module 3.
    if (b[1] & kHeaderGroupTarget)
        return AnswerGroup(request);
    SimulatedModule* module = Find(b[3], b[4]);
    if (!module || module->silent)
        return {};
    if (b[5] == kBlockCommand)
        return module->flashDevice ? module->flashDevice->Take(request) : std::vector<Telegram>{};
    const int length = GetTelegramLength(request);
    const bool write = IsProgrammingWrite(request);
    // Stored before the acknowledgement is built, so a read that follows the acknowledgement finds
    // the new data.
    if (write)
        StoreWrite(*module, request);
    // A parameter read is 8 bytes long; parameter telegrams of another length are acknowledged
    // instead of being answered with data.
    const bool login = b[5] == 0x7F || (b[5] == Command::kParameter && length != 8);
    const bool ping = b[5] == Command::kPing && length == 8 && b[6] == 0x00 && b[7] == 0x03;
    if (login || ping || write) {
        Telegram ack;
        FillTelegramHeader(ack, FrameSender{static_cast<std::uint8_t>(module->id), 0}, 0, ownBusId_, 0, false, kLengthBits6);
        // The header was filled with segment 0, so the module's own segment byte is put in
        // afterwards.
        ack.bytes[3] = module->segmentByte;
        return {ack};
    }
    // Reads addressed to one module count, even those that end without an answer; acknowledged
    // telegrams, block transfers and group requests do not.
    ++requests_;
    // A request that the item table knows goes to AnswerRead even when it uses one of these
    // commands.
    if ((b[5] == Command::kStatusControl || b[5] == kCounterCommand) && ItemOfRequest(request) < 0)
        return AnswerStatus(*module, request);
    return AnswerRead(*module, request);
}

std::vector<Telegram> SimulatedModules::AnswerStatus(SimulatedModule& module, const Telegram& request)
{
    const auto& b = request.bytes;
    const bool counters = b[5] == kCounterCommand;
    const bool deviceList = !counters && b[6] == kDeviceListRequest;
    // Counter requests pass with 0xFD alone; status requests pass with 0xF8 or from 0xFA up, so
    // 0xF9 gets no answer.
    if (counters ? b[6] != kStatisticsRequest : b[6] < kFirstStatusRequest && !deviceList)
        return {};
    Telegram answer;
    FillTelegramHeader(answer, FrameSender{static_cast<std::uint8_t>(module.id), 0}, 0, ownBusId_, 0, false, kLengthBits20);
    answer.bytes[3] = module.segmentByte;
    answer.bytes[5] = b[5];
    answer.bytes[6] = counters ? CounterCode::kStatistics : static_cast<std::uint8_t>(b[6] - 0x80);
    answer.bytes[7] = b[7];
    if (deviceList) {
        // The types from byte 8 on, ended by 0xFF.
        std::fill(answer.bytes.begin() + 8, answer.bytes.end(), 0xFF);
        // A list that fills all the space after byte 8 leaves no room for the closing 0xFF.
        const std::size_t count = std::min<std::size_t>(module.iportDevices.size(), answer.bytes.size() - 8);
        std::copy_n(module.iportDevices.begin(), count, answer.bytes.begin() + 8);
    }
    // The key joins both request bytes: 0xFB with 0x01 looks up 0xFB01. The values start at byte
    // 7, so they replace the repeated request number and must fit in the rest of the telegram.
    if (const auto found = module.statusValues.find(b[6] * 256 + b[7]); found != module.statusValues.end())
        std::ranges::copy(found->second, answer.bytes.begin() + 7);
    return {answer};
}

std::vector<Telegram> SimulatedModules::AnswerGroup(const Telegram& request)
{
    const auto& b = request.bytes;
    if (b[4] != kAllModulesGroup)
        return {};
    std::vector<Telegram> answers;
    if (b[5] == Command::kSegmentBroadcast && b[3] == kEverySegment && GetTelegramLength(request) == 12) {
        // Every segment coupler names its segment; one in the program's own segment is the
        // only way the program learns which segment it sits in.
        for (const SimulatedModule& module : modules_) {
            // A couplesSegment of 0 marks a module that is no segment coupler.
            if (module.couplesSegment == 0 || module.silent)
                continue;
            Telegram answer;
            FillTelegramHeader(answer, FrameSender{static_cast<std::uint8_t>(module.id), 0}, 0, ownBusId_, 0, false, kLengthBits12);
            answer.bytes[3] = module.segmentByte;
            answer.bytes[5] = Command::kSegmentBroadcast;
            answer.bytes[6] = module.couplesSegment;
            answers.push_back(answer);
        }
        return answers;
    }
    // Identities and text blocks: every module of the addressed segment answers for itself.
    const bool identity = b[5] == Command::kParameter && b[6] == 0xFF && b[7] == 0x00;
    const bool text = b[5] == Command::kText && b[6] == 0xFF;
    if (!identity && !text)
        return {};
    // The segment byte must match exactly. Answers come in the order the modules are stored, and a
    // module without a fitting item adds none.
    for (SimulatedModule& module : modules_)
        if (module.segmentByte == b[3] && !module.silent)
            for (const Telegram& answer : AnswerRead(module, request))
                answers.push_back(answer);
    return answers;
}

std::vector<Telegram> SimulatedModules::AnswerRead(SimulatedModule& module, const Telegram& request)
{
    const int item = ItemOfRequest(request);
    if (item < 0)
        return {};
    std::array<std::uint8_t, 14> d;
    // Item 0 is built from the module's fields, so data stored under that number is not used.
    if (item == 0) {
        d = module.IdentityData();
    } else if (const auto found = module.items.find(item); found != module.items.end()) {
        d = found->second;
    } else {
        // A known item without stored data is still answered, with 0xFF in the bytes not set
        // below.
        d.fill(0xFF);
    }
    const std::uint8_t command = request.bytes[5];
    const std::uint8_t sub = request.bytes[6];
    int length = 20;
    switch (command) {
    case Command::kParameter:
        d[0] = static_cast<std::uint8_t>(sub - 0x80);
        // The identity has its serial number at this place, and a written item keeps the byte it
        // was stored with; other items repeat the requested index.
        if (item != 0 && !module.written.contains(item))
            d[1] = request.bytes[7];
        if (const auto wrong = module.wrongIndex.find(item); wrong != module.wrongIndex.end())
            d[1] = wrong->second;
        // The output block's first answer carries the module's block size instead of the index.
        if (sub == 0xE8 && request.bytes[7] == 0)
            d[1] = module.firmware >= 0x160101 ? 65 : 49;
        if (IsShortParameterAnswer(d[0], item) || item == 22)
            length = 12;
        else if (d[0] == 0x77)
            length = 8;
        if (item == 22)
            d[0] = 0x74;
        break;
    case Command::kStatusControl:
        d[0] = sub == 0xFF ? 0x7F : static_cast<std::uint8_t>(sub - 0x80);
        break;
    case Command::kKeyTable:
        // The key masks carry table 0's mask where the keys carry their key code. Firmware
        // before the second mask sends its one mask as a short answer.
        if (sub <= 1) {
            d[0] = sub;
            if (module.firmware < kSecondKeyMaskFirmware)
                length = 12;
        } else {
            // With a single key table the answer code is fixed at 0xFD, whichever table was
            // requested.
            d[0] = module.oneKeyTable ? 0xFD : static_cast<std::uint8_t>(sub - 0x80);
            d[1] = request.bytes[7];
        }
        break;
    case Command::kText:
        d[0] = sub == 0xFF ? 0x7F : static_cast<std::uint8_t>(sub - 0x80);
        d[1] = request.bytes[7];
        break;
    case Command::kLightScene:
        d[0] = sub == 0x90 ? 0x10 : sub;
        d[1] = request.bytes[7];
        break;
    default:
        break;
    }
    // Applied last, so it overrides the regular length. It must lie between 6 and 20, because
    // length - 6 bytes are taken from the 14 in d; a value other than 8 or 12 gets the header bits
    // for 20.
    if (const auto faulty = module.answerLength.find(item); faulty != module.answerLength.end())
        length = faulty->second;
    Telegram answer;
    const std::uint8_t lengthBits = length == 8 ? kLengthBits8 : length == 12 ? kLengthBits12 : kLengthBits20;
    FillTelegramHeader(answer, FrameSender{static_cast<std::uint8_t>(module.id), 0}, 0, ownBusId_, 0, false, lengthBits);
    answer.bytes[3] = module.segmentByte;
    answer.bytes[5] = command;
    std::copy_n(d.begin(), length - 6, answer.bytes.begin() + 6);
    // Keeps the data bytes of the item's latest answer, including a wrong index or length set for
    // it.
    module.answered[item].assign(d.begin(), d.begin() + (length - 6));
    return {answer};
}
