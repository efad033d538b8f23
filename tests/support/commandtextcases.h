// commandtextcases.h — table rows for the command-family texts: bytes in, exact text out.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "telegramtexts/decodecontext.h"

struct TextCase {
    std::string name;
    std::vector<std::uint8_t> bytes;   // the command code and the data bytes the test gives
    int length;                        // frame length: 6, 8, 12 or 20
    std::string text;
    DecodeContext context = {};
    bool groupTarget = false;
    bool keepPlaceholder = false;
};

// The translator's text of one row; the bytes sit in a heap block of their exact size,
// so AddressSanitizer reports any read behind them.
std::string DecodeCase(const TextCase& c);

// Loads the fixture language texts, in which text N reads "T<N>".
class CommandTextTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// Checks every row (traced by its name).
void ExpectTexts(std::span<const TextCase> cases);

// Contexts of a target (or source) module.
DecodeContext FineSteps();
DecodeContext CoarseSteps();
DecodeContext FourOutputs();
DecodeContext NewFirmware();
DecodeContext FromSource(int sourceId);
