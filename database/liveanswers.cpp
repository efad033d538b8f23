// liveanswers.cpp — the live answers of a module stored into and read from the model: measured and
#include "database/liveanswers.h"

// indexed values, analog channels, detected sources, counters, scale answers and output states.
#include <algorithm>
#include <mutex>

#include "common/byteorder.h"
#include "database/allmoduledata.h"
#include "database/modelbuslink.h"
#include "protocol/commandcodes.h"
#include "telegramtexts/moduleidentity.h"

namespace {

// Takes bits 2 and 3 of byte 1; the shift binds before the mask. 0x04 and 0x44 both give 1, 0x08
// gives 2.
int LengthCode(const Telegram& t)
{
    return t.bytes[1] >> 2 & 0x3;
}

std::uint16_t Word(const Telegram& t, std::size_t at)
{
    return GetU16Be(t.bytes, at);
}

// A view, not a copy: it is valid only as long as the telegram.
std::span<const std::uint8_t, 20> Frame(const Telegram& t)
{
    return std::span<const std::uint8_t, 20>(t.bytes);
}

// Index of the first counter of each block. With eight counters per block, A covers 4 to 11 and B
// 12 to 19.
constexpr int kCounterBlockA = 4;
constexpr int kCounterBlockB = 12;

// The caller keeps the model lock during the copy. With a null module the output stays untouched.
bool CopyCounters(const ModuleData* m, int first, std::span<std::uint32_t, 8> out)
{
    if (!m)
        return false;
    std::copy_n(m->counters.begin() + first, out.size(), out.begin());
    return true;
}

bool CodeInRange(int code, int first, int last)
{
    return code >= first && code <= last;
}

}  // namespace

// Sorts the answer by length code and command: one word for a single value, three words for the
// first three values. Other combinations and unknown modules are ignored.
void StoreMeasuredValues(AllModuleData& model, int segment, int module, const Telegram& telegram)
{
    auto lock = model.Lock();
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return;
    const int length = LengthCode(telegram);
    const std::uint8_t command = telegram.bytes[5];
    if (length == 1 && command == Command::kMeasuredValue) {
        // A value answer may stand for one of the two indexed values the queue still waits for.
        ModelBusLink& bus = ModelBus();
        // Index 0 is served first. If both are pending, the first answer goes to 0 and its request
        // is removed, so the next answer finds only 1. The return keeps such a value out of
        // liveValues.
        for (int index = 0; index < 2; ++index) {
            if (bus.IsRequestPending(segment, module, Command::kMeasuredValue, 4, index)) {
                m->live.indexedValues[static_cast<std::size_t>(index)] = Word(telegram, 6);
                bus.RemoveAnsweredRequests(segment, module, Command::kMeasuredValue, 4, index);
                return;
            }
        }
        m->liveValues[0] = Word(telegram, 6);
    } else if (length == 1 && command >= 0x40 && command <= 0x4B) {
        // The command itself carries the index: 0x40 is value 0, 0x43 value 3, 0x4B value 11.
        m->liveValues[command - 0x40u] = Word(telegram, 6);
    } else if (length == 2) {
        // The words start at bytes 6, 8 and 10.
        for (std::size_t i = 0; i < 3; ++i)
            m->liveValues[i] = Word(telegram, 6 + 2 * i);
    }
}

bool GetLiveValueBlock(AllModuleData& model, int segment, int module, std::span<std::uint8_t, 24> out)
{
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    return m && m->GetLiveValueBlock(out);
}

void StoreAnalogAnswer(AllModuleData& model, int segment, int module, const Telegram& telegram)
{
    auto lock = model.Lock();
    if (ModuleData* m = model.GetModuleUnlocked(segment, module))
        m->StoreAnalogValues(Frame(telegram));
}

void StoreIndexedValue(AllModuleData& model, int segment, int module, int index, const Telegram& telegram)
{
    if (index < 0 || index > 1)
        return;
    auto lock = model.Lock();
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    // Modules that keep no indexed values are filtered here, so an answer for one leaves no trace.
    if (!m || m->IsCoupler() || m->Firmware() < kFirstWithIndexedValues)
        return;
    m->live.indexedValues[static_cast<std::size_t>(index)] = Word(telegram, 6);
}

bool AddDetectedSource(AllModuleData& model, int segment, int module, const Telegram& telegram)
{
    auto lock = model.Lock();
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return false;
    // A fixed-size list in which 0xFF marks a free place, which is why a code of 0xFF is never
    // added.
    auto& sources = m->live.detectedSources;
    const std::uint8_t code = telegram.bytes[7];
    if (std::ranges::find(sources, code) != sources.end())
        return false;
    // Takes the first free place. As removal closes gaps, the codes stay together at the front in
    // the order they were found.
    const auto free = std::ranges::find(sources, std::uint8_t{0xFF});
    if (free == sources.end())
        return false;
    *free = code;
    return true;
}

// True means that the module exists, not that the code was in the list.
bool RemoveDetectedSource(AllModuleData& model, int segment, int module, std::uint8_t code)
{
    auto lock = model.Lock();
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return false;
    auto& sources = m->live.detectedSources;
    const auto at = std::ranges::find(sources, code);
    if (at != sources.end()) {
        // Closes the gap and then frees the last place, which the shift leaves without a valid
        // code. In a full list, 3 5 7 without 5 becomes 3 7 0xFF.
        std::shift_left(at, sources.end(), 1);
        sources.back() = 0xFF;
    }
    return true;
}

void StoreCounterAnswer(AllModuleData& model, int segment, int module, const Telegram& telegram)
{
    auto lock = model.Lock();
    if (ModuleData* m = model.GetModuleUnlocked(segment, module))
        m->StoreCounters(Frame(telegram));
}

bool GetCounterBlockA(AllModuleData& model, int segment, int module, std::span<std::uint32_t, 8> out)
{
    auto lock = model.Lock();
    return CopyCounters(model.GetModuleUnlocked(segment, module), kCounterBlockA, out);
}

bool GetCounterBlockB(AllModuleData& model, int segment, int module, std::span<std::uint32_t, 8> out)
{
    auto lock = model.Lock();
    return CopyCounters(model.GetModuleUnlocked(segment, module), kCounterBlockB, out);
}

void StoreScaleAnswer(AllModuleData& model, int segment, int module, const Telegram& telegram)
{
    // Byte 6 selects the channel, 'c' for 0 and 'g' for 1; any other letter is dropped before the
    // lock is taken.
    const std::uint8_t letter = telegram.bytes[6];
    if (letter != 'c' && letter != 'g')
        return;
    const std::size_t channel = letter == 'c' ? 0 : 1;
    auto lock = model.Lock();
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return;
    // Each group takes six bytes, from byte 8 and byte 14: two single bytes, then two words. For
    // 'g' and group 1 the index is 3, so bytes 14 and 15 go to scale bytes 3 and 7.
    for (std::size_t group = 0; group < 2; ++group) {
        const std::size_t at = 8 + 6 * group;
        const std::size_t index = 2 * channel + group;
        m->live.scaleBytes[index] = telegram.bytes[at];
        // The second half of both arrays lies 4 places on. Note the crossing below: the later
        // word, at + 4, feeds the first half and the earlier one, at + 2, the second. A word of
        // 13107 gives a factor of 5.
        m->live.scaleBytes[index + 4] = telegram.bytes[at + 1];
        // A word of 0 gives an infinite factor, which the status window shows as such.
        m->live.scaleFactors[index] = 65535.0f / static_cast<float>(Word(telegram, at + 4));
        m->live.scaleFactors[index + 4] = 65535.0f / static_cast<float>(Word(telegram, at + 2));
    }
}

void StoreOutputStatus(AllModuleData& model, int segment, int module, const Telegram& telegram)
{
    const int code = telegram.bytes[6];
    const std::uint8_t value = telegram.bytes[7];
    if (code < 0x10 || code > 0xAF)
        return;
    auto lock = model.Lock();
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return;
    // Without a readable configuration word the module is treated as not being in step mode.
    std::uint32_t config = 0;
    if (!m->GetConfigWord(config))
        config = 0;
    // With 50 coarse steps the state values count in quarters.
    const bool shifted = (config & kStepModeBit) != 0;
    // A value of 50 becomes 200 in step mode. The result is cut to one byte, so 63 is the largest
    // value that fits, giving 252.
    const auto outputValue = static_cast<std::uint8_t>(shifted ? value * 4 : value);
    // The code's upper half chooses the target. Codes 0x60 to 0x6F, 0x90 to 0x9F and the odd ones
    // from 0xA1 pass the range check but are stored nowhere.
    LiveStates& live = m->live;
    // Only the four output states use the scaled value; the further states and the state row keep
    // the raw byte. The last branch writes the scale bytes that StoreScaleAnswer also fills: 0xA6
    // halved is 0x53, whose low three bits give index 3. There 50 in step mode and 200 otherwise
    // both become 100.
    if (CodeInRange(code, 0x10, 0x1F))
        live.outputStates[0] = outputValue;
    else if (CodeInRange(code, 0x20, 0x2F))
        live.outputStates[1] = outputValue;
    else if (CodeInRange(code, 0x70, 0x7F))
        live.outputStates[2] = outputValue;
    else if (CodeInRange(code, 0x80, 0x8F))
        live.outputStates[3] = outputValue;
    else if (CodeInRange(code, 0x30, 0x3F))
        live.furtherStates[0] = value;
    else if (CodeInRange(code, 0x40, 0x4F))
        live.furtherStates[1] = value;
    else if (CodeInRange(code, 0x50, 0x5F))
        live.stateRow[static_cast<std::size_t>(code & 0x0F)] = value;
    else if (CodeInRange(code, 0xA0, 0xAE) && code % 2 == 0)
        live.scaleBytes[static_cast<std::size_t>(code / 2 & 7)] = static_cast<std::uint8_t>(shifted ? value * 2 : value / 2);
}

void StoreStatusPair(AllModuleData& model, int segment, int module, const Telegram& telegram)
{
    auto lock = model.Lock();
    if (ModuleData* m = model.GetModuleUnlocked(segment, module))
        m->live.statusPair = {telegram.bytes[6], telegram.bytes[7]};
}

bool GetLiveStates(AllModuleData& model, int segment, int module, LiveStates& out)
{
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return false;
    // Copied as a whole under the lock, so the windows never see a half-stored answer and need no
    // lock afterwards.
    out = m->live;
    return true;
}
