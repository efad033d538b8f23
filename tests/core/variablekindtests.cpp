// variablekindtests.cpp — value kinds of variables by source, through references, across modules and on older firmware.
#include <gtest/gtest.h>

#include "database/allmoduledata.h"
#include "database/queries/variablekind.h"
#include "tests/support/modelfixture.h"

namespace {

constexpr std::uint8_t kVariableModuleType = 20;
constexpr std::int32_t kVariableFirmware = 0x210101;

// Variables record of (segment, module), changed by `edit` and stored back.
template <typename Edit>
void EditVariables(AllModuleData& model, int segment, int module, Edit edit)
{
    auto lock = model.Lock();
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    VariablesRecord record;
    m->GetVariables(record);
    edit(record);
    ASSERT_TRUE(m->SetVariables(record));
}

// Module (5, 10) reads from module (9, 20).
class VariableKindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddKnownModule(model, 5, 10, kVariableModuleType, kVariableFirmware);
        AddKnownModule(model, 9, 20, kVariableModuleType, kVariableFirmware);
    }
    AllModuleData model;
};

}  // namespace

TEST_F(VariableKindTest, SourcesAndReferencesInTheModule)
{
    EditVariables(model, 5, 10, [](VariablesRecord& r) {
        r.item6 = {13, 1, 24, 32, 105, 33, 25, 0, 0, 0, 0, 0};
        r.limits[0].value = 4;   // source 24: the variable of the first limit block
        r.limits[1].value = 0;   // source 25
        r.item11 = {1, 0xFF, 11, 0xFF};   // sources 32 and 33
    });
    struct Case {
        int index;
        int kind;
    };
    const Case cases[] = {
        {0, 1},    // temperature source
        {1, 6},    // humidity source
        {2, 9},    // -> variable 4, wind
        {3, 6},    // -> variable 1
        {5, 0},    // -> variable 11, plain source 0
        {6, 1},    // -> variable 0
        {7, 0},    // other sources
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetVariableKind(model, 5, 10, c.index), c.kind);
    }
    EXPECT_EQ(GetVariableKind(model, 5, 10, 12), -1);
    EXPECT_EQ(GetVariableKind(model, 5, 11, 0), -1) << "missing module";
}

TEST_F(VariableKindTest, ReferencesToOtherModulesAndLoops)
{
    EditVariables(model, 5, 10, [](VariablesRecord& r) {
        r.item6 = {16, 17, 18, 24, 0, 0, 0, 0, 0, 0, 0, 0};
        r.item10 = {5, 9, 20, 6, 0, 20, 7, 9};   // sources 16, 17 and the first two bytes of 18
        r.item10Byte10 = 30;                        // source 18 names module 30 of segment 9
        r.limits[0].value = 3;                      // source 24 of variable 3 points at itself
    });
    EditVariables(model, 9, 20, [](VariablesRecord& r) { r.item6 = {0, 0, 0, 0, 0, 122, 0, 0, 0, 0, 0, 0}; });
    EXPECT_EQ(GetVariableKind(model, 5, 10, 0), 8) << "variable 5 of module (9, 20)";
    EXPECT_EQ(GetVariableKind(model, 5, 10, 1), 0) << "variable 6 of module (5, 20): missing";
    EXPECT_EQ(GetVariableKind(model, 5, 10, 2), 0) << "module (9, 30) is missing";
    EXPECT_EQ(GetVariableKind(model, 5, 10, 3), 0) << "a loop ends after ten steps";

    // A chain that reaches another module's variable follows that module's references.
    EditVariables(model, 9, 20, [](VariablesRecord& r) {
        r.item6 = {0, 0, 0, 0, 0, 25, 0, 0, 0, 0, 0, 50};
        r.limits[1].value = 11;
    });
    EXPECT_EQ(GetVariableKind(model, 5, 10, 0), 1);
}

TEST_F(VariableKindTest, SensorDevicesOfTheModuleAsked)
{
    {
        auto lock = model.Lock();
        ASSERT_GE(model.GetModuleUnlocked(5, 10)->FindOrAddIPortDevice(100, false), 0);
    }
    IPortExtSettingsRecord settings;
    settings.Put<std::uint32_t>(0, 3);
    settings.Put<std::uint32_t>(4, 1);
    model.SetIPortDeviceExtSettings(5, 10, 100, settings);
    EditVariables(model, 5, 10, [](VariablesRecord& r) {
        r.item6 = {96, 97, 98, 16, 0, 0, 0, 0, 0, 0, 0, 0};
        r.item10 = {2, 9, 20, 0, 0, 0, 0, 0};
    });
    EditVariables(model, 9, 20, [](VariablesRecord& r) { r.item6 = {0, 0, 97, 0, 0, 0, 0, 0, 0, 0, 0, 0}; });
    EXPECT_EQ(GetVariableKind(model, 5, 10, 0), 10) << "first field 3: voltage";
    EXPECT_EQ(GetVariableKind(model, 5, 10, 1), 11) << "second field 1: current";
    EXPECT_EQ(GetVariableKind(model, 5, 10, 2), 0) << "no device of type 101";
    EXPECT_EQ(GetVariableKind(model, 5, 10, 3), 11) << "the device of the module asked about";
}

TEST(VariableKind, OlderFirmwareAndCouplers)
{
    AllModuleData model;
    ModuleData& older = AddKnownModule(model, 5, 10, kVariableModuleType, 0x150101);
    {
        auto lock = model.Lock();
        older.items[2].data[0] = 0;
        older.items[2].data[1] = 0x26;   // value byte
        older.items[2].data[2] = 0x00;   // not 0x30
        older.items[3].data[3] = 0x41;   // bit 6 and low bits set
    }
    struct Case {
        int index;
        int kind;
    };
    for (const Case c : {Case{2, 6}, Case{7, 5}, Case{5, 5}, Case{0, 0}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetVariableKind(model, 5, 10, c.index), c.kind);
    }
    {
        auto lock = model.Lock();
        older.items[2].data[2] = 0x30;   // index 5 reads the sensor bits of the value byte
        older.items[2].data[1] = 0xC0;
        older.items[3].data[3] = 0x01;
    }
    EXPECT_EQ(GetVariableKind(model, 5, 10, 5), 1);
    {
        auto lock = model.Lock();
        older.items[3].data[3] = 0x40;
    }
    EXPECT_EQ(GetVariableKind(model, 5, 10, 5), -1) << "bits 0xC0 without the low bits";

    AddKnownModule(model, 5, 30, 33, kVariableFirmware);
    EXPECT_EQ(GetVariableKind(model, 5, 30, 1), -1) << "couplers keep no older variables";
    model.CreateModule(5, 40);
    EXPECT_EQ(GetVariableKind(model, 5, 40, 1), -1) << "no identity";
}
