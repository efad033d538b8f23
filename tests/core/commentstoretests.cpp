// commentstoretests.cpp — element comments kept as one ordered byte string over the module's store items.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "database/moduledata.h"
#include "database/commentstore.h"

namespace {

// Firmware with 26 text blocks: a store of 312 bytes.
std::unique_ptr<ModuleData> MakeCommentModule(std::int32_t firmware = 0x0E0101)
{
    // The module is built on its own, outside a model, so these tests need neither the model lock
    // nor the error mailbox.
    auto module = std::make_unique<ModuleData>();
    module->Init(7, 21);
    module->identity.hardwareType = 20;
    module->identity.firmwareDate = firmware;
    module->flags |= ModuleFlag::kIdentityDecoded;
    // Items up to 311 are marked, though 26 blocks of 12 bytes use only 227 to 252. The firmware
    // sets the capacity, not the number of known items.
    for (int i = Item::kCommentStoreFirst; i <= 311; ++i)
        module->items[i].status = ItemStatus::kFromFile;   // an empty, known store
    return module;
}

std::vector<std::uint8_t> Store(const ModuleData& m)
{
    // The buffer starts uninitialised, so only the part up to the reported length is copied out.
    std::array<std::uint8_t, kCommentStoreSize> buffer;
    int length = 0;
    EXPECT_TRUE(m.ReadCommentStore(buffer, length));
    return {buffer.begin(), buffer.begin() + length};
}

std::vector<std::uint8_t> CommentBytes(std::string_view text)
{
    // The view carries its own length, so callers pass literals with the s suffix; a plain literal
    // would end at its first zero byte.
    return {text.begin(), text.end()};
}

std::string Comment(const ModuleData& m, std::uint8_t id, std::uint8_t second = 0)
{
    std::string text;
    // An absent comment also succeeds, with an empty text. Only an unknown store makes this check
    // fail.
    EXPECT_TRUE(m.GetCommentById(id, second, text));
    return text;
}

TEST(CommentStore, InsertsInOrderGrowsShrinksAndDeletes)
{
    auto m = MakeCommentModule();
    // The four texts are stored out of order on purpose: entries are kept sorted by id and, where
    // the id is the same, by the second byte.
    ASSERT_TRUE(m->SetCommentById(5, 0, "Hall", true));
    ASSERT_TRUE(m->SetCommentById(2, 0, "Door", true));
    ASSERT_TRUE(m->SetCommentById(250, 7, "Up", true));
    ASSERT_TRUE(m->SetCommentById(250, 3, "Dn", true));
    using namespace std::string_literals;
    // The literals are split because \x takes in all hex digits that follow: written together,
    // \x02 would swallow the D of Door.
    EXPECT_EQ(Store(*m), CommentBytes("A\x02" "Door\0\x05" "Hall\0\xFA\x03" "Dn\0\xFA\x07" "Up\0"s));

    // Growing from 4 to 10 letters moves the later entries back by 6 bytes; the shrinking below
    // pulls them forward by 9.
    ASSERT_TRUE(m->SetCommentById(2, 0, "Front door", true));
    EXPECT_EQ(Store(*m), CommentBytes("A\x02" "Front door\0\x05" "Hall\0\xFA\x03" "Dn\0\xFA\x07" "Up\0"s));
    ASSERT_TRUE(m->SetCommentById(2, 0, "D", true));
    EXPECT_EQ(Store(*m), CommentBytes("A\x02" "D\0\x05" "Hall\0\xFA\x03" "Dn\0\xFA\x07" "Up\0"s));
    ASSERT_TRUE(m->SetCommentById(5, 0, "", false));
    EXPECT_EQ(Store(*m), CommentBytes("A\x02" "D\0\xFA\x03" "Dn\0\xFA\x07" "Up\0"s));
    EXPECT_EQ(Comment(*m, 250, 7), "Up");
    EXPECT_EQ(Comment(*m, 5), "");
    ASSERT_TRUE(m->SetCommentById(5, 0, "", false)) << "deleting what is not there changes nothing";
    EXPECT_EQ(Store(*m), CommentBytes("A\x02" "D\0\xFA\x03" "Dn\0\xFA\x07" "Up\0"s));
}

TEST(CommentStore, OverCapacityRefusesAndChangesNothing)
{
    auto m = MakeCommentModule();
    ASSERT_TRUE(m->SetCommentById(1, 0, std::string(300, 'x'), true));
    const std::vector<std::uint8_t> before = Store(*m);
    // Comparing whole items covers their status too, so a refused change may not leave an edit
    // mark behind.
    const auto items = m->items;
    // 303 bytes are in use and this entry needs 1 + 20 + 1, which makes 325 and passes 312.
    EXPECT_FALSE(m->SetCommentById(2, 0, std::string(20, 'y'), true));
    EXPECT_FALSE(m->SetCommentById(1, 0, std::string(320, 'z'), true)) << "a longer text that does not fit";
    EXPECT_EQ(Store(*m), before);
    EXPECT_EQ(m->items, items);
    // 1 + 1 + 309 + 1 = 312. The old entry's bytes are given back first, and no room is needed for
    // an end mark.
    ASSERT_TRUE(m->SetCommentById(1, 0, std::string(309, 'w'), true)) << "exactly the capacity";
    EXPECT_EQ(Store(*m).size(), 312u);

    auto none = MakeCommentModule(0x080700);   // no text blocks
    EXPECT_FALSE(none->SetCommentById(1, 0, "x", true));
}

TEST(CommentStore, EndMarkBehindAFullItem)
{
    auto m = MakeCommentModule();
    // 'A', id, 9 characters, 0x00: exactly 12 bytes, one item.
    ASSERT_TRUE(m->SetCommentById(1, 0, "123456789", true));
    // The text bytes of an item begin at data[2], so the end mark is the first text byte of the
    // second item.
    EXPECT_EQ(m->items[228].data[2], 0xFF);
    EXPECT_TRUE(m->items[228].status & ItemStatus::kEdited);
    EXPECT_FALSE(m->items[228].status & ItemStatus::kToWrite) << "it held the end mark already";
    EXPECT_TRUE(m->items[227].status & ItemStatus::kToWrite);
    // Comparing with the whole mask demands that all its bits are set, not just one of them.
    EXPECT_EQ(m->flags & ModuleFlag::kEditMarks, ModuleFlag::kEditMarks);
}

TEST(CommentStore, UnchangedItemsAreNotWrittenAgain)
{
    auto m = MakeCommentModule();
    ASSERT_TRUE(m->SetCommentById(1, 0, std::string(20, 'a'), true));
    ASSERT_TRUE(m->SetCommentById(9, 0, "b", true));
    // Wipes the marks left by the setup, so what is found afterwards comes from the last change
    // alone.
    for (int i = 227; i <= 311; ++i)
        m->items[i].status = ItemStatus::kFromFile;
    // The first entry fills bytes 1 to 22, id 9 sits at 23 and its letter at 24. 24 / 12 = 2,
    // counted from item 227, is item 229.
    ASSERT_TRUE(m->SetCommentById(9, 0, "c", true));   // byte 24: the third item
    EXPECT_EQ(m->items[227].status, ItemStatus::kFromFile);
    EXPECT_EQ(m->items[228].status, ItemStatus::kFromFile);
    EXPECT_TRUE(m->items[229].status & ItemStatus::kToWrite);
}

TEST(CommentStore, UnknownOrForeignStores)
{
    auto unread = MakeCommentModule();
    // A single item without a status is enough to make the store unknown.
    unread->items[227].status = 0;
    std::string text;
    EXPECT_FALSE(unread->GetCommentById(1, 0, text));
    EXPECT_FALSE(unread->SetCommentById(1, 0, "x", true)) << "an unknown store is never written over";

    auto foreign = MakeCommentModule();
    // Behind the wrong mark stands a well-formed entry for id 1 with the text q, which a search
    // that ignored the mark would find.
    foreign->items[227].data[2] = 'B';
    foreign->items[227].data[3] = 0x01;
    foreign->items[227].data[4] = 'q';
    foreign->items[227].data[5] = 0x00;
    EXPECT_EQ(Comment(*foreign, 1), "") << "a store without its mark is empty";
    EXPECT_TRUE(foreign->SetCommentById(1, 0, "", false));
    EXPECT_EQ(foreign->items[227].data[2], 'B') << "deleting from it changes nothing";
    // The first real text starts the store afresh: the mark is written and the old q is gone.
    ASSERT_TRUE(foreign->SetCommentById(1, 0, "new", true));
    using namespace std::string_literals;
    EXPECT_EQ(Store(*foreign), CommentBytes("A\x01new\0"s));
}

TEST(CommentStore, TextsTravelInTheModulesCodePage)
{
    auto m = MakeCommentModule();
    // In one byte per letter ü is 0xFC and ÿ would be 0xFF. ÿ is left out, and the space before it
    // stays.
    ASSERT_TRUE(m->SetCommentById(3, 0, "Küche ÿ", true));
    using namespace std::string_literals;
    EXPECT_EQ(Store(*m), CommentBytes("A\x03K\xFC" "che \0"s)) << "0xFF would end the store";
    EXPECT_EQ(Comment(*m, 3), "Küche ");
    // The store takes longer texts, such as the 309 letters above, but this one comes back cut to
    // 100.
    ASSERT_TRUE(m->SetCommentById(4, 0, std::string(120, 'x'), true));
    EXPECT_EQ(Comment(*m, 4).size(), 100u);
}

TEST(CommentStore, ElementCoordinatesAndKeyDeletion)
{
    auto m = MakeCommentModule();
    ASSERT_TRUE(m->SetElementComment(13, 1, 2, 0, 0, "key"));
    ASSERT_TRUE(m->SetElementComment(14, 1, 2, 1, 0, "action"));
    ASSERT_TRUE(m->SetElementComment(15, 1, 2, 1, 2, "command"));
    ASSERT_TRUE(m->SetElementComment(13, 1, 3, 0, 0, "other key"));
    std::string text;
    ASSERT_TRUE(m->GetElementComment(15, 1, 2, 1, 2, text));
    EXPECT_EQ(text, "command");
    EXPECT_FALSE(m->GetElementComment(99, 0, 0, 0, 0, text)) << "no such element";
    // Setting a kind that has no place reports success, while reading it reports failure.
    EXPECT_TRUE(m->SetElementComment(99, 0, 0, 0, 0, "x"));

    // Removes the key's own comment together with those of its actions and commands; the key next
    // to it, 1 and 3, keeps its text.
    m->DeleteKeyComments(1, 2);
    for (auto [kind, b, c] : {std::array{13, 0, 0}, std::array{14, 1, 0}, std::array{15, 1, 2}}) {
        ASSERT_TRUE(m->GetElementComment(kind, 1, 2, b, c, text));
        EXPECT_EQ(text, "") << kind;
    }
    ASSERT_TRUE(m->GetElementComment(13, 1, 3, 0, 0, text));
    EXPECT_EQ(text, "other key");
}

TEST(CommentStore, FindReportsTheInsertionPoint)
{
    using namespace std::string_literals;
    const std::vector<std::uint8_t> store = CommentBytes("A\x02" "a\0\x05" "b\0\xFA\x03" "c\0"s);
    int position = 0;
    // The entries start at bytes 1, 4 and 7. Id 4 belongs before id 5, so the position is 4; id 1
    // belongs right behind the mark, and 250 with 9 at the end.
    EXPECT_EQ(FindCommentEntry(store, 4, 0, position), nullptr);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(FindCommentEntry(store, 1, 0, position), nullptr);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(FindCommentEntry(store, 250, 9, position), nullptr);
    EXPECT_EQ(position, static_cast<int>(store.size()));
    // On a hit the result points behind the two header bytes 0xFA and 0x03, to the text itself.
    const std::uint8_t* text = FindCommentEntry(store, 250, 3, position);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, 'c');
    // An entry whose closing zero is missing is not returned, even though its id matches.
    const std::vector<std::uint8_t> cut = CommentBytes("A\x02" "abc"s);   // no end of entry
    EXPECT_EQ(FindCommentEntry(cut, 2, 0, position), nullptr);
}

}  // namespace
