// telegramtexttests.cpp — the telegram-to-text translator, its context, the feature cache and the monitor's address column.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/ownsender.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/moduletextfacts.h"
#include "telegramtexts/decodecontext.h"
#include "telegramtexts/modulefeaturetable.h"
#include "telegramtexts/monitor/monitoraddresscolumn.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtext.h"
#include "telegramtexts/textbuffer.h"
#include "tests/support/faketextmodel.h"
#include "tests/support/languagefixture.h"

namespace {

// Runs one telegram through the translator with a fresh context and returns the text. The command
// must not be empty and the length must not be 0: such calls write nothing, and the return
// statement relies on a terminated buffer.
std::string Decode(std::vector<std::uint8_t> command, int length, bool keepPlaceholder, bool groupTarget = false)
{
    char out[350];
    DecodeContext context;
    DecodeTelegramText(out, sizeof out, command, length, groupTarget, context, keepPlaceholder);
    return out;
}

// Places the six head bytes at the front of a telegram and leaves the rest at their defaults. The
// address tests use byte 0 as the source id, byte 1 as flags, byte 3 as the segment, byte 4 as the
// target id and byte 5 as the command code.
Telegram FrameOf(std::array<std::uint8_t, 6> head)
{
    Telegram t;
    std::copy(head.begin(), head.end(), t.bytes.begin());
    return t;
}

std::string Column(const Telegram& t, bool wide)
{
    char out[350];
    const std::size_t n = FormatMonitorAddressColumn(out, sizeof out, t, wide);
    // The returned length must equal the text length, because callers append the command text at
    // that position. EXPECT is needed here, as ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_EQ(n, std::strlen(out));
    return out;
}

}  // namespace

// Without a text, a code is shown as "code: first/second" in decimal, each number padded to three
// columns, so 0x25 gives " 37" and 0xFD gives "253". With keepPlaceholder set, the same command
// gives the placeholder instead of its values.
TEST(TelegramText, CodesWithoutTextsShowRawValuesOrThePlaceholder)
{
    EXPECT_EQ(Decode({0x25, 1, 2}, 8, false), " 37:  1/  2");
    EXPECT_EQ(Decode({0x25, 1, 2}, 8, true), "- ? -");
    EXPECT_EQ(Decode({0xFD, 200, 255}, 20, false), "253:200/255");
    EXPECT_EQ(Decode({0x25}, 6, false), " 37:  0/  0");   // no data bytes at hand read as 0
}

// Each call spoils exactly one argument: no buffer, no room, no command bytes, frame length 0. Not
// even a terminator may be written, so a caller's earlier text survives a rejected call.
TEST(TelegramText, RejectedCallsWriteNothing)
{
    char out[8] = "keep";
    const std::uint8_t command[] = {0x25, 1, 2};
    DecodeContext context;
    DecodeTelegramText(nullptr, 8, command, 8, false, context, false);
    DecodeTelegramText(out, 0, command, 8, false, context, false);
    DecodeTelegramText(out, sizeof out, {}, 8, false, context, false);
    DecodeTelegramText(out, sizeof out, command, 0, false, context, false);
    EXPECT_STREQ(out, "keep");
}

// Every code, every frame length, both flags and tight buffers: the text ends inside the
// buffer, and neither the buffer nor the frame is overrun (AddressSanitizer watches the
// exactly sized heap blocks).
TEST(TelegramText, EveryCodeStaysInsideTheCallersBytes)
{
    // The fixture's language texts are loaded first, so that codes which have texts take those
    // paths instead of falling back to raw values.
    UseFixtureLanguageTexts();
    // Size 1 has room for the terminator alone. The other small sizes cut the text at various
    // early points, and 200 is the one size at which a text is required.
    const std::size_t sizes[] = {1, 2, 5, 6, 11, 12, 200};
    for (int code = 0; code < 256; ++code) {
        for (int length : {6, 8, 12, 20}) {
            // The command starts at byte 5 of a frame, so a frame of 6 bytes carries just the
            // code, and one of 20 bytes carries the code and 14 data bytes.
            const std::size_t count = static_cast<std::size_t>(length - 5);
            auto command = std::make_unique<std::uint8_t[]>(count);
            // The data bytes vary with code and position, wrapping at 256, so that different
            // values reach the branches. For code 10 the byte at index 1 is 70 + 31 = 101.
            for (std::size_t i = 0; i < count; ++i)
                command[i] = static_cast<std::uint8_t>(code * 7 + i * 31);
            // Replaces the pattern value at index 0, since the first command byte selects what is
            // decoded.
            command[0] = static_cast<std::uint8_t>(code);
            for (bool group : {false, true}) {
                for (bool keep : {false, true}) {
                    for (std::size_t size : sizes) {
                        auto out = std::make_unique<char[]>(size);
                        // Without this fill, a stray zero in the fresh block could pass for a
                        // terminator. Filled with 'x', an unterminated buffer makes strnlen return
                        // the full size, and the assertion below fails.
                        std::memset(out.get(), 'x', size);
                        DecodeContext context;
                        DecodeTelegramText(out.get(), size, std::span(command.get(), count), length, group, context, keep);
                        const std::size_t used = strnlen(out.get(), size);
                        ASSERT_LT(used, size) << code << " " << length << " " << size;
                        // Smaller buffers may rightly end up empty, as at size 1. With 200 bytes
                        // every code has to produce some text.
                        if (size == 200) {
                            EXPECT_GT(used, 0u) << code;
                        }
                    }
                }
            }
        }
    }
}

// A command record has no frame length of its own. Its three bytes are decoded like the command of
// an 8-byte frame, since 8 - 5 = 3, so the results match those of the raw value test.
TEST(TelegramText, CommandRecordsDecodeAsEightByteFrames)
{
    char out[64];
    DecodeContext context;
    const std::array<std::uint8_t, 3> record = {0x25, 7, 9};
    DecodeCommandRecordText(out, sizeof out, record, false, context, false);
    EXPECT_STREQ(out, " 37:  7/  9");
    DecodeCommandRecordText(out, sizeof out, record, false, context, true);
    EXPECT_STREQ(out, "- ? -");
}

// Six bytes leave five for text and one for the terminator. A cut must never split a UTF-8
// sequence, so a character that does not fit whole is left out entirely.
TEST(TextBufferCut, TextsThatDoNotFitEndAtAWholeCharacter)
{
    char out[6];
    TextBuffer text(out, sizeof out);
    text.Append("ab");
    text.Append("→x");          // "→" is 3 bytes: fits exactly in the 5 usable bytes
    EXPECT_STREQ(out, "ab→");
    // The two letters and the arrow fill all five bytes, so the "x" is lost and the buffer has to
    // report it.
    EXPECT_TRUE(text.Truncated());
    // Assign replaces the earlier text. Four letters leave one usable byte, too few for the three
    // bytes of the arrow, so the text ends after "d".
    text.Assign("abcd→");        // the arrow no longer fits whole
    EXPECT_STREQ(out, "abcd");
    text.Clear();
    // Formatted text is cut in the same way: the full result "  1:  2" has seven characters, and
    // the first five remain. Clear comes first because appending continues behind the text already
    // there.
    text.AppendFormat("{:3d}:{:3d}", 1, 2);
    EXPECT_STREQ(out, "  1: ");
}

// Gives each test a fake model and an empty feature cache. The cache is shared by the whole
// process, so nibbles left by one test would answer for the next; it is therefore reset both
// before and after.
class DecodeContextTest : public ::testing::Test {
protected:
    void SetUp() override { ModuleFeatures().Reset(); }
    void TearDown() override { ModuleFeatures().Reset(); }
    FakeTextModel model;
};

// The arguments are source segment, source id, target segment and target id. The cached bit marks
// coarse steps while the context holds the opposite, so module 20 with kCoarseSteps has
// sourceFineSteps false, and module 21 without it has targetFineSteps true.
TEST_F(DecodeContextTest, FeatureBitsOfSourceAndTarget)
{
    // Installs the fake as the current text model for this scope. Feature look-ups go to it as
    // long as this object lives.
    ScopedTextModel use(model);
    model.features[{5, 20}] = ModuleFeatureTable::kCoarseSteps;
    model.features[{7, 21}] = ModuleFeatureTable::kFourOutputs | ModuleFeatureTable::kNewFirmware;
    const DecodeContext context = GetDecodeContextByAddress(5, 20, 7, 21);
    EXPECT_EQ(context.sourceId, 20);
    EXPECT_TRUE(context.SourceIsModule());
    EXPECT_FALSE(context.sourceFineSteps);
    EXPECT_TRUE(context.targetFineSteps);
    EXPECT_TRUE(context.targetFourOutputs);
    EXPECT_TRUE(context.targetNewFirmware);

    // A context that was never filled must not look as if a module had sent the telegram, hence
    // 0xFF as its source id.
    EXPECT_FALSE(DecodeContext{}.SourceIsModule());
    EXPECT_EQ(DecodeContext{}.sourceId, 0xFF);
    // Not every id belongs to a module: 4 and 255 are refused as source, although 20 above is
    // accepted.
    EXPECT_FALSE(GetDecodeContextByAddress(0, 4, 0, 4).SourceIsModule());
    EXPECT_FALSE(GetDecodeContextByAddress(0, 255, 0, 4).SourceIsModule());
}

// A nibble is refreshed once and then read from the cache; marking the module stale
// refreshes it again; the neighbour in the same byte keeps its bits.
TEST_F(DecodeContextTest, NibblesAreCachedUntilMarkedStale)
{
    ScopedTextModel use(model);
    model.features[{5, 20}] = ModuleFeatureTable::kFourOutputs;
    model.features[{5, 21}] = ModuleFeatureTable::kCoarseSteps;
    ModuleFeatureTable& table = ModuleFeatures();
    EXPECT_EQ(table.Features(5, 20), ModuleFeatureTable::kFourOutputs);
    EXPECT_EQ(table.Features(5, 21), ModuleFeatureTable::kCoarseSteps);
    // Taken after both modules were read once. An unchanged counter later proves that the answer
    // came from the cache.
    const int lookups = model.featureLookups;
    // The model changes without a stale mark, so the table must go on giving the old value.
    model.features[{5, 20}] = ModuleFeatureTable::kNewFirmware;
    EXPECT_EQ(table.Features(5, 20), ModuleFeatureTable::kFourOutputs);
    EXPECT_EQ(model.featureLookups, lookups);
    // Two ids share one byte, and marking either of them invalidates both. That is why id 20 now
    // shows the value set earlier, although the mark named id 21.
    table.MarkStale(5, 21);   // same byte as id 20
    EXPECT_EQ(table.Features(5, 20), ModuleFeatureTable::kNewFirmware);
    EXPECT_EQ(table.Features(5, 21), ModuleFeatureTable::kCoarseSteps);
}

// The project changes while a refresh reads it: the stale mark that follows the change wins,
// though the byte reads 0xFF before and after it.
TEST_F(DecodeContextTest, AStaleMarkDuringARefreshIsNotLost)
{
    // Simulates a change in the middle of a look-up. The answer is taken first and the change runs
    // afterwards, so the caller gets a value that is already outdated when it arrives.
    struct ChangedDuringLookup : FakeTextModel {
        // Mutable because the look-up is const but has to clear the hook. The exchange empties it
        // before the call, so the change happens once and later look-ups run undisturbed.
        mutable std::function<void()> change;
        std::optional<std::uint8_t> ModuleFeatures(int segment, int module) const override
        {
            const std::optional<std::uint8_t> answer = FakeTextModel::ModuleFeatures(segment, module);
            if (change)
                std::exchange(change, nullptr)();
            return answer;
        }
    };
    ModuleFeatureTable& table = ModuleFeatures();
    // Both ways of invalidating are tried: the mark for a single module and the reset of the whole
    // table.
    const std::function<void()> marks[] = {[&] { table.MarkStale(5, 20); }, [&] { table.Reset(); }};
    for (const auto& mark : marks) {
        ChangedDuringLookup racing;
        ScopedTextModel use(racing);
        // The second pass would otherwise find the value cached by the first one, and no look-up
        // would run that the change could interrupt.
        table.Reset();
        racing.features[{5, 20}] = ModuleFeatureTable::kFourOutputs;
        // The order matters: the model is changed first and marked second, so a refresh that
        // starts after the mark reads the new value.
        racing.change = [&] {
            racing.features[{5, 20}] = ModuleFeatureTable::kCoarseSteps;
            mark();
        };
        EXPECT_EQ(table.Features(5, 20), ModuleFeatureTable::kFourOutputs);   // what the refresh read
        // The interrupted refresh may return its old value but must not leave it in the cache.
        // This second query has to read the model again and find the coarse bit.
        EXPECT_EQ(table.Features(5, 20), ModuleFeatureTable::kCoarseSteps);
        EXPECT_EQ(table.Features(5, 20), ModuleFeatureTable::kCoarseSteps);
    }
}

// Unknown modules read as a reset nibble; the last segment and the last ids have their own
// places, and segment bytes beyond the table are refused without a look-up.
TEST_F(DecodeContextTest, EdgesOfTheTable)
{
    ScopedTextModel use(model);
    ModuleFeatureTable& table = ModuleFeatures();
    // The fake has no entry for this module, so there is nothing to cache but the unknown value.
    EXPECT_EQ(table.Features(9, 30), ModuleFeatureTable::kUnknown);
    EXPECT_EQ(table.Features(0, 1), 0xB);   // ids 0..3 carry the marker

    // These entries sit where a wrong index would show: two ids sharing the last byte of the last
    // row, and the first id of the last two rows.
    model.features[{127, 254}] = ModuleFeatureTable::kNewFirmware;
    model.features[{127, 255}] = ModuleFeatureTable::kFourOutputs;
    model.features[{126, 0}] = ModuleFeatureTable::kCoarseSteps;
    // Zero is a valid answer meaning that no feature bit is set. It must not be confused with an
    // unknown module.
    model.features[{127, 0}] = 0;
    EXPECT_EQ(table.Features(127, 254), ModuleFeatureTable::kNewFirmware);
    EXPECT_EQ(table.Features(127, 255), ModuleFeatureTable::kFourOutputs);
    EXPECT_EQ(table.Features(126, 0), ModuleFeatureTable::kCoarseSteps);
    EXPECT_EQ(table.Features(127, 0), 0);
    // Read once more after the neighbouring entries were filled, to show that storing them did not
    // disturb this nibble.
    EXPECT_EQ(table.Features(127, 254), ModuleFeatureTable::kNewFirmware);

    // The queries below lie outside the table, above and below its range. They have to be refused
    // before the model is asked, which the unchanged counter confirms.
    const int lookups = model.featureLookups;
    EXPECT_EQ(table.Features(128, 5), ModuleFeatureTable::kUnknown);
    EXPECT_EQ(table.Features(255, 255), ModuleFeatureTable::kUnknown);
    EXPECT_EQ(table.Features(-1, 5), ModuleFeatureTable::kUnknown);
    EXPECT_EQ(model.featureLookups, lookups);
    table.MarkStale(200, 5);   // refused, no write outside
}

// Builds an identity with only the type and the firmware set, the two values that the feature
// rules are tested on. The type is narrowed to a byte, so it must lie in 0 to 255.
ModuleIdentity Identity(int type, std::int32_t firmware)
{
    ModuleIdentity identity;
    identity.hardwareType = static_cast<std::uint8_t>(type);
    identity.firmwareDate = firmware;
    return identity;
}

// Feature bits at the firmware boundaries: four outputs from 0x160113, fine steps possible from
// 0x160504 (bit 14 of the configuration word chooses), newer firmware from 0x160901.
TEST(ModuleFeatureBits, FollowIdentityAndConfigurationWord)
{
    constexpr std::uint8_t kNew = ModuleFeatureTable::kNewFirmware;
    constexpr std::uint8_t kFour = ModuleFeatureTable::kFourOutputs;
    constexpr std::uint8_t kCoarse = ModuleFeatureTable::kCoarseSteps;
    // An empty config means the configuration word was not read. Empty bits mean the features
    // cannot be told yet, which differs from 0, where they are known and none is set.
    struct Case { int type; std::int32_t firmware; std::optional<std::uint32_t> config; std::optional<std::uint8_t> bits; };
    // Neighbouring firmware values test each boundary from both sides. Type 9 at 0x160504 has
    // coarse steps only if the word has 0x4000 set, and no answer without a word. At 0x160503 the
    // steps are coarse whatever the word says, so a missing word does not matter there.
    const Case cases[] = {
        {9, 0x160112, 0, kCoarse},
        {9, 0x160113, 0, kFour | kCoarse},
        {9, 0x160503, 0, kFour | kCoarse},
        {9, 0x160504, 0, kFour},
        {9, 0x160504, 0x4000, kFour | kCoarse},
        {9, 0x160504, std::nullopt, std::nullopt},   // step mode not reported yet
        {9, 0x160900, 0, kFour},
        {9, 0x160901, 0, kNew | kFour},
        {12, 0x170101, 0, 0},
        {212, 0x220101, 0x4000, kCoarse},
        {9, 0x160503, std::nullopt, kFour | kCoarse},
    };
    for (const Case& c : cases) {
        const ModuleIdentity identity = Identity(c.type, c.firmware);
        EXPECT_EQ(ComputeModuleFeatures({&identity, c.config}), c.bits) << c.type << " " << std::hex << c.firmware;
    }
    // With neither identity nor word the result is usable at once, as coarse steps, but carries
    // the stale mark so that it is not kept as final.
    EXPECT_EQ(ComputeModuleFeatures({}), kCoarse | ModuleFeatureTable::kStale);   // asked again once read
}

TEST(DecodeContextByModule, EitherModuleMayBeAbsent)
{
    // This firmware lies above all three boundaries, so the facts below differ only in their
    // configuration word.
    const ModuleIdentity newer = Identity(9, 0x170101);
    const ModuleTextFacts fine{&newer, 0};
    const ModuleTextFacts coarse{&newer, 0x4000};
    const ModuleTextFacts unread{&newer, std::nullopt};

    // Facts carry no bus address, so the source id stays 0xFF even though a source module is
    // given.
    DecodeContext context = GetDecodeContextByFacts(&fine, &coarse);
    EXPECT_EQ(context.sourceId, 0xFF);
    EXPECT_TRUE(context.sourceFineSteps);
    EXPECT_FALSE(context.targetFineSteps);
    EXPECT_TRUE(context.targetFourOutputs);
    EXPECT_TRUE(context.targetNewFirmware);

    context = GetDecodeContextByFacts(nullptr, &unread);   // no word read: not fine
    EXPECT_FALSE(context.sourceFineSteps);
    EXPECT_FALSE(context.targetFineSteps);
    EXPECT_TRUE(context.targetNewFirmware);

    // Identity and word count separately. The word 0 has bit 14 clear and gives fine steps, while
    // four outputs and newer firmware need an identity and stay false.
    const ModuleTextFacts noIdentity{nullptr, 0};
    context = GetDecodeContextByFacts(&coarse, &noIdentity);
    EXPECT_FALSE(context.sourceFineSteps);
    EXPECT_TRUE(context.targetFineSteps);
    EXPECT_FALSE(context.targetFourOutputs);
    EXPECT_FALSE(context.targetNewFirmware);

    context = GetDecodeContextByFacts(nullptr, nullptr);
    EXPECT_FALSE(context.SourceIsModule());
    EXPECT_FALSE(context.sourceFineSteps || context.targetFineSteps || context.targetFourOutputs || context.targetNewFirmware);
}

// The texts read names, devices and identities of the live project.
TEST(LiveProjectTexts, NamesDevicesAndFeaturesComeFromTheProject)
{
    UseFixtureLanguageTexts();
    AllModuleData& model = LiveModel();
    // The live project and the feature cache are shared by the whole process. Both are emptied,
    // since a cached nibble could otherwise outlast the module it was read from.
    model.Clear();
    ModuleFeatures().Reset();
    ASSERT_TRUE(model.CreateSegment(5, 255));
    ASSERT_TRUE(model.CreateModule(5, 20));
    {
        // GetModuleUnlocked expects the caller to hold the lock. The module pointer is used only
        // inside this block, while the lock is held.
        auto lock = model.Lock();
        ModuleData* module = model.GetModuleUnlocked(5, 20);
        module->SetName("Küche");
        ASSERT_TRUE(module->SetIPortDevice(0, 88));
        ModuleItem& answer = module->items[Item::kIdentity];
        // Bytes 7 to 9 hold the firmware, here 0x16, 0x02, 0x01 for 0x160201, and byte 11 holds
        // the type, here 9. The status has to say received as well before the answer counts.
        answer.data = {0x00, 0x16, 0x01, 0x01, 0x12, 0x34, 0x56, 0x16, 0x02, 0x01, 0x00, 9, 0, 0};
        answer.status = ItemStatus::kReceived;
    }
    const TextModel& texts = CurrentTextModel();
    // Set to 7 and back to 1 to show that the own bus id is read from the settings at each call
    // and not stored in the text model.
    Settings().vekPlusId = 7;
    EXPECT_EQ(texts.OwnBusId(), 7);
    Settings().vekPlusId = 1;
    EXPECT_EQ(texts.ModuleName(5, 20), "Küche");
    EXPECT_EQ(texts.ModuleName(5, 21), "");
    EXPECT_TRUE(texts.HasIPortDevice(5, 20, 88));
    EXPECT_FALSE(texts.HasIPortDevice(5, 20, 89));
    EXPECT_EQ(GetSensorSourceName(5, 20, 88), "WGC T338");
    // Firmware 0x160201 of type 9: four outputs, coarse steps only.
    const DecodeContext context = GetDecodeContextByAddress(5, 20, 5, 20);
    EXPECT_FALSE(context.sourceFineSteps);
    EXPECT_TRUE(context.targetFourOutputs);
    EXPECT_FALSE(context.targetNewFirmware);
    {
        auto lock = model.Lock();
        ModuleData* module = model.GetModuleUnlocked(5, 20);
        // The same module reached directly instead of by address. Both ways have to agree on its
        // features, and an absent source is allowed.
        const DecodeContext byModule = GetDecodeContextByModule(nullptr, module);
        EXPECT_TRUE(byModule.targetFourOutputs);
        EXPECT_FALSE(byModule.targetFineSteps);
    }
    model.Clear();
    ModuleFeatures().Reset();
}

// Firmware that can choose its step mode reports it in the configuration word: both context
// operations read it, and changing it refreshes the cached bits. The bits of a module are cached
// only once its identity is read.
TEST(LiveProjectTexts, StepModeFollowsTheConfigurationWord)
{
    AllModuleData& model = LiveModel();
    model.Clear();
    ModuleFeatures().Reset();
    ASSERT_TRUE(model.CreateSegment(5, 255));
    ASSERT_TRUE(model.CreateModule(5, 20));
    // Kept so that the end of the test can restore it, because the live model is shared with other
    // tests.
    const int ownSegment = model.OwnSegment();
    model.SetOwnSegment(5);   // row 0 of the cache holds the module too
    // Holds the lock just for the callback, so that the look-ups by address between the steps run
    // without it.
    const auto withModule = [&](auto use) {
        auto lock = model.Lock();
        use(*model.GetModuleUnlocked(5, 20));
    };
    // Telegrams of a module found but not read yet: old firmware until its identity arrives.
    EXPECT_FALSE(GetDecodeContextByAddress(0, 20, 5, 20).targetFourOutputs);
    // The identity is written straight into the item, with no stale mark. The next context shows
    // it only because the earlier answer, given before an identity was there, was not cached.
    withModule([](ModuleData& module) {
        ModuleItem& answer = module.items[Item::kIdentity];
        answer.data = {0x00, 0x16, 0x01, 0x01, 0x12, 0x34, 0x56, 0x17, 0x01, 0x01, 0x00, 9, 0, 0};   // 0x170101
        answer.status = ItemStatus::kReceived;
        // Item 1 carries the configuration word. With its bytes at zero, bit 14 is clear and the
        // module has fine steps.
        module.items[1].data = {0, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        module.items[1].status = ItemStatus::kReceived;
    });
    // Segment 0 stands for the own segment, which is 5 here, so source and target are the same
    // module reached through two different cache rows.
    DecodeContext context = GetDecodeContextByAddress(0, 20, 5, 20);
    EXPECT_TRUE(context.sourceFineSteps);
    EXPECT_TRUE(context.targetFineSteps);
    EXPECT_TRUE(context.targetFourOutputs);
    EXPECT_TRUE(context.targetNewFirmware);
    withModule([](ModuleData& module) {
        const DecodeContext byModule = GetDecodeContextByModule(&module, &module);
        EXPECT_TRUE(byModule.sourceFineSteps);
        EXPECT_TRUE(byModule.targetFineSteps);
        std::uint32_t word = 0;
        // Reads the word before changing it, so that only bit 14 is added and the other bits stay
        // as they are.
        ASSERT_TRUE(module.GetConfigWord(word));
        ASSERT_TRUE(module.SetConfigWord(word | 0x4000));   // 50 coarse steps
    });
    // The new word has to invalidate the nibble in row 0 as well as the one in row 5. If just one
    // were marked, source and target would disagree here.
    context = GetDecodeContextByAddress(0, 20, 5, 20);
    EXPECT_FALSE(context.sourceFineSteps);
    EXPECT_FALSE(context.targetFineSteps);
    withModule([](ModuleData& module) {
        const DecodeContext byModule = GetDecodeContextByModule(&module, &module);
        EXPECT_FALSE(byModule.sourceFineSteps);
        EXPECT_FALSE(byModule.targetFineSteps);
    });
    model.SetOwnSegment(ownSegment);
    model.Clear();
    ModuleFeatures().Reset();
}

// Supplies the names the address column prints, all under segment 5, and makes id 1 the program's
// own, shown as "VEK+".
class AddressColumn : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        model.ownId = 1;
        model.moduleNames[{5, 20}] = "Küche";
        model.moduleNames[{5, 30}] = "Flur";
        model.groupNames[{5, 9}] = "Licht";
    }
    FakeTextModel model;
    // Declared after the model, so it is built after it and destroyed before it. The installed
    // model therefore exists for as long as it is in use.
    ScopedTextModel use{model};
};

TEST_F(AddressColumn, NarrowForms)
{
    struct Case { std::array<std::uint8_t, 6> head; const char* text; };
    // In the second byte, 0x02 makes the target a group, 0x40 moves the segment to the target
    // side, and 0x80 shows it as a segment group; 0x40 and 0x80 together give T637 alone. Segment
    // 0 is left blank. Group 4 replaces the whole target part with a text, T1052 for segment 4 and
    // T1053 for segment 5, while module 4 is shown normally. The own id counts for modules only,
    // so group 1 stays "G 1".
    const Case cases[] = {
        {{20, 0x04, 0, 0, 30, 0x25}, "      M 20  →       M 30  "},
        {{20, 0x04, 0, 7, 30, 0x25}, "S 7   M 20  →       M 30  "},
        {{1, 0x04, 0, 0, 30, 0x25}, "      VEK+  →       M 30  "},
        {{20, 0x04, 0, 0, 1, 0x25}, "      M 20  →       VEK+  "},
        {{20, 0x06, 0, 0, 1, 0x25}, "      M 20  →       G 1   "},
        {{20, 0x44, 0, 9, 30, 0x25}, "      M 20  → S 9   M 30  "},
        {{1, 0x46, 0, 9, 30, 0x25}, "      VEK+  → S 9   G 30  "},
        {{20, 0x84, 0, 2, 30, 0x25}, "      M 20  → Seg Grp 2   M 30  "},
        {{20, 0x06, 0, 4, 4, 0x25}, "S 4   M 20  T1052"},
        {{20, 0x06, 0, 5, 4, 0x25}, "S 5   M 20  T1053"},
        {{20, 0x04, 0, 5, 4, 0x25}, "S 5   M 20  →       M 4   "},
        {{20, 0xC4, 0, 5, 30, 0x25}, "T637"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Column(FrameOf(c.head), false), c.text);
}

// Names take 22 display columns (a missing one 21 blanks), "VEK+" 27; UTF-8 names line up.
TEST_F(AddressColumn, WideFormsPadNamesByDisplayColumns)
{
    // The name has six bytes but five display columns. Padding by bytes would add 16 blanks
    // instead of 17 and shift everything behind it.
    const std::string kuche = "Küche                 ";   // 5 characters, 17 blanks
    const std::string none(21, ' ');
    struct Case { std::array<std::uint8_t, 6> head; std::string text; };
    // Segment 5 is used throughout because the names are stored under it. Group 3 has no name in
    // the model and shows the text T317, while the unnamed group 8 gets blanks.
    const Case cases[] = {
        {{20, 0x04, 0, 5, 30, 0x25}, "S 5   M 20  " + kuche + "→       M 30  Flur                  "},
        {{30, 0x04, 0, 5, 20, 0x25}, "S 5   M 30  Flur                  →       M 20  " + kuche},
        {{21, 0x04, 0, 5, 1, 0x25}, "S 5   M 21  " + none + "→       VEK+" + std::string(23, ' ')},
        {{1, 0x46, 0, 5, 9, 0x25}, "      VEK+" + std::string(23, ' ') + "→ S 5   G 9   Licht                 "},
        {{1, 0x46, 0, 5, 3, 0x25}, "      VEK+" + std::string(23, ' ') + "→ S 5   G 3   T317                  "},
        {{20, 0x46, 0, 5, 8, 0x25}, "      M 20  " + kuche + "→ S 5   G 8   " + none},
        {{20, 0x06, 0, 5, 4, 0x25}, "S 5   M 20  " + kuche + "T1053" + none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Column(FrameOf(c.head), true), c.text);
}

TEST_F(AddressColumn, ColumnAndCommandShareOneLine)
{
    char line[350];
    const Telegram t = FrameOf({20, 0x04, 0, 0, 30, 0x25});
    // The returned length is the position of the terminator. The command text starts exactly there
    // and overwrites it, which joins both parts into one line.
    const std::size_t n = FormatMonitorAddressColumn(line, sizeof line, t, false);
    const DecodeContext context = GetDecodeContextByAddress(t.bytes[3], t.bytes[0], 0, t.bytes[4]);
    // The remaining size must shrink by the same amount as the pointer moves. The command starts
    // at byte 5, and its data bytes are still at their default of 0, hence "0/  0".
    DecodeTelegramText(line + n, sizeof line - n, std::span(t.bytes).subspan(5), 8, false, context, false);
    EXPECT_STREQ(line, "      M 20  →       M 30   37:  0/  0");

    char tight[8];
    // Returns the length actually written, not the length the whole column would need. Six blanks
    // and the "M" fill the seven usable bytes, so adding the result to the buffer pointer stays
    // inside the buffer.
    EXPECT_EQ(FormatMonitorAddressColumn(tight, sizeof tight, t, true), 7u);
    EXPECT_STREQ(tight, "      M");
}
