// nametablestests.cpp — names of type codes, devices, variables, units, channels and value sources.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "telegramtexts/nametables.h"
#include "tests/support/faketextmodel.h"
#include "tests/support/languagefixture.h"

namespace {

// Checks the functions that turn numeric codes into display names, using the fixture's language
// texts. A sweep over all byte values first counts how many codes have a name, so an entry lost
// from or added to a table shows even if no single case covers it. Listed cases then pin exact
// wordings. The later tests add context: a fake model that says which devices a module carries,
// and a hand-built radio device list whose bytes lead to channel names.
class NameTables : public ::testing::Test {
protected:
    void SetUp() override { UseFixtureLanguageTexts(); }
};

// Number of codes 0..255 whose text differs from the table's fallback.
int NamedCodes(const std::function<std::string(int)>& name, const std::function<bool(int, const std::string&)>& isFallback)
{
    // The check gets the code as well as the text, because some fallbacks contain the code. A real
    // name that equals its fallback would count as unnamed.
    int named = 0;
    for (int code = 0; code < 256; ++code)
        named += isFallback(code, name(code)) ? 0 : 1;
    return named;
}

}  // namespace

// Every code answers; as many codes are named as the tables list, the rest give the fallback.
TEST_F(NameTables, EveryCodeAnswersWithItsNameOrTheFallback)
{
    // Builds a check for a fixed fallback that ignores the code. The text is captured by value
    // because the returned check outlives the argument.
    auto is = [](std::string fallback) { return [fallback](int, const std::string& text) { return text == fallback; }; };
    // The short and the long wording have different fallbacks but must name the same number of
    // codes.
    EXPECT_EQ(NamedCodes([](int c) { return std::string(GetModuleTypeName(c, false)); }, is("?")), 30);
    EXPECT_EQ(NamedCodes([](int c) { return std::string(GetModuleTypeName(c, true)); }, is("UnknownModuleType")), 30);
    EXPECT_EQ(NamedCodes(GetDeviceCodeName, is("?")), 26);
    EXPECT_EQ(NamedCodes([](int c) { return GetPeripheryName(c, 0); }, is("")), 95);
    EXPECT_EQ(NamedCodes([](int c) { return GetPeripheryName(c, 1); }, is("")), 95);
    // Unlisted sources show their code as two hex digits, so 14 gives "T2410 0E". Code 255 gives
    // an empty text and counts as unnamed too.
    EXPECT_EQ(NamedCodes([](int c) { return GetSensorSourceName(0, 0, c); },
                         [](int c, const std::string& t) { return t == fmt::format("T2410 {:02X}", c) || (c == 255 && t.empty()); }),
              99);
    EXPECT_EQ(NamedCodes(GetEnOceanDeviceTypeName,
                         [](int c, const std::string& t) { return t == fmt::format("EnOcean {:02X}", c); }),
              23);
    EXPECT_EQ(NamedCodes(GetUnitSymbol, is("?")), 11);
    EXPECT_EQ(NamedCodes(GetUnitLongName, is("?")), 11);
    EXPECT_EQ(NamedCodes(GetRegulatorSourceText, is("")), 12);
    // The fallback here is a single blank, not an empty text, so comparing with "" would count
    // every code as named.
    EXPECT_EQ(NamedCodes(GetStepValueText, is(" ")), 22);
    EXPECT_EQ(NamedCodes(GetPowerOfTwoText, is(" ")), 7);
    EXPECT_EQ(NamedCodes([](int c) { return GetChannelModeText(c, false); }, is("")), 6);
    EXPECT_EQ(NamedCodes([](int c) { return GetChannelModeText(c, true); }, is("")), 4);
    // Variables show an unlisted code in decimal, unlike the sources: 45 gives "T543 45".
    EXPECT_EQ(NamedCodes([](int c) { return GetVariableName(c, 1); },
                         [](int c, const std::string& t) { return t == fmt::format("T543 {}", c); }),
              45);
    EXPECT_EQ(NamedCodes([](int c) { return FormatChannelCodeText(c, 0); }, is("")), 64);
    EXPECT_EQ(NamedCodes([](int c) { return FormatChannelCodeText(c, -1); }, is("")), 113);
    // Both an unknown id and a known id with an empty name count as unnamed here. The 66 ids from
    // 0 to 65, less the six gaps checked further down and less id 0, make 59.
    EXPECT_EQ(NamedCodes([](int c) { return GetEnOceanManufacturerName(c).value_or(""); }, is("")), 59);
    int withChannels = 0;
    for (int code = 0; code < 256; ++code)
        withChannels += GetPeripheryChannels(code).empty() ? 0 : 1;
    EXPECT_EQ(withChannels, 32);
}

TEST_F(NameTables, NamesOfTheListedCases)
{
    struct Case { std::string got; std::string want; };
    // For variables the last argument changes the wording: code 6 gives "T544 1-2" with 1 but
    // "T544 2" with 0. For channel codes with 0, the high hex digit picks the group and the low
    // digit the number. That number mostly counts from 1, so 0x25 gives 6, but 0x37 gives 7. With
    // -1 the same code 0x11 reads differently, as "T275 1" instead of "T285 2".
    const Case cases[] = {
        {std::string(GetModuleTypeName(13, false)), "?"},
        {std::string(GetModuleTypeName(13, true)), "UnknownModuleType"},
        {std::string(GetModuleTypeName(15, true)), "KIV-VF-Plus"},
        {std::string(GetModuleTypeName(212, false)), "VHZ"},
        {GetDeviceCodeName(0x1D5), "T489"},           // low byte 213
        {GetDeviceCodeName(232), "T473"},
        {GetDeviceCodeName(193), "T2786 12"},         // push-button panels by their buttons
        {GetDeviceCodeName(200), "T2786 4"},
        {GetDeviceCodeName(195), "T474"},             // the transponder reader is no panel
        {GetPeripheryName(24, 0), "! WK3C !"},
        {GetPeripheryName(113, 0), "KXK/CVQ"},
        {GetPeripheryName(113, 1), "KXK"},
        {GetPeripheryName(18, 1), "T515"},             // no second wording: the first
        {GetPeripheryName(137, 1), "T541"},
        {GetPeripheryName(0x1FF, 0), "T514"},
        {GetVariableName(0, -1), "Var1/TVar"},
        {GetVariableName(0, 1), "Variable 1"},
        {GetVariableName(2, 0), "R2Var"},
        {GetVariableName(4, 1), "T546 2"},
        {GetVariableName(6, 1), "T544 1-2"},
        {GetVariableName(6, 0), "T544 2"},
        {GetVariableName(9, 0), "T544 5"},
        {GetVariableName(18, 0), "Variable 12"},
        {GetVariableName(30, 1), "T544 4-4"},
        {GetVariableName(34, 1), "T545 4"},
        {GetVariableName(44, -1), "ZHJF 32bit(f) 4"},
        {GetVariableName(45, 1), "T543 45"},
        {GetUnitSymbol(8), "‰"},
        {GetUnitLongName(1), "°C  Celsius"},
        {GetUnitLongName(13), "T509"},
        {GetRegulatorSourceText(4), "T576"},
        {GetRegulatorSourceText(15), "T285 8"},
        {GetRegulatorSourceText(5), ""},
        {FormatChannelCodeText(0x11, 0), "T285 2"},
        {FormatChannelCodeText(0x11, -1), "T275 1"},
        {FormatChannelCodeText(15, 0), "T2207"},
        {FormatChannelCodeText(0x01, 0), "T275 2"},
        {FormatChannelCodeText(0x03, 0), "T275 4"},
        {FormatChannelCodeText(0x00, 0), "T275 1"},
        {FormatChannelCodeText(0x25, 0), "T320 6"},
        {FormatChannelCodeText(0x37, 0), "T321 7"},
        {FormatChannelCodeText(0x40, 0), ""},
        {FormatChannelCodeText(0x70, -1), "T275 3"},
        {FormatChannelCodeText(0x90, -1), ""},
        {GetChannelModeText(2, true), "T1937"},
        {GetChannelModeText(5, false), "T1910"},
        {GetStepValueText(1), "2"},
        {GetStepValueText(21), "5000"},
        {GetStepValueText(22), "T606"},
        {GetPowerOfTwoText(8), "256"},
        {GetPowerOfTwoText(1), " "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST_F(NameTables, PeripheryChannelsKeepTheirOrder)
{
    const auto channels = GetPeripheryChannels(104);
    // The order is the table's own and not ascending, so sorting the channels would break this.
    EXPECT_EQ(std::vector<int>(channels.begin(), channels.end()), (std::vector<int>{109, 106, 107, 108, 110, 104, 105}));
    // Begin and end come from two separate calls, which works only because both results refer to
    // the same stored channels.
    EXPECT_EQ(std::vector<int>(GetPeripheryChannels(125).begin(), GetPeripheryChannels(125).end()), std::vector<int>{118});
    EXPECT_TRUE(GetPeripheryChannels(5).empty());
}

TEST_F(NameTables, SourceNames)
{
    // Module and segment are 0 here, so the names come from the table alone and sources shared by
    // several devices keep their combined wording.
    const std::pair<int, std::string> cases[] = {
        {0, "T572"},        {13, "WK6/8/12 T336"}, {25, "T581"},         {39, "T584"},
        {55, "T590"},       {59, "DMX T337 4"},    {67, "WK6C(2) T336"}, {99, "QJ2(2) T337 2"},
        {110, "T597"},      {115, "KX(4) T336"},   {122, "CO2"},         {128, "T599 1"},
        {143, "T600 12"},   {161, "T604 1"},       {166, "T603 4"},      {229, "EnOcean T572 2"},
        {230, "EnOcean CO2"}, {233, "T605"},       {255, ""},            {1, "T573"},
        {14, "T2410 0E"},   {254, "T2410 FE"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(GetSensorSourceName(0, 0, code), text) << code;
}

// A source shared by several devices names the one the module carries.
TEST_F(NameTables, SourceNamesFollowTheDevicesOfTheModule)
{
    FakeTextModel model;
    // The model is declared first so that it outlives the scope that puts it in use. Devices are
    // only ever added below, so each check depends on the inserts before it.
    ScopedTextModel use(model);
    // With no matching device in the module, the name lists every possible one.
    EXPECT_EQ(GetSensorSourceName(5, 20, 88), "W-/HZV/WGC T338");
    model.devices.insert({5, 20, 88});
    EXPECT_EQ(GetSensorSourceName(5, 20, 88), "WGC T338");
    // Device 88 is still there, yet the newly added 123 now decides the name of source 88.
    model.devices.insert({5, 20, 123});
    EXPECT_EQ(GetSensorSourceName(5, 20, 88), "W-/HZV T338");
    EXPECT_EQ(GetSensorSourceName(0, 20, 88), "W-/HZV/WGC T338");   // no module address: no look-up
    model.devices.insert({5, 20, 76});
    EXPECT_EQ(GetSensorSourceName(5, 20, 152), "WK10B T336");
    // Source 152 follows device 64 over device 76, though both are now present.
    model.devices.insert({5, 20, 64});
    EXPECT_EQ(GetSensorSourceName(5, 20, 152), "WK4B T336");
    // The fourth argument names the supplying device and overrides that precedence, so 76 still
    // gives WK10B.
    EXPECT_EQ(GetDeviceSourceName(5, 20, 152, 76), "WK10B T336");   // as the panel that supplies it
    EXPECT_EQ(GetDeviceSourceName(5, 20, 152, 64), "WK4B T336");
    EXPECT_EQ(GetDeviceSourceName(5, 20, 88, 76), "W-/HZV T338");   // not one of its devices: as the module's
    EXPECT_EQ(GetSensorSourceName(5, 20, 151), "NSV(4) T602");
    // Neither 1 nor 2 was added to the model, so the text passed in comes back.
    EXPECT_EQ(GetPeripheryNameIfPresent(5, 20, "none", 1, 2), "none");
}

TEST_F(NameTables, RadioDeviceTypesAndManufacturers)
{
    EXPECT_EQ(GetEnOceanDeviceTypeName(1), "EnOcean T547");
    EXPECT_EQ(GetEnOceanDeviceTypeName(7), "EnOcean wnd-handle(2)");
    EXPECT_EQ(GetEnOceanDeviceTypeName(12), "KIV-NFJ");
    EXPECT_EQ(GetEnOceanDeviceTypeName(0xFF), "T514");
    EXPECT_EQ(GetEnOceanDeviceTypeName(0xE6), "EnOcean CO2");
    EXPECT_EQ(GetEnOceanDeviceTypeName(0x0D), "EnOcean 0D");

    // Id 0 is known and has an empty name, which differs from the ids below that have no value at
    // all.
    EXPECT_EQ(GetEnOceanManufacturerName(0), "");
    EXPECT_EQ(GetEnOceanManufacturerName(11), "EnOcean GmbH");
    EXPECT_EQ(GetEnOceanManufacturerName(1), "Manufacturer 1");
    EXPECT_EQ(GetEnOceanManufacturerName(65), "Manufacturer 65");
    // Takes in a negative id, the gaps inside the table, the first id after its end and one far
    // beyond.
    for (int id : {-1, 46, 47, 51, 55, 59, 61, 66, 0x7FF})
        EXPECT_FALSE(GetEnOceanManufacturerName(id).has_value()) << id;
}

TEST_F(NameTables, RadioChannelAssignments)
{
    // 294-byte device list: five 36-byte entries, then the assignment table from byte 180.
    // An entry's assignments follow its 11 bytes of radio id, EEP code, manufacturer and setting.
    std::vector<std::uint8_t> list(294, 0xFF);
    // A slot is five bytes: the kind first and the address in the last two, low byte first. Five
    // slots after the 11 leading bytes fill the 36 exactly; slot 4 of entry 1 ends at byte 71, the
    // entry's last.
    auto assign = [&](int entry, int n, std::uint8_t kind, int address) {
        const std::size_t at = entry * 36 + 11 + n * 5;
        list[at] = kind;
        list[at + 3] = static_cast<std::uint8_t>(address & 0xFF);
        list[at + 4] = static_cast<std::uint8_t>(address >> 8);
    };
    // The table starts at address 336, so an address less 336 is the offset from byte 180.
    list[180 + 0] = 2;        // offset 0: value 2, next byte 3 -> letter 'C'
    list[180 + 1] = 3;
    list[180 + 112] = 0;      // last offset a pair may read
    list[180 + 113] = 1;
    assign(1, 0, 0, 336);
    // Kind 0 reads a pair: the 2 gives the letter C and the 3 the first of four channels, C3-C6.
    // Kind 1 reads the same pair as eight channels, C3-C10.
    assign(1, 1, 1, 336);
    // Address 337 is offset 1, which holds 3; this kind shows the value plus one, hence "T550 4".
    assign(1, 2, 2, 337);     // value 3
    assign(1, 3, 4, 336);     // device type 2
    assign(1, 4, 253, 336);
    EXPECT_EQ(FormatEnOceanChannels(1, list), "T289 C3-C6,T289 C3-C10,T550 4,EnOcean T548,T275 2");

    assign(2, 0, 0, 336 + 112);
    // A pair at offset 113 would need byte 294, one past the list. A kind that reads a single byte
    // may still use that offset, as the next slot shows.
    assign(2, 1, 0, 336 + 113);   // a pair past the table's end: nothing
    assign(2, 2, 254, 336 + 113);
    assign(2, 3, 2, 335);         // below the table: nothing
    assign(2, 4, 9, 336);         // unknown kind: nothing
    EXPECT_EQ(FormatEnOceanChannels(2, list), "T289 A1-A4,T552 1");

    EXPECT_EQ(FormatEnOceanChannels(0, list), "");
    // Entries run from 0 to 4; entry 5 would start at byte 180, inside the assignment table.
    EXPECT_EQ(FormatEnOceanChannels(5, list), "");
    EXPECT_EQ(FormatEnOceanChannels(1, {}), "");   // no list: every address lies below the table
}
