// commandtextcases.cpp — decodes table rows of the command-family text tests.
#include "tests/support/commandtextcases.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "telegramtexts/telegramtext.h"
#include "tests/support/languagefixture.h"

// Each table row is decoded by DecodeTelegramText and its text compared exactly. DecodeCase copies
// the row's bytes to a block without spare capacity, which a vector might have, and ExpectTexts
// runs it over the rows. The context helpers start from a default DecodeContext and set only what
// their name says.
std::string DecodeCase(const TextCase& c)
{
    auto bytes = std::make_unique<std::uint8_t[]>(c.bytes.size());
    std::ranges::copy(c.bytes, bytes.get());
    char out[350];
    DecodeTelegramText(out, sizeof out, std::span(bytes.get(), c.bytes.size()), c.length, c.groupTarget, c.context,
                       c.keepPlaceholder);
    return out;
}

void CommandTextTest::SetUp()
{
    UseFixtureLanguageTexts();
}

void ExpectTexts(std::span<const TextCase> cases)
{
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT lets the remaining rows run after a mismatch.
        EXPECT_EQ(DecodeCase(c), c.text);
    }
}

DecodeContext FineSteps()
{
    DecodeContext context;
    context.sourceFineSteps = true;
    context.targetFineSteps = true;
    return context;
}

DecodeContext CoarseSteps()
{
    // The default context, named so that rows can state the contrast to FineSteps.
    return DecodeContext{};
}

DecodeContext FourOutputs()
{
    DecodeContext context;
    context.targetFourOutputs = true;
    return context;
}

DecodeContext NewFirmware()
{
    DecodeContext context;
    context.targetNewFirmware = true;
    return context;
}

DecodeContext FromSource(int sourceId)
{
    DecodeContext context;
    // Ids must lie in 0..255; the cast would turn 256 into 0.
    context.sourceId = static_cast<std::uint8_t>(sourceId);
    return context;
}
