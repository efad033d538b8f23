// iportflashrecordtests.cpp — flash device records against image bytes, key masks, usage lines and read and write states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "database/iport/iportflashdevicedata.h"
#include "database/iport/iportdevicefactory.h"
#include "tests/support/languagefixture.h"

namespace {

using ImageBytes = std::vector<std::pair<std::uint32_t, std::uint8_t>>;   // image address, byte

// Takes the device out of the factory's pointer and holds it as its flash type. The result is used
// without a null check, so only pass types the factory builds as IPortFlashDeviceData. The bytes
// in `before` replace whatever the new device put at those addresses.
std::unique_ptr<IPortFlashDeviceData> NewFlash(std::uint8_t type, const ImageBytes& before = {})
{
    std::unique_ptr<IPortDeviceData> device = CreateIPortDevice(type);
    std::unique_ptr<IPortFlashDeviceData> flash(dynamic_cast<IPortFlashDeviceData*>(device.release()));
    // The record getters refuse an image whose blocks hold no usable data. Marking the blocks as
    // loaded from a file lets a test read records without a transfer; SettingsAgainstTheImage
    // clears the first block's flags to get the refusal back.
    for (ImageBlock& block : flash->blocks)
        block.flags |= BlockFlag::kFromFile;
    // These bytes go straight into the image and not through a setter, so what a later write keeps
    // or clears can be told from what it stored.
    for (const auto& [address, value] : before) {
        int index = -1;
        // The call also fills in an index through its second argument. Only the returned pointer
        // matters here, and null means the address is not part of this device's image.
        std::uint8_t* at = flash->LocateAddress(address, index);
        // The ASSERT macros can only be used in functions returning void, so a bad address is
        // reported here and the store is then skipped by hand.
        EXPECT_NE(at, nullptr) << "address " << address;
        if (at)
            *at = value;
    }
    return flash;
}

// Checks only the addresses named; other bytes of the image may hold anything. A missing address
// ends this helper, not the test that called it.
void ExpectImage(IPortFlashDeviceData& device, const ImageBytes& expected)
{
    for (const auto& [address, value] : expected) {
        int index = -1;
        const std::uint8_t* at = device.LocateAddress(address, index);
        ASSERT_NE(at, nullptr) << "address " << address;
        EXPECT_EQ(*at, value) << "image byte " << address;
    }
}

// Compares the raw bytes of two records, padding included. It fits records without padding; a new
// field that brings padding with it could make records with equal fields compare as different.
template <typename Record>
bool SameFlashRecord(const Record& a, const Record& b)
{
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// A record is written into an image holding `before`, lands on the named image bytes and reads
// back as `back` fills it.
template <typename Record>
struct RecordCase {
    // Shown through SCOPED_TRACE when a check fails, so it should tell the cases of one table
    // apart.
    const char* name;
    std::uint8_t type;
    // Preset image bytes. Bits set here and found again in `image` are the ones the setter has to
    // preserve.
    ImageBytes before;
    // Runs on a newly constructed record, so fields it leaves alone are written with their
    // constructor values.
    std::function<void(Record&)> written;
    ImageBytes image;
    // Also runs on a newly constructed record. It differs from `written` where the device drops,
    // masks or converts a value; an empty function means that nothing written comes back.
    std::function<void(Record&)> back;
};

// Drives one write and one read per case through the two member function pointers, so settings and
// extended settings share the same steps. A new device per case keeps image bytes from one case
// out of the next.
template <typename Record>
void RunRecordCases(std::span<const RecordCase<Record>> cases, bool (IPortFlashDeviceData::*set)(const Record&),
                    bool (IPortFlashDeviceData::*get)(bool, Record&))
{
    for (const RecordCase<Record>& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = NewFlash(c.type, c.before);
        Record written;
        c.written(written);
        // A refused write ends the run, so the cases after it are not tried.
        ASSERT_TRUE(((*device).*set)(written));
        // The device must be marked for writing even if the setter changed no image byte, as in
        // the type 57 case of the extended settings.
        EXPECT_TRUE(device->state & DeviceState::kToWrite);
        ExpectImage(*device, c.image);
        Record back;
        ASSERT_TRUE(((*device).*get)(false, back));
        // The comparison covers the whole record, so a field that `back` leaves out must read as
        // its constructor value.
        Record expected;
        c.back(expected);
        EXPECT_TRUE(SameFlashRecord(back, expected));
    }
}

using FillSettings = std::function<void(IPortSettingsRecord&)>;

// Packs settings records of several device types into their image bytes and unpacks them again.
// Type 68 and type 29 are then checked apart from the table for an image nobody wrote and for one
// that cannot be read.
TEST(FlashRecords, SettingsAgainstTheImage)
{
    using Case = RecordCase<IPortSettingsRecord>;
    // In the type 66 case mode 1 and flag0 give byte 0 as 1 << 1 | 1 = 0x03. Byte 31 holds the LED
    // modes in two bits each: 2, 1 and 3 are stored as 2, 1 and 2, which makes 0x26, and a stored
    // 2 reads as 3. LED details start at byte 32 with three bytes per entry, so entry 2 is at 38;
    // its last two values share a byte, 1 and 2 giving 0x12. Type 134 has mode 3 as 0x0C and
    // value40 2 as 0x80, together 0x8C.
    const Case cases[] = {
        {"LED mode 2 of type 66 is stored as 2 and reads as 3", 66, {},
         [](auto& r) { r.mode = 1; r.flag0 = 1; r.ledMode1 = 2; r.ledMode2 = 1; r.ledMode3 = 3; r.ledDetails[2] = {10, 20, 1, 2}; },
         {{0, 0x03}, {31, 0x26}, {38, 10}, {39, 20}, {40, 0x12}},
         [](auto& r) { r.mode = 1; r.flag0 = 1; r.ledMode1 = 3; r.ledMode2 = 1; r.ledMode3 = 3; r.ledDetails[2] = {10, 20, 1, 2}; }},
        {"type 100 keeps the bits of byte 0 the record does not cover", 100, {{0, 0xA5}},
         [](auto& r) { r.mode = 3; r.flag0 = 1; }, {{0, 0xA5}}, [](auto&) {}},
        {"type 5 keeps flag800 inverted in byte 1", 5, {{1, 0x80}},
         [](auto& r) { r.mode = 2; r.flag1000 = 1; }, {{0, 0x12}, {1, 0x81}},
         [](auto& r) { r.mode = 2; r.flag1000 = 1; }},
        {"type 29 with LED mode 1 sets bit 3", 29, {},
         [](auto& r) { r.ledMode1 = 1; r.flag800 = 1; }, {{0, 0x18}},
         [](auto& r) { r.ledMode1 = 1; r.flag800 = 1; }},
        {"type 29 with LED mode 2 leaves bit 3 clear", 29, {},
         [](auto& r) { r.mode = 3; r.ledMode1 = 2; }, {{0, 0x06}},
         [](auto& r) { r.mode = 3; r.ledMode1 = 2; }},
        {"type 33 with LED mode 0 sets bit 5", 33, {},
         [](auto& r) { r.ledMode1 = 0; r.flag10 = 1; }, {{0, 0x30}},
         [](auto& r) { r.ledMode1 = 0; r.flag10 = 1; }},
        {"type 134 keeps its mode in bits 2-3", 134, {},
         [](auto& r) { r.mode = 3; r.value40 = 2; }, {{0, 0x8C}},
         [](auto& r) { r.mode = 3; r.value40 = 2; }},
        {"type 124 keeps value80 and flag200 in byte 1 and masks the options", 124, {{1, 0xF0}},
         [](auto& r) { r.value80 = 1; r.flag200 = 1; r.options = 0xFF; }, {{0, 0x1F}, {1, 0x01}},
         [](auto& r) { r.value80 = 1; r.flag200 = 1; r.options = 0x1F; }},
        {"type 68 marks its image as written", 68, {},
         [](auto& r) { r.mode = 1; r.flag7 = 1; r.ledMode2 = 3; r.ledDetails[1] = {7, 8, 3, 1}; },
         {{0, 0xC2}, {31, 0x09}, {35, 7}, {36, 8}, {37, 0x31}},
         [](auto& r) { r.mode = 1; r.flag7 = 1; r.ledMode1 = 1; r.ledMode2 = 3; r.ledDetails[1] = {7, 8, 3, 1}; }},
    };
    RunRecordCases<IPortSettingsRecord>(cases, &IPortFlashDeviceData::SetSettings, &IPortFlashDeviceData::GetSettings);

    // A type 68 image that was never written reports the device's own defaults.
    IPortSettingsRecord fresh;
    // Nothing was written before this read, so the values that come back can only stem from the
    // device itself.
    ASSERT_TRUE(NewFlash(68)->GetSettings(false, fresh));
    IPortSettingsRecord expected;
    expected.mode = 2;
    expected.flag0 = 1;
    expected.flag100 = 1;
    expected.ledMode1 = 1;
    EXPECT_TRUE(SameFlashRecord(fresh, expected));

    // An image without usable data gives no record.
    auto unread = NewFlash(29);
    // One block without flags is enough for the refusal; the others are still marked as loaded
    // from a file.
    unread->blocks[0].flags = 0;
    EXPECT_FALSE(unread->GetSettings(false, fresh));
}

// Writes channel records by index and checks image bytes and read-back. Indexes run through the
// outputs first and go on with the inputs, so the same record is packed differently depending on
// its index.
TEST(FlashRecords, ChannelsAgainstTheImage)
{
    struct Case {
        const char* name;
        std::uint8_t type;
        int index;
        IPortChannelRecord written;
        ImageBytes image;
        // Not always equal to `written`: the device drops values of channels that are off or
        // unused and fills in others, such as the 1 that an input in use reports in its fifth
        // value.
        IPortChannelRecord back;
    };
    // On type 68 output i starts at 1 + 5 * i, so output 1 covers bytes 6 to 10. Inputs take four
    // bytes each, and index 6, the second input, starts at 41. The last byte of a channel packs
    // four two-bit values: for output 1 the last three record values 1, 2 and 3 go to bits 4-5,
    // 6-7 and 2-3, and with 1 in bits 0-1 this gives 0x9D. Type 54 output 11 starts at 20 + 5 * 11
    // = 75.
    const Case cases[] = {
        {"output in use", 68, 1, {1, 2, 16, 0xFF, 0xFF, 1, 2, 3}, {{6, 1}, {7, 2}, {8, 16}, {10, 0x9D}}, {1, 2, 16, 0xFF, 0xFF, 1, 2, 3}},
        {"output switched off", 68, 2, {4, 5, 15, 0xFF, 0xFF, 1, 1, 1}, {{11, 4}, {12, 5}, {13, 0}, {15, 2}},
         {0xFF, 0xFF, 15, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"output unused", 68, 3, {4, 5, 0xFF, 0xFF, 0xFF, 1, 1, 1}, {{16, 0}, {18, 0}, {20, 0}}, {}},
        {"unused input keeps its bit 1", 68, 6, {4, 5, 0xFF, 0xFF, 0xFF, 0, 0, 0}, {{41, 4}, {43, 0xFF}, {44, 0x02}},
         {4, 5, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"input in use", 68, 7, {6, 7, 3, 0xFF, 0xFF, 2, 0, 1}, {{45, 6}, {47, 3}, {48, 0x25}}, {6, 7, 3, 0xFF, 1, 2, 0, 1}},
        {"type 31 has inputs only", 31, 1, {8, 9, 4, 0xFF, 0xFF, 0, 0, 0}, {{5, 8}, {8, 0x01}}, {8, 9, 4, 0xFF, 1, 0, 0, 0}},
        {"type 54 outputs start at 20", 54, 11, {1, 1, 1, 0xFF, 0xFF, 0, 0, 0}, {{75, 1}, {79, 0x01}}, {1, 1, 1, 0xFF, 0xFF, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bit 1 of the second input's flag byte is kept by every write.
        auto device = NewFlash(c.type, c.type == 68 ? ImageBytes{{44, 0x02}} : ImageBytes{});
        // Each case writes to its own device, so a channel cannot pick up bytes from the case
        // before it.
        ASSERT_TRUE(device->SetChannel(c.index, c.written));
        ExpectImage(*device, c.image);
        IPortChannelRecord back;
        ASSERT_TRUE(device->GetChannel(false, c.index, back));
        EXPECT_TRUE(SameFlashRecord(back, c.back));
    }
    auto device = NewFlash(68);
    // The highest valid index is count - 1. Both the write and the read must refuse count itself,
    // and the write must refuse a negative index too.
    const int count = device->outputCount + device->inputCount;
    IPortChannelRecord record;
    EXPECT_FALSE(device->SetChannel(count, record));
    EXPECT_FALSE(device->GetChannel(false, count, record));
    EXPECT_FALSE(device->SetChannel(-1, record));
    EXPECT_FALSE(NewFlash(100)->SetChannel(0, record)) << "a device without channels";
}

// Extended settings are a plain byte array whose layout depends on the device type, so the cases
// fill it through small helpers that place values at byte offsets.
TEST(FlashRecords, ExtendedSettingsAgainstTheImage)
{
    using Case = RecordCase<IPortExtSettingsRecord>;
    // 32-bit values at 0 and 4.
    const auto pair = [](std::uint32_t at0, std::uint32_t at4) {
        // Captured by copy, because the returned function runs long after the arguments of `pair`
        // are gone.
        return [=](IPortExtSettingsRecord& r) {
            r.Put<std::uint32_t>(0, at0);
            r.Put<std::uint32_t>(4, at4);
        };
    };
    const auto bytes = [](std::vector<std::uint8_t> values) {
        // The copy of the vector lives inside the returned function. The bytes go to the start of
        // the record, and those behind them keep their constructor values.
        return [=](IPortExtSettingsRecord& r) { std::ranges::copy(values, r.bytes.begin()); };
    };
    // Gives each of the 30 bytes a different value, its index plus 1, so an image byte shows which
    // record byte landed there.
    const auto tables = [](IPortExtSettingsRecord& r) {
        for (std::size_t i = 0; i < 30; ++i)
            r[i] = static_cast<std::uint8_t>(i + 1);
    };
    // In the first case byte 0 starts as 0x9F: bits 0-4 stay as 0x1F, bit 7 is cleared and the
    // value 2 goes to bits 5-6 as 0x40, giving 0x5F. Type 128 puts 3 into bits 4-5, so 0xC3
    // becomes 0xF3. For type 72 the value 6 at image byte 10 is record byte 5, while record byte 6
    // goes back to image byte 1, so the first two tables interleave.
    const Case cases[] = {
        {"two-bit values replace bits 5-6, keep 0-4, clear 7", 100, {{0, 0x9F}, {1, 0x1F}}, pair(2, 1), {{0, 0x5F}, {1, 0x3F}}, pair(2, 1)},
        {"type 6 swaps its two values", 6, {}, pair(0x34, 0x12), {{0, 0x12}, {1, 0x34}}, pair(0x34, 0x12)},
        {"type 104 keeps big-endian values", 104, {}, pair(0, 0x01020304), {{4, 1}, {5, 2}, {6, 3}, {7, 4}}, pair(0, 0x01020304)},
        {"type 72 spreads five tables", 72, {}, tables, {{0, 1}, {10, 6}, {1, 7}, {11, 12}, {12, 13}, {20, 19}, {35, 30}}, tables},
        {"type 31 single bits", 31, {{0, 0x81}}, bytes({0x77, 1, 1, 1, 1}), {{9, 0x77}, {0, 0xD1}, {4, 0x02}, {8, 0x02}},
         bytes({0x77, 1, 1, 1, 1})},
        {"type 128 replaces bits 4-5", 128, {{0, 0xC3}}, bytes({3}), {{0, 0xF3}}, bytes({3})},
        {"type 92 stores both bytes", 92, {}, bytes({0x12, 0x34}), {{0, 0x12}, {1, 0x34}}, bytes({0x12, 0x34})},
        {"type 57 reads byte 4 and writes nothing", 57, {{4, 0x66}}, bytes({1}), {{4, 0x66}}, bytes({0x66})},
    };
    RunRecordCases<IPortExtSettingsRecord>(cases, &IPortFlashDeviceData::SetExtSettings, &IPortFlashDeviceData::GetExtSettings);

    // A value of 0 reads as 0x0409 and is put into the image as well.
    auto language = NewFlash(92);
    IPortExtSettingsRecord record;
    // This read has a side effect on the image, so it has to come before the image check below.
    ASSERT_TRUE(language->GetExtSettings(false, record));
    EXPECT_EQ(record[0], 0x04);
    EXPECT_EQ(record[1], 0x09);
    ExpectImage(*language, {{0, 0x04}, {1, 0x09}});

    // New devices of types 68 and 69 start their image with their own defaults.
    for (const auto& [type, first, value] : {std::tuple{68, 0x55, 197}, std::tuple{69, 0x45, 214}}) {
        SCOPED_TRACE(type);
        auto device = NewFlash(static_cast<std::uint8_t>(type));
        ASSERT_TRUE(device->GetExtSettings(false, record));
        EXPECT_EQ(record[0], value);
        // Record byte 0 of these two types mirrors image byte 49, not image byte 0, which is why
        // the same value is expected in both places.
        ExpectImage(*device, {{0, static_cast<std::uint8_t>(first)}, {49, static_cast<std::uint8_t>(value)}});
    }
}

// Checks the mask of keys a device claims. It is worked out from what the settings and extended
// settings setters stored, so each case goes through those setters first.
TEST(FlashRecords, KeyMasks)
{
    struct Case {
        const char* name;
        std::uint8_t type;
        FillSettings settings;   // null: the settings stay as made
        int extByte2;            // -1: the extended settings stay as made
        std::uint32_t mask;
    };
    // Type 31 claims two keys from bit 8 with LED mode 1 and four with LED mode 2. LED modes 0 and
    // 3 claim three keys on types 68 and 69 alike, but type 69 has them eight bits higher: 0x7
    // against 0x700. Without flag 7 these types claim none.
    const Case cases[] = {
        {"type 31 with LED mode 1", 31, [](auto& r) { r.flag7 = 1; r.ledMode1 = 1; }, -1, 0x300},
        {"type 31 with LED mode 2", 31, [](auto& r) { r.flag7 = 1; r.ledMode1 = 2; }, -1, 0xF00},
        {"type 31 without flag 7", 31, [](auto& r) { r.ledMode1 = 1; }, -1, 0},
        {"type 68", 68, [](auto& r) { r.flag7 = 1; r.ledMode2 = 0; r.ledMode3 = 3; }, -1, 0x7},
        {"type 68 both LEDs 1", 68, [](auto& r) { r.flag7 = 1; r.ledMode2 = 1; r.ledMode3 = 1; }, -1, 0x3F},
        {"type 69", 69, [](auto& r) { r.flag7 = 1; r.ledMode2 = 0; r.ledMode3 = 3; }, -1, 0x700},
        {"type 68 without flag 7", 68, [](auto& r) { r.ledMode2 = 1; }, -1, 0},
        {"type 64 serving all keys", 64, nullptr, 15, 0xF000},
        {"type 76 serving all keys", 76, nullptr, 15, 0xF0FF},
        {"type 76 on key table B", 76, nullptr, 3, 0},
        {"any other type", 66, [](auto& r) { r.flag0 = 1; }, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = NewFlash(c.type);
        if (c.settings) {
            // Starts from a constructed record and not from the device's current one, so fields a
            // case does not set overwrite the device's defaults.
            IPortSettingsRecord record;
            c.settings(record);
            ASSERT_TRUE(device->SetSettings(record));
        }
        if (c.extByte2 >= 0) {
            IPortExtSettingsRecord ext;
            // Reads the record, changes byte 2 and writes it back, so the other extended settings
            // stay as the device has them and the mask depends on byte 2 alone.
            ASSERT_TRUE(device->GetExtSettings(true, ext));
            ext[2] = static_cast<std::uint8_t>(c.extByte2);
            ASSERT_TRUE(device->SetExtSettings(ext));
        }
        EXPECT_EQ(device->GetKeyMask(), c.mask);
    }
}

// The lines a device adds to the uses of one key of its module; "" for none.
TEST(DeviceUsage, LinesByTypeKeyTableAndKey)
{
    // The expected lines quote texts by number, such as T289, so the fixture's texts have to be in
    // place before a device builds a line.
    UseFixtureLanguageTexts();
    struct Case {
        std::uint8_t type;
        FillSettings settings;   // null: the settings stay as made
        int keyTable;
        int key;
        const char* line;
    };
    // The inner function copies `mode`, as it is called after the outer one has returned.
    const auto ledMode1 = [](std::uint8_t mode) { return [=](IPortSettingsRecord& r) { r.ledMode1 = mode; }; };
    const auto flag7 = [](IPortSettingsRecord& r) { r.flag7 = 1; };
    // Keys count from 0 and the numbers in the lines from 1, so type 16 shows key 1 of table 2 as
    // 2. Several types use part of a table: type 17 leaves key 1 out and takes key 3. LED mode 0
    // moves type 33 one key down, so key 6 is its number 1 and key 7 is free, while LED mode 1
    // makes key 7 its number 2.
    const Case cases[] = {
        {42, nullptr, 1, 2, "D T320 2 (T299, T300)"},
        {42, nullptr, 1, 3, ""},
        {42, nullptr, 0, 1, ""},
        {80, nullptr, 1, 5, "D T320 1 (T299, T300)"},
        {84, nullptr, 1, 6, "D T320 4 (T299, T300)"},
        {90, nullptr, 1, 5, "D (T299, T300)"},
        {90, nullptr, 1, 4, ""},
        {16, nullptr, 2, 1, "D T289 2"},
        {17, nullptr, 2, 1, ""},
        {17, nullptr, 2, 3, "D T289 4"},
        {54, nullptr, 3, 2, "D T289 11"},
        {27, nullptr, 0, 7, "D T289 4"},
        {125, nullptr, 1, 5, "D (T299, T300)"},
        {129, nullptr, 1, 4, "D T320 1 (T299, T300)"},
        {29, ledMode1(2), 2, 3, "D T289 4"},
        {29, ledMode1(1), 2, 3, ""},
        {30, ledMode1(2), 2, 7, "D T289 4"},
        {30, ledMode1(1), 2, 7, ""},
        {31, flag7, 8, 0, "D T289 1"},
        {31, flag7, 2, 0, ""},
        {33, ledMode1(1), 3, 7, "D T289 2"},
        {33, ledMode1(0), 3, 6, "D T289 1"},
        {33, ledMode1(0), 3, 7, ""},
        {68, flag7, 7, 2, "D T289 3"},
        {68, flag7, 7, 3, ""},
        {68, nullptr, 2, 1, "D T289 2"},
        {66, ledMode1(3), 2, 0, ""},
        {100, nullptr, 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " table " << c.keyTable << " key " << c.key);
        std::unique_ptr<IPortDeviceData> device = CreateIPortDevice(c.type);
        // The cast gives null for a device without a flash image; such a device is asked as made,
        // and settings in its case would have no effect. The raw pointer only looks, ownership
        // stays with `device`.
        if (auto* flash = dynamic_cast<IPortFlashDeviceData*>(device.get())) {
            flash->blocks[0].flags |= BlockFlag::kFromFile;
            if (c.settings) {
                IPortSettingsRecord record;
                c.settings(record);
                ASSERT_TRUE(flash->SetSettings(record));
            }
        }
        std::vector<std::string> lines;
        // The return value is the number of lines. It must be the same without a buffer, so
        // callers can count uses without building texts.
        const int found = device->DescribeUsage(c.keyTable, c.key, "D", &lines);
        EXPECT_EQ(found, *c.line ? 1 : 0);
        EXPECT_EQ(device->DescribeUsage(c.keyTable, c.key, "D", nullptr), found) << "counted without a text buffer";
        // Choosing between "" and lines[0] yields a std::string, so this compares contents, not
        // pointers, and an empty list matches a case that expects no line.
        EXPECT_EQ(lines.empty() ? "" : lines[0], c.line);
    }
}

// Read and write states follow the block flags; failures and refusals win over complete blocks.
TEST(DeviceStates, ReadAndWriteEvaluation)
{
    using namespace DeviceState;
    struct Case {
        const char* name;
        bool write;
        std::uint32_t state;
        std::uint16_t blockFlags;   // every block
        std::uint16_t lastBlockFlags;
        // 1 means complete, 0 still under way and -1 failed.
        int result;
        // These bits must be set afterwards, whether the call set them or they were there before.
        std::uint32_t gained;
        // These bits must be clear afterwards. Some cases name bits that were not set at the
        // start, to show that the call does not set them.
        std::uint32_t lost;
    };
    const std::uint16_t in = BlockFlag::kReceived;
    const std::uint16_t out = BlockFlag::kToWrite | BlockFlag::kWritten;
    // A refusal weighs differently by direction: a complete read still gives 1 but without kDone,
    // while a write gives -1 even with its blocks written. A running read gives 0 although its
    // blocks are all received. Blocks that are not marked for writing do not hold a write up.
    const Case cases[] = {
        {"every block received", false, kToRead | kRereadAfterError, in, BlockFlag::kEmpty, 1, kReadComplete | kDone, kToRead | kRereadAfterError},
        {"a block pending", false, kToRead, in, BlockFlag::kToRead, 0, 0, 0},
        {"a block in error", false, kToRead, in, BlockFlag::kError, -1, kFailed | kReadComplete, kToRead},
        {"a block aborted", false, 0, in, BlockFlag::kAborted, -1, kFailed, 0},
        {"refused but complete", false, kRejected, in, in, 1, kReadComplete, kDone},
        {"read running", false, kReadRunning, in, in, 0, 0, kReadComplete},
        {"unreachable", false, kUnreachable, 0, 0, 1, 0, kDone},
        {"every block written", true, kToWrite, out, BlockFlag::kToWrite | BlockFlag::kEmpty, 1, kWriteComplete | kDone, kToWrite},
        {"a block not written", true, kToWrite, out, BlockFlag::kToWrite, 0, 0, 0},
        {"blocks not to write", true, kToWrite, 0, 0, 1, kWriteComplete | kDone, kToWrite},
        {"a written block in error", true, kToWrite, out, BlockFlag::kToWrite | BlockFlag::kError, -1, kWriteComplete | kFailed, kToWrite},
        {"refused", true, kRejected, out, out, -1, 0, kWriteComplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = NewFlash(5);   // seven blocks
        device->state = c.state;
        for (ImageBlock& block : device->blocks)
            block.flags = c.blockFlags;
        // Runs after the loop, which would overwrite it. Only the last block differs from the
        // rest, so an evaluation that stops early would miss it.
        device->blocks.back().flags = c.lastBlockFlags;
        // The evaluation also changes the state bits, so it is called once and before they are
        // checked.
        EXPECT_EQ(c.write ? device->GetWriteState() : device->GetReadState(), c.result);
        EXPECT_EQ(device->state & c.gained, c.gained);
        EXPECT_EQ(device->state & c.lost, 0u);
    }
}

// Takes one device through marking, accepting, keeping, aborting and resetting. The steps build on
// each other: each starts from the state and block flags the previous ones left, so their order
// matters.
TEST(DeviceStates, MarksOfAReadPass)
{
    using namespace DeviceState;
    auto device = NewFlash(5);
    device->state = kUnreachable;
    device->MarkForRead();
    EXPECT_EQ(device->state, kUnreachable) << "an unreachable device is not marked";
    EXPECT_FALSE(device->blocks[0].flags & BlockFlag::kToRead);

    // A plain assignment, which also takes kUnreachable away; otherwise the next mark would be
    // refused again.
    device->state = kReadComplete | kAnswerSeen;
    device->blocks[1].flags |= BlockFlag::kReceived | BlockFlag::kError;
    device->MarkForRead();
    EXPECT_EQ(device->state, kToRead | kWaitingForDevice) << "not present: waits for the device";
    // A new pass wipes the outcome of the last one, so an old error or old data cannot be taken
    // for the new result.
    EXPECT_EQ(device->blocks[1].flags & (BlockFlag::kReceived | BlockFlag::kError | BlockFlag::kToRead), BlockFlag::kToRead);

    // Has to come before the project image is accepted, because a device that is not present does
    // not become done, as the end of this test shows.
    device->MarkPresent();
    device->AcceptProjectImage();
    EXPECT_TRUE(device->state & kDone);
    // Accepting counts the block as received without any transfer.
    EXPECT_EQ(device->blocks[1].flags & (BlockFlag::kReceived | BlockFlag::kToRead), BlockFlag::kReceived);

    // Marks the blocks again, so that the next call has a pending read to withdraw.
    device->MarkForRead();
    device->KeepProjectImage();
    EXPECT_EQ(device->state & (kToRead | kDiffersFromDevice), kDiffersFromDevice);
    EXPECT_FALSE(device->blocks[1].flags & BlockFlag::kToRead);

    // Sets up a transfer in mid-flight by hand. The abort must end the running and the waiting
    // state and turn the block being read into an aborted one.
    device->state |= kReadRunning | kWaitingForDevice;
    device->blocks[2].flags |= BlockFlag::kReading;
    device->AbortTransfer();
    EXPECT_EQ(device->state & (kReadRunning | kWaitingForDevice | kFailed), kFailed);
    EXPECT_EQ(device->blocks[2].flags & (BlockFlag::kReading | BlockFlag::kAborted), BlockFlag::kAborted);
    EXPECT_EQ(device->job.state, FlashTransferJob::Failed);

    // Puts back results of a finished read, so the reset has something to remove. Presence and the
    // file origin of the block survive it, while the received data no longer counts.
    device->state |= kReadComplete;
    device->blocks[2].flags |= BlockFlag::kReceived;
    device->ResetStates(0x10);   // the mask names Failed, and ToRead for the blocks
    EXPECT_FALSE(device->state & (kFailed | kDone | kReadComplete));
    EXPECT_TRUE(device->state & kPresent);
    EXPECT_EQ(device->blocks[2].flags & (BlockFlag::kReceived | BlockFlag::kFromFile | BlockFlag::kToRead),
              BlockFlag::kFromFile | BlockFlag::kToRead);

    // Uses the device as the factory returns it, without the flash cast, so the rule is checked on
    // the base interface.
    auto plain = CreateIPortDevice(42);
    plain->AcceptProjectImage();
    EXPECT_FALSE(plain->state & kDone) << "only a present device";
    plain->MarkPresent();
    EXPECT_EQ(plain->state & (kPresent | kDone), kPresent | kDone);
}

}  // namespace
