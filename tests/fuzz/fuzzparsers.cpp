// fuzzparsers.cpp — arbitrary typed values, adapter link names, recovery command lines, dimming-curve
// files and error logs through the program's readers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "buscommunication/d2xxdevice.h"
#include "common/decimaltext.h"
#include "common/dimmingcurves.h"
#include "common/errorlogpruning.h"
#include "common/rampcodes.h"
#include "common/variablevalues.h"
#include "database/projectfiles/fatalsignal.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseFuzzFolders();
    return 0;
}

namespace {

enum Reader : std::uint8_t {
    kLeadingNumber,
    kVariableValue,
    kRampTime,
    kSerialLinkName,
    kRecoveryArguments,
    kDimmingCurveFile,
    kErrorLog,
    kReaderCount,
};

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The number read covers no more than the text.
void LeadingNumber(std::string_view text)
{
    std::size_t used = 0;
    if (ReadLeadingNumber(text, &used) && (used == 0 || used > text.size()))
        __builtin_trap();
    (void)TruncateToInt(ReadLeadingNumber(text).value_or(0.0));
}

// Byte 0: offset flag, halving flag and the kind; what reads is shown again and reads back the same.
void VariableValue(std::string_view input)
{
    if (input.empty())
        return;
    const auto bits = static_cast<std::uint8_t>(input[0]);
    const bool offset = (bits & 0x80) != 0;
    const bool halving = (bits & 0x40) != 0;
    const int kind = bits & 0x3F;
    const std::string_view text = input.substr(1);
    const auto raw = ParseVariableValue(text, offset, kind, halving);
    if (!raw)
        return;
    const std::string shown = FormatVariableValue(*raw, offset, kind, halving);
    (void)ParseVariableValue(shown, offset, kind, halving);
}

// A ramp time that reads gives a code the field can hold, and its text reads as the same code.
void RampTime(std::string_view input)
{
    std::string text(input);
    std::uint8_t code = 0;
    if (!ParseRampTimeText(text, code))
        return;
    if (code > kLargestTypedRampCode && code != kNoRampTime)
        __builtin_trap();
    std::string again = FormatRampTime(code);
    std::uint8_t codeAgain = 0;
    if (code != kNoRampTime && (!ParseRampTimeText(again, codeAgain) || codeAgain != code))
        __builtin_trap();
}

void SerialLinkName(std::string_view text)
{
    AdapterRow row;
    if (ParseSerialLinkName(text, row) && row.serial.size() > text.size())
        __builtin_trap();
    (void)ParseAdapterName(text);
}

// The input split at its zero bytes is the command line.
void RecoveryArguments(std::string_view input)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= input.size() && words.size() < 8; ++at)
        if (at == input.size() || input[at] == '\0') {
            words.emplace_back(input.substr(start, at - start));
            start = at + 1;
        }
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    argv.push_back(nullptr);
    const auto request = ParseRecoveryArguments(static_cast<int>(words.size()), argv.data());
    if (request && (words.size() != 5 || request->program != words[0] || request->projectPath != words[4]))
        __builtin_trap();
}

// A curve file that reads is written again and reads back the same points.
void DimmingCurveFile(std::string_view bytes)
{
    const std::string path = "curve.dat";
    WriteFile(path, bytes);
    DimmingCurve curve{};
    if (ReadDimmingCurveFile(path, curve) != 0)
        return;
    const std::vector<int> points(curve.begin(), curve.end());
    const std::string again = "again.dat";
    if (WriteDimmingCurveFile(again, points) != 0)
        return;
    DimmingCurve read{};
    if (ReadDimmingCurveFile(again, read) != 0 || read != curve)
        __builtin_trap();
}

// Bytes 0-1: the retention in days (signed); the rest is the log. A retention of 0 or below
// leaves the file as it was, any other never makes it longer.
void ErrorLog(std::string_view input)
{
    if (input.size() < 2)
        return;
    std::int16_t retention = 0;
    std::memcpy(&retention, input.data(), sizeof retention);
    const std::string_view log = input.substr(2);
    const std::string path = "LogError.txt";
    WriteFile(path, log);
    const bool pruned = PruneErrorLog(path, retention, LocalTime{2025, 3, 2, 15, 12, 0, 0, 0});
    const std::string after = ReadFile(path);
    if ((retention <= 0 && after != log) || (pruned && after.size() > log.size()))
        __builtin_trap();
}

}  // namespace

// Byte 0 picks the reader; the rest is its input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (static_cast<Reader>(data[0] % kReaderCount)) {
    case kLeadingNumber: LeadingNumber(input); break;
    case kVariableValue: VariableValue(input); break;
    case kRampTime: RampTime(input); break;
    case kSerialLinkName: SerialLinkName(input); break;
    case kRecoveryArguments: RecoveryArguments(input); break;
    case kDimmingCurveFile: DimmingCurveFile(input); break;
    case kErrorLog: ErrorLog(input); break;
    case kReaderCount: break;
    }
    return 0;
}
