// commentaccesstests.cpp — element names, element comments and group names through the locked model.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/elementname.h"
#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/codecs/commandrecord.h"
#include "database/comments/commentlines.h"
#include "database/modelbusoperations.h"
#include "database/comments/commentaccess.h"
#include "database/modelcomponents.h"
#include "tests/support/languagefixture.h"
#include "tests/support/workingfolder.h"

namespace {

// Tests the naming of elements and the storing and reading of their comments and of group names
// through functions that take the whole model. A table drives the name formatter on its own. The
// fixture then builds one segment with a coupler and a module, and its tests write through the
// model, read back and compare texts, store lengths and free room. A comment that does not fit is
// reported in the shared ErrorMailbox, which the fixture empties before and after a test. Calls
// ending in Unlocked run inside a scope that holds the model lock, the others outside it.
struct NameCase {
    int kind, number, sub, third, fourth;
    const char* name;
};

// The inputs count from 0, the texts from 1. {14, 9, 7, 1, 0} gives J for 9, 8 for 7 and 2 for 1,
// so J8.2. For kind 15 the last number picks the closing text: 0 gives T297, 1 gives T299 and 2
// gives T300. Kinds 0 and 16 have no name and give an empty string.
const NameCase kNameCases[] = {
    {1, 0, 0, 0, 0, "T275 1"},
    {4, 2, 0, 0, 0, "T353 3"},            // the text is the format
    {6, 3, 0, 0, 0, "T2318 4"},
    {7, 1, 2, 0, 0, "T340 2 T294 3"},
    {12, 1, 4, 0, 0, "T2348 2 T2349 5"},
    {13, 2, 4, 0, 0, "T289 C5"},
    {14, 9, 7, 1, 0, "T289 J8.2"},
    {15, 0, 0, 0, 0, "T289 A1,1 T297"},
    {15, 5, 3, 1, 1, "T289 F4,2 T299"},
    {15, 0, 0, 0, 2, "T289 A1,1 T300"},
    {15, 40, 0, 0, 0, "T289 ?1,1 T297"},  // no such key table: never a stray byte
    {0, 1, 1, 0, 0, ""},
    {16, 1, 1, 0, 0, ""},
};

TEST(ElementNames, EachKindShowsItsTextAndNumbersFromOne)
{
    // The expected names contain the fixture's T texts, so these are put in place before the first
    // name is formatted.
    UseFixtureLanguageTexts();
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        EXPECT_EQ(FormatElementName(c.kind, c.number, c.sub, c.third, c.fourth), c.name);
    }
}

std::vector<std::unique_ptr<ErrorMessage>> TakeErrors()
{
    std::vector<std::unique_ptr<ErrorMessage>> taken;
    std::unique_ptr<ErrorMessage> message;
    // Pops until the mailbox is empty and passes the ownership of the messages to the vector. A
    // caller that drops the result simply clears the mailbox.
    while (ErrorMailbox.TryPop(message))
        taken.push_back(std::move(message));
    return taken;
}

// Segment 7 with coupler 20 and module 30, both with an empty, known comment store; the
// module's firmware gives it 26 text blocks (312 bytes).
class CommentAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        TakeErrors();
        // The segment comes first because the modules are created inside it. A failed ASSERT in
        // SetUp also keeps the test body from running.
        ASSERT_TRUE(model.CreateSegment(7, 20));
        auto lock = model.Lock();
        AddModule(7, 20, 33, 0x210101, true);
        AddModule(7, 30, 20, 0x0E0101, true);
    }
    void TearDown() override { TakeErrors(); }

    ModuleData& AddModule(int segment, int id, std::uint8_t type, std::int32_t firmware, bool storeKnown)
    {
        // The caller must hold the model lock. The model keeps the module; the returned reference
        // only points into it.
        ModuleData* module = model.CreateModuleUnlocked(segment, id);
        module->identity.hardwareType = type;
        module->identity.firmwareDate = firmware;
        // Type and firmware are set directly, not decoded from item bytes, so the flag that says
        // they are decoded is set by hand.
        module->flags |= ModuleFlag::kIdentityDecoded;
        if (storeKnown) {
            // A status makes the items known while their data stays untouched, which reads as an
            // empty store. Without it, reading a comment fails.
            for (int i = Item::kCommentStoreFirst; i <= Item::kCommentStoreLast; ++i)
                module->items[i].status = ItemStatus::kFromFile;
        }
        return *module;
    }

    // Declared before the model and therefore destroyed after it, so the folder outlasts the
    // model.
    ScopedWorkingFolder folder_{"comments"};
    AllModuleData model;
};

TEST_F(CommentAccess, ElementCommentsGoThroughTheStoreAndFitTheCallersField)
{
    SetElementComment(model, 7, 30, 1, 0, 0, "Küche");
    SetSubElementComment(model, 7, 30, 15, 1, 2, 1, 2, "lang");

    std::string text;
    EXPECT_TRUE(GetElementComment(model, 7, 30, 1, 0, 0, text));
    EXPECT_EQ(text, "Küche");
    EXPECT_TRUE(GetSubElementComment(model, 7, 30, 15, 1, 2, 1, 2, text));
    EXPECT_EQ(text, "lang");
    EXPECT_TRUE(GetSubElementComment(model, 7, 30, 15, 1, 2, 1, 1, text));
    EXPECT_EQ(text, "") << "a neighbouring command has no comment";

    // The limit counts a closing zero byte, so 3 leaves two bytes for text. K takes one and ü
    // takes two in UTF-8, so only K fits.
    EXPECT_TRUE(GetElementComment(model, 7, 30, 1, 0, 0, text, 3));
    EXPECT_EQ(text, "K") << "two bytes of room never split the umlaut";
    // A limit of 0 has no room even for the closing zero: the call fails and still clears the
    // text.
    EXPECT_FALSE(GetElementComment(model, 7, 30, 1, 0, 0, text, 0));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(GetElementComment(model, 7, 30, 99, 0, 0, text)) << "a kind without a place in the store";

    // 'A', output 1's entry (id, "Küche" in one byte per letter, 0), the key command's (250,
    // its second byte, "lang", 0).
    std::array<std::uint8_t, kCommentStoreSize> store;
    int length = 0;
    ASSERT_TRUE(ReadCommentStore(model, 7, 30, store, length));
    // One mark byte, 1 + 5 + 1 bytes for the output and 2 + 4 + 1 for the key command make 15.
    EXPECT_EQ(length, 1 + 7 + 7);
    EXPECT_EQ(store[0], 'A');
    // 312 - 15 - 1 = 296: the free room is one byte less than the plain remainder.
    EXPECT_EQ(GetFreeCommentBytes(model, 7, 30), 312 - length - 1);

    SetElementComment(model, 7, 30, 1, 0, 0, "");
    EXPECT_TRUE(GetElementComment(model, 7, 30, 1, 0, 0, text));
    EXPECT_EQ(text, "") << "an empty text deletes";
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(CommentAccess, MissingModulesReadEmptyAndUnknownStoresFail)
{
    // The old text shows that a successful read without a module still clears the output.
    std::string text = "old";
    EXPECT_TRUE(GetElementComment(model, 7, 99, 1, 0, 0, text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(GetSubElementComment(model, 9, 30, 15, 0, 0, 0, 0, text));
    std::array<std::uint8_t, kCommentStoreSize> store;
    // Junk in the buffer and the length shows that the call resets them and does not leave them as
    // they were.
    store.fill(0xAA);
    int length = 5;
    EXPECT_TRUE(ReadCommentStore(model, 7, 99, store, length));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(store[0], 0);
    EXPECT_TRUE(SetCommentById(model, 7, 99, 5, 0, "x"));
    EXPECT_EQ(GetFreeCommentBytes(model, 7, 99), 0);
    SetElementComment(model, 7, 99, 1, 0, 0, "x");
    EXPECT_TRUE(TakeErrors().empty()) << "nothing to report for a module that is not there";

    {
        auto lock = model.Lock();
        AddModule(7, 31, 20, 0x0E0101, false);
        AddModule(7, 32, 20, 0x070101, true);   // firmware without text blocks
    }
    // A module that exists but has an unread store is a failure, unlike a missing module, so a
    // caller can tell unknown comments from none.
    EXPECT_FALSE(GetElementComment(model, 7, 31, 1, 0, 0, text)) << "the store was never read";
    EXPECT_FALSE(ReadCommentStore(model, 7, 31, store, length));
    // With a capacity of 0, capacity - length - 1 would be negative; the result stops at 0.
    EXPECT_EQ(GetFreeCommentBytes(model, 7, 32), 0) << "no room, not less than none";
}

TEST_F(CommentAccess, AFullStoreIsReportedWithTheElementsName)
{
    // Mark, id, 300 letters and closing zero use 303 bytes, and 312 - 303 - 1 = 8 stay free.
    ASSERT_TRUE(SetCommentById(model, 7, 30, 2, 0, std::string(300, 'x')));
    EXPECT_EQ(GetFreeCommentBytes(model, 7, 30), 8);

    // Twenty characters need at least 22 bytes with id and closing zero, and 303 + 22 passes 312.
    // The refusal is checked through the mailbox.
    SetElementComment(model, 7, 30, 7, 1, 2, "twenty characters...");
    std::string text;
    EXPECT_TRUE(GetElementComment(model, 7, 30, 7, 1, 2, text));
    EXPECT_EQ(text, "") << "the store is left as it was";
    std::vector<std::unique_ptr<ErrorMessage>> errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->Severity(), kError);
    EXPECT_TRUE(errors[0]->Detail().ends_with("M30 : T340 2 T294 3")) << errors[0]->Detail();
    EXPECT_EQ(errors[0]->Detail().find("S7"), std::string::npos) << "one segment: no segment prefix";

    // With two segments the module number alone no longer says which module is meant, so the next
    // message gains the S7 prefix.
    ASSERT_TRUE(model.CreateSegment(9, 40));
    SetSubElementComment(model, 7, 30, 15, 0, 0, 0, 1, "twenty characters...");
    errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0]->Detail().ends_with("S7 M30 : T289 A1,1 T299")) << errors[0]->Detail();
}

TEST_F(CommentAccess, GroupNamesLiveInTheCouplersStore)
{
    const std::uint32_t flagsBefore = GetSegmentFlags(model, 7, 0xFFFFFFFF);
    // A group name is the entry with id 253 and the group number as second byte, so groups 9 and 1
    // have separate entries.
    ASSERT_TRUE(SetCommentById(model, 7, 20, 253, 9, "Licht"));
    ASSERT_TRUE(SetCommentById(model, 7, 20, 253, 1, "Erste"));
    EXPECT_EQ(GetSegmentFlags(model, 7, 0xFFFFFFFF), flagsBefore) << "storing by id marks no segment";

    std::string name;
    EXPECT_TRUE(GetGroupName(model, 7, 9, name));
    EXPECT_EQ(name, "Licht");
    EXPECT_TRUE(GetGroupName(model, 7, 0, name));
    EXPECT_EQ(name, "Erste") << "group 0 reads as group 1";
    // A group without an entry is a success with an empty name; only a coupler store that was
    // never read makes the lookup fail below.
    EXPECT_TRUE(GetGroupName(model, 7, 10, name));
    EXPECT_EQ(name, "");
    EXPECT_TRUE(GetGroupName(model, 7, 9, name, 4));
    EXPECT_EQ(name, "Lic");
    EXPECT_FALSE(GetGroupName(model, 7, 9, name, 0));
    {
        auto lock = model.Lock();
        EXPECT_TRUE(GetGroupNameUnlocked(model, 7, 9, name));
        EXPECT_EQ(name, "Licht");
    }

    ASSERT_TRUE(model.CreateSegment(9, 40));
    EXPECT_TRUE(GetGroupName(model, 9, 9, name)) << "a segment whose coupler is not in the project";
    EXPECT_EQ(name, "");
    {
        // Once the coupler exists with an unread store, the same lookup that just succeeded with
        // an empty name has to fail.
        auto lock = model.Lock();
        AddModule(9, 40, 33, 0x210101, false);
    }
    EXPECT_FALSE(GetGroupName(model, 9, 9, name)) << "the coupler's store was never read";
}

}  // namespace

TEST_F(CommentAccess, CommentLinesJoinWithinTheirWidth)
{
    SetElementComment(model, 7, 30, CommentKind::kRelay, 0, 0, "ABCDEFGHIJK");
    SetElementComment(model, 7, 30, CommentKind::kRelay, 1, 0, "1234567");
    SetElementComment(model, 7, 30, CommentKind::kRelay, 2, 0, "A");
    SetElementComment(model, 7, 30, CommentKind::kRelay, 3, 0, "B");
    SetElementComment(model, 7, 30, CommentKind::kRelay, 4, 0, "ABC");
    const ModuleIdentity identity = *GetModuleIdentity(model, 7, 30);
    CommentLineCollector lines(model, 7, 30, &identity);
    // Four pairs become four lines. For the first, (20 - 3) / 2 = 8 gives eight letters, then the
    // separator and five digits. Relay 5 has no comment but the separator stays; with relays 6 and
    // 7 both empty there is no separator either.
    for (int relay = 0; relay < 8; relay += 2) {
        lines.Add(20, CommentKind::kRelay, relay, 0);
        lines.Add(20, CommentKind::kRelay, relay + 1, 0);
        lines.JoinLast(20, 2);
    }
    // 11 + 3 + 7 passes 20: each part gets (20 - 3) / 2 characters, the separator counted in the second.
    EXPECT_EQ(lines.Lines(), (std::vector<std::string>{"ABCDEFGH / 12345", "A / B", "ABC / ", ""}));
}

TEST_F(CommentAccess, CommentLinesKeepTheirPlaceButSkipVariablesOfOldModules)
{
    {
        auto lock = model.Lock();
        // Firmware 0x200101 lies above 0x160901, from which variable comments count; module 30
        // with 0x0E0101 lies below it.
        AddModule(7, 31, 20, 0x200101, true);
    }
    SetElementComment(model, 7, 30, CommentKind::kOutput, 1, 0, "Lamp");
    SetElementComment(model, 7, 31, CommentKind::kVariable, 0, 0, "Count");
    const ModuleIdentity old = *GetModuleIdentity(model, 7, 30);
    CommentLineCollector oldLines(model, 7, 30, &old);
    oldLines.Add(40, CommentKind::kOutput, 0, 0);    // no comment: an empty line
    oldLines.Add(40, CommentKind::kVariable, 0, 0);  // no variable comments before 0x160901: no line
    oldLines.Add(40, CommentKind::kOutput, -1, 0);   // nothing chosen: an empty line
    oldLines.Add(40, CommentKind::kOutput, 1, 0);
    EXPECT_EQ(oldLines.Lines(), (std::vector<std::string>{"", "", "Lamp"}));

    const ModuleIdentity current = *GetModuleIdentity(model, 7, 31);
    CommentLineCollector counting(model, 7, 31, &current);
    EXPECT_EQ(TargetCommentLines(counting, false, CommandCategory::kCounting, 0, 0), std::vector<std::string>{"Count"});
    CommentLineCollector group(model, 7, 31, &current);
    // The same target that gave one line with false as second argument gives none with true.
    EXPECT_TRUE(TargetCommentLines(group, true, CommandCategory::kCounting, 0, 0).empty());
    CommentLineCollector none(model, 7, 31, nullptr);
    // Without an identity there is no firmware to compare, and the variable gets no line, not even
    // an empty one.
    none.Add(40, CommentKind::kVariable, 0, 0);
    EXPECT_TRUE(none.Lines().empty());
}
