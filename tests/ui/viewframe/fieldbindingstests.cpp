// fieldbindingstests.cpp — the shared field shapes: fields that count only while their part is on,
// choices whose items stand for a run of values or carry their own (also over values the items
// do not cover), and values shown in a unit.
#include <gtest/gtest.h>

#include <cstdint>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

#include "ui/viewframe/fieldbindings.h"

namespace {

// Initialised in declaration order: PartRecords{0, 7} has the part off and option 7.
struct PartRecords {
    std::uint8_t partOn = 0;
    std::uint8_t option = 0;
    std::uint8_t delay = 0;
    std::uint16_t value = 0;
};

class FieldBindingsTest : public ::testing::Test {
protected:
    // Keeps widgets made in the test bodies from being added to a group that an earlier test left
    // open.
    void SetUp() override { Fl_Group::current(nullptr); }

    Fl_Check_Button partCheck{0, 0, 10, 10};
    Fl_Check_Button optionCheck{0, 0, 10, 10};
};

TEST_F(FieldBindingsTest, FieldsOfAPartThatIsOffNeitherLoadNorStore)
{
    FieldBindings<PartRecords> fields;
    // Taking the record by auto& lets one accessor serve both a const record and one being
    // written.
    BindCheck(fields, &partCheck, [](auto& r) -> auto& { return r.partOn; });
    FieldBindings<PartRecords> part;
    BindCheck(part, &optionCheck, [](auto& r) -> auto& { return r.option; });
    // Bound after the check box that sets partOn. The condition looks at the record, so in a store
    // it sees what that box has just written.
    fields.BindWhile([](const PartRecords& r) { return r.partOn != 0; }, part);

    optionCheck.value(1);
    fields.Load(PartRecords{0, 0});
    EXPECT_EQ(optionCheck.value(), 1) << "a part that is off leaves its field as it was";
    PartRecords stored{0, 7};
    fields.Store(stored);
    EXPECT_EQ(stored.option, 7) << "a part that is off keeps the record's byte";

    // The part switched on in the widget counts in the same store: the fields store in order.
    partCheck.value(1);
    optionCheck.value(0);
    // The record enters as partOn 0, option 7. The first binding writes partOn 1, the condition
    // then holds, and the unchecked option box turns the 7 into 0.
    fields.Store(stored);
    EXPECT_EQ(stored.partOn, 1);
    EXPECT_EQ(stored.option, 0);
    fields.Load(PartRecords{1, 1});
    EXPECT_EQ(optionCheck.value(), 1);
}

TEST_F(FieldBindingsTest, AChoiceShowsOnlyValuesItHasAnItemForAndNothingChosenStoresNone)
{
    constexpr std::uint8_t kNone = 255;
    Fl_Choice choice(0, 0, 50, 10);
    for (const char* item : {"a", "b", "c"})
        choice.add(item);
    struct Case {
        int first;
        std::uint8_t held;
        int shown;
        std::uint8_t storedBack;
    };
    // The item index is the held value less the first one: with first 1, a held 3 shows item 2 and
    // stores 3 again. A held 0 would be index -1 and a held 4 index 3, past the three items, so
    // both show nothing and store 255.
    const Case cases[] = {
        {0, 0, 0, 0}, {0, 2, 2, 2}, {0, 3, -1, kNone}, {0, kNone, -1, kNone},
        {1, 1, 0, 1}, {1, 3, 2, 3}, {1, 0, -1, kNone}, {1, 4, -1, kNone},
    };
    for (const Case& c : cases) {
        FieldBindings<PartRecords> fields;
        BindChoiceIndex(fields, &choice, [](auto& r) -> auto& { return r.delay; }, kNone, c.first);
        PartRecords records;
        records.delay = c.held;
        fields.Load(records);
        EXPECT_EQ(choice.value(), c.shown) << "first " << c.first << ", held " << int{c.held};
        // No case expects 99 back, so a store that wrote nothing would be noticed.
        records.delay = 99;
        fields.Store(records);
        EXPECT_EQ(records.delay, c.storedBack) << "first " << c.first << ", held " << int{c.held};
    }
}

TEST_F(FieldBindingsTest, AChoiceOfValuesShowsNothingForAValueItLacksAndNothingChosenStoresNone)
{
    constexpr int kNone = 200;
    KIVIndexChoice choice(0, 0, 50, 10);
    // The items are added out of numerical order, so index and value differ: value 3 is item 0 and
    // value 1 is item 1.
    choice.AddItem(3, "three");
    choice.AddItem(1, "one");
    FieldBindings<PartRecords> fields;
    BindChoiceValue(fields, &choice, [](auto& r) -> auto& { return r.delay; }, kNone);
    struct Case {
        std::uint8_t held;
        int shown;
        std::uint8_t storedBack;
    };
    // The held 2 has no item, so the choice is cleared to -1 and the store writes 200 over it.
    for (const Case& c : {Case{1, 1, 1}, Case{3, 0, 3}, Case{2, -1, kNone}}) {
        choice.value(0);   // an earlier module's pick must not stay
        PartRecords records;
        records.delay = c.held;
        fields.Load(records);
        EXPECT_EQ(choice.value(), c.shown) << "held " << int{c.held};
        fields.Store(records);
        EXPECT_EQ(records.delay, c.storedBack) << "held " << int{c.held};
    }
}

TEST_F(FieldBindingsTest, AKeptChoiceShowsNothingForAValueItLacksAndAnUntouchedStoreKeepsIt)
{
    KIVIndexChoice choice(0, 0, 50, 10);
    choice.AddItem(3, "three");
    choice.AddItem(1, "one");
    FieldBindings<PartRecords> fields;
    // Takes no value for "nothing chosen": with no item selected, a store leaves the record's own
    // value standing.
    BindChoiceValueKept(fields, &choice, [](auto& r) -> auto& { return r.value; });
    struct Case {
        std::uint16_t held;
        int shown;
    };
    // 0x1234 does not fit into a byte, so it also shows that the full 16 bits survive.
    for (const Case& c : {Case{1, 1}, Case{3, 0}, Case{2, -1}, Case{0x1234, -1}}) {
        choice.value(0);   // an earlier device's pick must not stay
        PartRecords records;
        records.value = c.held;
        fields.Load(records);
        EXPECT_EQ(choice.value(), c.shown) << "held " << c.held;
        fields.Store(records);
        EXPECT_EQ(records.value, c.held) << "held " << c.held;
    }
    choice.value(1);
    PartRecords picked;
    picked.value = 0x1234;
    // This record was never loaded through the bindings: the store goes by the selected item alone
    // and replaces 0x1234 with 1.
    fields.Store(picked);
    EXPECT_EQ(picked.value, 1) << "a pick stores its item's value";
}

TEST_F(FieldBindingsTest, AValueInAUnitReadsInTheUnitOfTheMomentAndEmptyMeansUnset)
{
    constexpr int kNative = 0;
    constexpr int kTemperature = 1;
    Fl_Input field(0, 0, 50, 10);
    ValueUnit unit{kTemperature, true, false};
    FieldBindings<PartRecords> fields;
    // The unit is asked for through a function that refers to the local variable, so each later
    // assignment to it takes effect without binding again.
    BindValueInUnit(fields, &field, [](auto& r) -> auto& { return r.value; }, [&unit] { return unit; });

    PartRecords records;
    // A temperature is held in tenths with an offset of 1000: (1215 - 1000) / 10 gives 21.5, and
    // 22 goes back as 22 * 10 + 1000 = 1220.
    records.value = 1215;
    fields.Load(records);
    EXPECT_STREQ(field.value(), "21.5");
    field.value("22");
    fields.Store(records);
    EXPECT_EQ(records.value, 1220);

    // The user picks another unit after the load: the store reads the text in that one.
    unit = {kNative, true, false};
    field.value("1230");
    fields.Store(records);
    // The native unit stores the number as typed; read as a temperature, 1230 would have become
    // 13300.
    EXPECT_EQ(records.value, 1230);

    // The second member now turns the offset off, so 15 is simply 15 tenths.
    unit = {kTemperature, false, false};
    records.value = 15;
    fields.Load(records);
    EXPECT_STREQ(field.value(), "1.5") << "a difference carries no offset";

    records.value = kNoVariableValue;
    fields.Load(records);
    EXPECT_STREQ(field.value(), "");
    // The field is still empty from the load. The 0 makes sure that the unset value found
    // afterwards was written by the store.
    records.value = 0;
    fields.Store(records);
    EXPECT_EQ(records.value, kNoVariableValue);
}

}  // namespace
