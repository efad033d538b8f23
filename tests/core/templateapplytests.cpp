// templateapplytests.cpp — applying the template module to a module: what is written, skipped and reported.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "database/allmoduledata.h"
#include "database/itembytes.h"
#include "database/itemtable.h"
#include "database/access/parameteraccess.h"
#include "database/access/templateapply.h"
#include "tests/support/languagefixture.h"
#include "tests/support/recordingui.h"

namespace {

// The segment of the target module, number 10 in these tests. The template itself is module 1 of
// the pseudo segment.
constexpr int kTemplateSegment = 9;
constexpr std::int32_t kTemplateFirmware = 0x210101;

// Positions count from 0, and the result is 1 as soon as one position outside the list differs. In
// the third case index 1 is skipped, but the 9 against 4 at index 3 still counts.
TEST(DiffersIgnoring, SkipsOnlyTheListedPositions)
{
    const std::uint8_t a[] = {1, 2, 3, 4, 5};
    struct Case {
        std::uint8_t b[5];
        std::vector<int> skip;
        int differs;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, {}, 0},
        {{1, 9, 3, 9, 5}, {1, 3}, 0},
        {{1, 9, 3, 9, 5}, {1}, 1},
        {{9, 2, 3, 4, 9}, {0, 4}, 0},
        {{1, 2, 3, 4, 9}, {0, 2}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiffersIgnoring(a, c.b, c.skip), c.differs);
}

// Prepares a target and a template that are equal item for item. Each test then changes the
// template, applies it, and looks at the target and at the recorded messages.
class Template : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        ASSERT_TRUE(model.CreateSegment(kTemplateSegment, 0));
        // Makes segment 0 another address for the target's segment, which one of the tests uses in
        // its call.
        model.SetOwnSegment(kTemplateSegment);
    }

    // Sets the identity directly, marks it as decoded, and returns every item to its default with
    // the status "from file". Any other status seen later therefore comes from the test or from
    // applying the template.
    ModuleData& Setup(ModuleData& m, std::uint8_t type, std::int32_t firmware)
    {
        m.identity.hardwareType = type;
        m.identity.firmwareDate = firmware;
        m.flags = ModuleFlag::kIdentityDecoded;
        for (ModuleItem& item : m.items)
            item = ModuleItem{};
        for (ModuleItem& item : m.items)
            item.status = ItemStatus::kFromFile;
        return m;
    }
    // Template and target of one kind, item for item equal.
    void PutPair(std::uint8_t type, std::int32_t firmware, std::uint8_t templateType = 0)
    {
        // Only the target has to be created. The template's place in the pseudo segment is used as
        // the model provides it.
        ASSERT_TRUE(model.CreateModule(kTemplateSegment, 10));
        auto lock = model.Lock();
        Setup(*model.GetModuleUnlocked(kTemplateSegment, 10), type, firmware);
        // A templateType of 0 means that the template has the same type as the target.
        Setup(*model.GetModuleUnlocked(kPseudoSegmentId, 1), templateType ? templateType : type, firmware);
        // Creating and filling modules may leave flags on the segment. Clearing them ensures that
        // a pending flag found later was set by applying the template.
        model.GetSegmentUnlocked(kTemplateSegment)->flags = 0;
    }
    // Runs the operation on a module while the model is locked and passes on its result by value.
    // The module must exist, since the pointer is not checked.
    template <typename Op>
    auto With(int segment, int module, Op op)
    {
        auto lock = model.Lock();
        return op(*model.GetModuleUnlocked(segment, module));
    }
    // Returns a copy, so the item can be examined after the lock is released.
    ModuleItem TargetItem(int item)
    {
        return With(kTemplateSegment, 10, [&](ModuleData& m) { return m.items[item]; });
    }

    AllModuleData model;
    RecordingUi ui;
};

// Only the key tables are written; nothing is reported.
TEST_F(Template, EqualTemplateChangesOnlyTheKeyTables)
{
    PutPair(20, kTemplateFirmware);
    // Any value other than 0 will do; the test checks that applying the template clears it.
    model.clipboardKindMask = 0x5;
    // Segment 0 is resolved to the own segment, so this reaches the same module as segment 9.
    ASSERT_TRUE(ApplyTemplate(model, 0, 10));
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(model.clipboardKindMask, 0u);
    for (int item = 0; item < kItemCount; ++item) {
        // The key tables form one closed range of items, from the first entry to the last, both
        // included.
        const bool keyItem = item >= KeyEntryItem(0, 0, 0) && item <= KeyEntryItem(9, 7, 1);
        // Key items are marked for writing even though their content is equal. Every other item
        // keeps its status, which shows that equal values are not written again.
        EXPECT_EQ(TargetItem(item).status, keyItem ? ItemStatus::kEdited | ItemStatus::kToWrite : ItemStatus::kFromFile)
            << "item " << item;
    }
    auto lock = model.Lock();
    EXPECT_EQ(model.GetSegmentUnlocked(kTemplateSegment)->flags & SegmentFlag::kProgrammingPending,
              SegmentFlag::kProgrammingPending)
        << "the written key tables are to program";
}

TEST_F(Template, CommentsAndOemTextGoOver)
{
    PutPair(20, kTemplateFirmware);
    With(kPseudoSegmentId, 1, [](ModuleData& m) {
        // The text starts at byte 2 and ends at the first 0xFF, so reading it back gives "OEM".
        m.items[312].data = {0, 0, 'O', 'E', 'M', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        return m.SetElementComment(1, 0, 0, 0, 0, "Ausgang");
    });
    ASSERT_TRUE(ApplyTemplate(model, kTemplateSegment, 10));
    EXPECT_TRUE(ui.shown.empty());
    std::string text;
    With(kTemplateSegment, 10, [&](ModuleData& m) { return m.GetElementComment(1, 0, 0, 0, 0, text); });
    EXPECT_EQ(text, "Ausgang");
    ASSERT_TRUE(GetOemText(model, kTemplateSegment, 10, text));
    EXPECT_EQ(text, "OEM");
    // The mask leaves only the status bits of interest, so other bits may be set without failing
    // the test.
    EXPECT_EQ(TargetItem(312).status & 0xB01, ItemStatus::kEdited) << "edited, not to write";
}

// Neither module was prepared here, so module 10 does not exist in the segment. The call returns
// false and shows no message.
TEST_F(Template, MissingModulesChangeNothing)
{
    EXPECT_FALSE(ApplyTemplate(model, kTemplateSegment, 10));
    EXPECT_TRUE(ui.shown.empty());
}

// A target that cannot take a value: the area is named in one error box.
TEST_F(Template, RefusedAreasAreListed)
{
    // This firmware is just below 0x160504, the first at which the configuration word can choose
    // the step mode.
    PutPair(20, 0x160503);
    With(kPseudoSegmentId, 1, [](ModuleData& m) {
        m.identity.firmwareDate = kTemplateFirmware;   // knows the step bit, which the target's firmware forces
        // Bit 14 of this word is clear, which asks for fine steps. The target cannot provide them,
        // so this area has to be reported.
        m.items[1].data = {0, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        m.items[39].data[2] = 0x12;
        m.items[39].data[5] = 0x10;
        return 0;
    });
    // A refused area does not make the call fail: it returns true, and the remaining areas are
    // still applied.
    ASSERT_TRUE(ApplyTemplate(model, kTemplateSegment, 10));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(ui.shown[0].text, "T607");
    EXPECT_NE(ui.shown[0].details.find("T1976\n"), std::string::npos) << ui.shown[0].details;
    EXPECT_EQ(ui.shown[0].details.find("T1953"), std::string::npos) << "the timer went over";
    EXPECT_EQ(TargetItem(39).data[2], 0x12);
}

// A bus interface takes no LED outputs: each refused one is named as the lamps view numbers it.
TEST_F(Template, RefusedLedOutputsAreNamedByTheirNumber)
{
    // Target and template differ in type here: the target is of type 16 and the template of type
    // 20.
    PutPair(16, kTemplateFirmware, 20);
    With(kPseudoSegmentId, 1, [](ModuleData& m) {
        // Each of the four items sets three outputs, at bytes 2, 6 and 10, which makes the 12
        // numbers expected below.
        for (int item = Item::kLampFirst; item < Item::kLampFirst + 4; ++item)
            m.items[item].data = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        return 0;
    });
    ASSERT_TRUE(ApplyTemplate(model, kTemplateSegment, 10));
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& details = ui.shown[0].details;
    std::vector<std::string> lamps;
    std::istringstream lines(details);
    // Lines starting with T1951 are collected too, so that one of them would break the comparison
    // instead of passing unnoticed.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("T2587") || line.starts_with("T1951"))
            lamps.push_back(line);
    std::vector<std::string> expected;
    for (int lamp = 1; lamp <= 12; ++lamp)
        expected.push_back("T2587 " + std::to_string(lamp));
    EXPECT_EQ(lamps, expected) << details;
}

// A motor module keeps its fixed pair on outputs 1 and 2: those are named, the others go over.
TEST_F(Template, OutputsATargetKeepsAreNamedByTheirNumbers)
{
    PutPair(31, kTemplateFirmware, 20);
    OutputRecord dimmers;
    dimmers.kind = 1;
    for (OutputChannel& out : dimmers.outputs)
        out.mode = 1;
    // Every output of the template is set to mode 1, so any output that differs afterwards was
    // kept by the target.
    With(kPseudoSegmentId, 1, [&](ModuleData& m) { return m.SetOutputs(dimmers); });
    ASSERT_TRUE(ApplyTemplate(model, kTemplateSegment, 10));
    ASSERT_EQ(ui.shown.size(), 1u);
    // Neighbouring outputs are joined into one range, so 1 and 2 appear as "1-2" on a single line.
    EXPECT_NE(ui.shown[0].details.find("T275 1-2\n"), std::string::npos) << ui.shown[0].details;
    OutputRecord target;
    ASSERT_TRUE(GetOutputs(model, kTemplateSegment, 10, target));
    // The array counts from 0, so index 2 is output 3. Refusing the first pair must not hold back
    // the outputs after it.
    EXPECT_EQ(target.outputs[2].mode, 1);
    EXPECT_EQ(target.outputs[3].mode, 1);
}

// An older regulator that drives its own module stays on the target's own module, not on the
// template's address, and is no difference to report.
TEST_F(Template, AnOlderRegulatorDrivingItsOwnModuleDrivesTheTargetsOwn)
{
    PutPair(20, 0x150101);
    RegulatorRecord local;
    // Filling the record with 0xFF leaves the target address unset. Only the value and byte8 are
    // given afterwards.
    FillRecord(local, 0xFF);
    for (RegulatorBlock& regulator : local.regulators) {
        regulator.value = 200;
        regulator.byte8 = 5;
    }
    With(kPseudoSegmentId, 1, [&](ModuleData& m) { return m.SetRegulators(local); });
    ASSERT_TRUE(ApplyTemplate(model, kTemplateSegment, 10));
    // The streamed text is evaluated only when the check fails, so back() is never called on an
    // empty list.
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.back().details;
    RegulatorRecord target;
    ASSERT_TRUE(GetRegulators(model, kTemplateSegment, 10, target));
    for (const RegulatorBlock& regulator : target.regulators) {
        // The address comes from the module the template was applied to, segment 9 and module 10,
        // while byte8 is taken over from the template.
        EXPECT_EQ(regulator.targetSegment, kTemplateSegment);
        EXPECT_EQ(regulator.targetModule, 10);
        EXPECT_EQ(regulator.byte8, 5);
    }
}

// Only segment couplers take the coupler items; a bus interface of type 16 skips both areas.
TEST_F(Template, CouplerAreasOnlyForSegmentCouplers)
{
    for (const std::uint8_t type : {std::uint8_t{212}, std::uint8_t{16}}) {
        SCOPED_TRACE(static_cast<int>(type));
        PutPair(type, kTemplateFirmware);
        With(kPseudoSegmentId, 1, [](ModuleData& m) {
            // The template gets coupler data in both passes, whatever its type, so it depends on
            // the target's type whether the data goes over.
            m.items[37].data = {0, 30, 2, 0xF1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            m.items[38].data[12] = 0x12;
            m.items[38].data[13] = 0x34;
            return 0;
        });
        ASSERT_TRUE(ApplyTemplate(model, kTemplateSegment, 10));
        const bool coupler = type == 212;
        // A skipped area keeps the default 0xFF that Setup left in the item.
        EXPECT_EQ(TargetItem(37).data[1], coupler ? 30 : 0xFF);
        EXPECT_EQ(TargetItem(38).data[12], coupler ? 0x12 : 0xFF);
        EXPECT_EQ(TargetItem(38).data[13], coupler ? 0x34 : 0xFF);
        EXPECT_EQ(TargetItem(38).status & ItemStatus::kToWrite, coupler ? ItemStatus::kToWrite : 0);
        EXPECT_TRUE(ui.shown.empty()) << ui.shown.back().details;
        // The next pass creates module 10 again, which requires that it no longer exists.
        model.DeleteModule(kTemplateSegment, 10);
    }
}

// Devices with image data need a target that takes device templates.
TEST_F(Template, DevicesGoOverWhereTheTargetTakesThem)
{
    PutPair(20, 0x12090B);
    With(kPseudoSegmentId, 1, [](ModuleData& m) {
        m.SetIPortDevice(0, 76);
        m.SetIPortDevice(1, 42);
        return 0;
    });
    // The test rests on device 76 having image data. This check fails first if that ever changes.
    ASSERT_NE(With(kPseudoSegmentId, 1, [](ModuleData& m) { return m.devices[0]->dataLength; }), 0);
    ASSERT_TRUE(ApplyTemplate(model, kTemplateSegment, 10));
    With(kTemplateSegment, 10, [](ModuleData& m) {
        EXPECT_EQ(m.FindIPortDeviceSlot(76), -1) << "firmware before device templates";
        // Device 42 is searched for instead of being expected in slot 1, as its slot on the target
        // need not match the template's.
        const int slot = m.FindIPortDeviceSlot(42);
        EXPECT_GE(slot, 0);
        // The failed check above does not end the lambda, so a slot of -1 must be kept from being
        // used as an index.
        if (slot >= 0) {
            EXPECT_TRUE(m.devices[static_cast<std::size_t>(slot)]->state & DeviceState::kWaitingForDevice);
        }
        return 0;
    });
}

}  // namespace
