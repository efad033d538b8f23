// commentstore.cpp — the comments of a module's elements, kept as one byte string over items 227-311.
#include "database/commentstore.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/textencoding.h"
#include "common/userinterface.h"
#include "database/commentelementid.h"
#include "database/moduledata.h"

namespace {

// Reads, searches and rewrites the comments of a module as one string of bytes spread over its
// store items. The string starts with a format mark, followed by entries of id, an optional second
// byte, the text and a zero, kept in order of id and second byte; 0xFF ends the string. Reading
// gathers the bytes into a buffer, and the entry functions walk that copy. A change edits the copy
// and writes it back as a whole, but marks only items whose bytes differ. Element coordinates are
// first turned into an id pair by EncodeCommentElementId.
constexpr int kStoreFirstItem = Item::kCommentStoreFirst;
constexpr int kBytesPerItem = 12;
// An item's comment bytes are bytes 2 to 13 of its data.
constexpr int kFirstByte = 2;
constexpr std::uint8_t kFormatMark = 'A';
constexpr std::uint8_t kEnd = 0xFF;
constexpr std::size_t kMaxCommentChars = 100;

// Ids 250-252 address sub-elements; 253 is a group's name, its second byte the group.
bool HasSecondByte(std::uint8_t id)
{
    return id >= 250 && id <= 253;
}

// The entry at `pos`: its id, second byte, text start and the position behind its 0x00;
// false when the store ends inside the entry.
struct Entry {
    // Text and next are offsets from the start of the store, not pointers; second stays 0 for ids
    // without a second byte.
    std::uint8_t id = 0;
    std::uint8_t second = 0;
    int text = 0;
    int next = 0;
};

// Example: in the bytes 'A', 1, 'H', 'i', 0 the entry at 1 has id 1, its text at 2 and next at 5.
bool ParseEntry(std::span<const std::uint8_t> store, int pos, Entry& entry)
{
    const int length = static_cast<int>(store.size());
    if (pos >= length)
        return false;
    entry.id = store[static_cast<std::size_t>(pos)];
    int at = pos + 1;
    entry.second = 0;
    if (HasSecondByte(entry.id)) {
        if (at >= length)
            return false;
        entry.second = store[static_cast<std::size_t>(at++)];
    }
    entry.text = at;
    // Accepting an entry only when its zero is found lets callers read the text as a C string
    // without running past the store.
    while (at < length && store[static_cast<std::size_t>(at)] != 0)
        ++at;
    if (at >= length)
        return false;
    entry.next = at + 1;
    return true;
}

bool StartsWithMark(std::span<const std::uint8_t> store)
{
    return !store.empty() && store[0] == kFormatMark;
}

}  // namespace

// Gives the text of the matching entry, or null. Position then tells where a new entry belongs:
// with ids 1 and 5 stored, a search for 3 leaves it just behind entry 1. The walk starts behind
// the format mark without checking for it, so the caller has to. A second byte of 0 matches the
// first entry of the id, whatever its second byte.
const std::uint8_t* FindCommentEntry(std::span<const std::uint8_t> store, std::uint8_t id, std::uint8_t second,
                                     int& position)
{
    position = 1;
    Entry entry;
    for (int pos = 1; ParseEntry(store, pos, entry); pos = entry.next) {
        if (entry.id == id && (second == 0 || entry.second == second))
            return store.data() + entry.text;
        // Entries stay ordered by id and then by second byte.
        if (entry.id < id || (second != 0 && entry.id == id && entry.second < second))
            position = entry.next;
    }
    return nullptr;
}

void VisitCommentEntries(std::span<const std::uint8_t> store,
                         const std::function<void(std::uint8_t, std::uint8_t, std::string_view)>& visit)
{
    if (!StartsWithMark(store))
        return;
    Entry entry;
    // The view handed out covers the raw stored bytes up to the zero, without conversion, and
    // points into the store, so it is valid only as long as the store is.
    for (int pos = 1; ParseEntry(store, pos, entry); pos = entry.next)
        visit(entry.id, entry.second, reinterpret_cast<const char*>(store.data() + entry.text));
}

bool ModuleData::ReadCommentStore(std::span<std::uint8_t, kCommentStoreSize> buffer, int& length) const
{
    std::ranges::fill(buffer, std::uint8_t{0});
    length = 0;
    for (int i = kStoreFirstItem; i <= Item::kCommentStoreLast; ++i) {
        const ModuleItem& item = items[static_cast<std::size_t>(i)];
        // An unknown item makes the read fail only if it comes before the end byte; items behind
        // the end need not be known.
        if (!item.IsKnown())
            return false;
        for (int b = kFirstByte; b < kFirstByte + kBytesPerItem; ++b) {
            if (item.data[static_cast<std::size_t>(b)] == kEnd)
                return true;
            buffer[static_cast<std::size_t>(length++)] = item.data[static_cast<std::size_t>(b)];
        }
    }
    return true;
}

void ModuleData::WriteCommentStore(std::span<const std::uint8_t> store)
{
    const int length = static_cast<int>(std::min<std::size_t>(store.size(), kCommentStoreSize - 1));
    int item = kStoreFirstItem;
    for (int from = 0; from < length; from += kBytesPerItem, ++item) {
        std::array<std::uint8_t, kBytesPerItem> piece;
        // Filling with 0xFF first gives a partly used last item its end mark: of 30 bytes the
        // third item takes 6, and the rest of it stays 0xFF.
        piece.fill(kEnd);
        const int count = std::min(kBytesPerItem, length - from);
        std::copy_n(store.begin() + from, count, piece.begin());
        ModuleItem& target = items[static_cast<std::size_t>(item)];
        // Unchanged items are not marked, so a small change does not send the whole store for
        // writing. Items behind the new end keep their old bytes, which readers never reach.
        if (!std::equal(piece.begin(), piece.end(), target.data.begin() + kFirstByte)) {
            std::ranges::copy(piece, target.data.begin() + kFirstByte);
            target.MarkEdited(true);
        }
    }
    // A store that fills its last item exactly ends in the first byte of the next one; the last
    // store item has no successor of its own.
    if (length % kBytesPerItem == 0 && item <= Item::kCommentStoreLast) {
        ModuleItem& next = items[static_cast<std::size_t>(item)];
        // Example: 24 bytes fill two items, so the third gets the end byte. It is marked for
        // writing if that byte changes, or if a write was already pending, which must not be lost.
        const bool toWrite = next.data[kFirstByte] != kEnd || (next.status & ItemStatus::kToWrite);
        next.data[kFirstByte] = kEnd;
        next.MarkEdited(toWrite);
    }
    flags |= ModuleFlag::kEditMarks;
}

bool ModuleData::GetCommentById(std::uint8_t id, std::uint8_t second, std::string& utf8) const
{
    utf8.clear();
    std::array<std::uint8_t, kCommentStoreSize> buffer;
    int length = 0;
    if (!ReadCommentStore(buffer, length))
        return false;
    const auto store = std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(length));
    // A store without the mark holds no comments, which is a valid answer and not a failure.
    if (!StartsWithMark(store))
        return true;
    int position = 0;
    const std::uint8_t* text = FindCommentEntry(store, id, second, position);
    if (!text)
        return true;
    const std::string raw(reinterpret_cast<const char*>(text));
    utf8 = CodePageToUtf8(Utf8UmlautsToLatin1(raw));
    if (CountUtf8Chars(utf8) > static_cast<int>(kMaxCommentChars)) {
        std::string cut;
        // The limit is 100 characters, not bytes, so the text is copied character by character. A
        // byte that cannot be decoded still advances by one and counts as a character.
        for (std::size_t pos = 0, chars = 0; pos < utf8.size() && chars < kMaxCommentChars; ++chars) {
            std::uint16_t code = 0;
            const int used = std::max(1, DecodeUtf8Char(std::string_view(utf8).substr(pos), code));
            cut.append(utf8, pos, static_cast<std::size_t>(used));
            pos += static_cast<std::size_t>(used);
        }
        utf8 = std::move(cut);
    }
    return true;
}

// Stores or deletes one entry. The checks all work on a copy, and the items are written only at
// the very end, so a refusal leaves the module's comments as they were.
bool ModuleData::SetCommentById(std::uint8_t id, std::uint8_t second, std::string_view utf8, bool set)
{
    // The capacity covers the whole string, with the mark, ids and zeros, and not just the texts.
    const int capacity = kBytesPerItem * GetIdentity()->GetTextBlockCount();
    std::array<std::uint8_t, kCommentStoreSize> buffer;
    int length = 0;
    // A store that is not fully known would be written back over the module's own comments.
    if (!ReadCommentStore(buffer, length))
        return false;
    std::vector<std::uint8_t> store(buffer.begin(), buffer.begin() + length);
    if (!StartsWithMark(store)) {
        // Without a mark there is nothing to delete; for a new comment the unmarked content is
        // dropped and a fresh store begun.
        if (!set)
            return true;
        store.clear();
        store.push_back(kFormatMark);
    }

    // Ids 250-253 always carry a second byte and no other id does; the walk relies on it.
    if (HasSecondByte(id) != (second != 0))
        return false;
    std::vector<std::uint8_t> entry;
    if (set) {
        std::vector<char> text(static_cast<std::size_t>(std::max(capacity, 0)));
        const int written = Utf8ToCodePageBounded(utf8, text);
        if (written < 0)
            return false;
        entry.push_back(id);
        if (second != 0)
            entry.push_back(second);
        // 0x00 ends an entry and 0xFF the store: neither may stand inside a text.
        for (int i = 0; i < written; ++i) {
            const auto c = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
            if (c != 0 && c != kEnd)
                entry.push_back(c);
        }
        entry.push_back(0);
    }

    // When nothing is found, position is the ordered place for the new entry, and the empty range
    // at the end makes the length calculation below subtract nothing.
    int position = 0;
    const std::uint8_t* found = FindCommentEntry(store, id, second, position);
    auto erasedFrom = store.end();
    auto erasedTo = store.end();
    if (found) {
        Entry old;
        // Steps back from the text to the entry's id: a text at offset 7 starts its entry at 5 for
        // id 250, but at 6 for id 1.
        const int start = static_cast<int>(found - store.data()) - (HasSecondByte(id) ? 2 : 1);
        if (!ParseEntry(store, start, old))
            return false;
        erasedFrom = store.begin() + start;
        erasedTo = store.begin() + old.next;
        // A replacement goes where the old entry stood, which keeps the order.
        position = start;
    } else if (!set) {
        return true;
    }
    // The room of the old entry counts as free: 90 bytes less an old entry of 10 plus a new one of
    // 15 make 95, which fits the 96 bytes of eight blocks.
    const std::ptrdiff_t newLength = static_cast<std::ptrdiff_t>(store.size()) - (erasedTo - erasedFrom) +
                                     static_cast<std::ptrdiff_t>(entry.size());
    if (newLength > capacity)
        return false;
    // Position stays valid after erasing, since it is the start of the erased range; the iterators
    // do not, so the insertion begins from a fresh one.
    if (found)
        store.erase(erasedFrom, erasedTo);
    store.insert(store.begin() + position, entry.begin(), entry.end());
    WriteCommentStore(store);
    return true;
}

bool ModuleData::GetElementComment(int kind, int n, int a, int b, int c, std::string& utf8) const
{
    utf8.clear();
    const CommentElementId element = EncodeCommentElementId(kind, n, a, b, c);
    // An element without an id gives false, unlike an element that has an id but no comment.
    return element.id != 0 && GetCommentById(element.id, element.second, utf8);
}

void ModuleData::BackupElementComment(int kind, int n, int a, int b, int c, int key) const
{
    const CommentElementId element = EncodeCommentElementId(kind, n, a, b, c);
    std::string kept;
    if (element.id != 0)
        GetCommentById(element.id, element.second, kept);
    // An absent or unreadable comment is handed over as an empty text, together with the id pair.
    Ui().KeepCommentForUndo(key, element.id, element.second, kept);
}

bool ModuleData::SetElementComment(int kind, int n, int a, int b, int c, std::string_view utf8)
{
    const CommentElementId element = EncodeCommentElementId(kind, n, a, b, c);
    // An element without an id has nowhere to keep a comment, so this reports success and changes
    // nothing.
    return element.id == 0 || SetCommentById(element.id, element.second, utf8, !utf8.empty());
}

// Deletes nine comments: the key's own, its two sub-entries and three commands under each. For
// table 0, key 1 these are ids 104, 105 and 106, and id 250 with second bytes 7 to 12.
void ModuleData::DeleteKeyComments(int table, int key)
{
    SetElementComment(13, table, key, 0, 0, {});
    for (int action = 0; action < 2; ++action) {
        SetElementComment(14, table, key, action, 0, {});
        for (int command = 0; command < 3; ++command)
            SetElementComment(15, table, key, action, command, {});
    }
}
