// treerowindex.cpp — the project tree's rows by segment and module, and its name groups by parent and word.
#include "ui/projecttree/treerowindex.h"

#include <charconv>
#include <string_view>

#include <FL/Fl_Tree_Item.H>

namespace {

// Segment 0..255 and module -1..255 side by side; false for ids outside those.
bool RowKey(int segment, int module, std::size_t& key)
{
    if (segment < 0 || segment > 255 || module < -1 || module > 255)
        return false;
    // Module -1 takes the first slot of its segment, so 257 of each 512 slots are used and no two
    // segments overlap: segment 2 has its own row at 1024 and its module 5 at 1030.
    key = static_cast<std::size_t>(segment * 512 + module + 1);
    return true;
}

bool ReadTreeNumber(std::string_view text, int& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: an empty field, a leading blank or "12a" is refused,
    // though "12a" has already put 12 into value.
    return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

bool TreeRowIds(const char* label, int& segment, int& module)
{
    if (label == nullptr)
        return false;
    const std::string_view text(label);
    const std::size_t last = text.rfind('\t');
    // A tab in first place leaves no segment field, and last - 1 below would wrap round.
    if (last == std::string_view::npos || last == 0)
        return false;
    const std::size_t before = text.rfind('\t', last - 1);
    // With a single tab the segment field starts at the label's beginning.
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    // The module is read first, so it may have changed even when the result is false.
    return ReadTreeNumber(text.substr(last + 1), module) && ReadTreeNumber(text.substr(start, last - start), segment);
}

Fl_Tree_Item* TreeRowIndex::Row(int segment, int module) const
{
    std::size_t key = 0;
    return RowKey(segment, module, key) && key < rows_.size() ? rows_[key] : nullptr;
}

void TreeRowIndex::SetRow(int segment, int module, Fl_Tree_Item* row)
{
    std::size_t key = 0;
    if (!RowKey(segment, module, key))
        return;
    if (key >= rows_.size())
        rows_.resize(key + 1, nullptr);
    rows_[key] = row;
}

Fl_Tree_Item* TreeRowIndex::Group(const Fl_Tree_Item* parent, std::string_view word) const
{
    const auto it = groups_.find(std::make_pair(parent, word));
    return it != groups_.end() ? it->second : nullptr;
}

void TreeRowIndex::SetGroup(const Fl_Tree_Item* parent, const std::string& word, Fl_Tree_Item* row)
{
    groups_[std::make_pair(parent, word)] = row;
}

void TreeRowIndex::Forget(const Fl_Tree_Item* row)
{
    if (row == nullptr)
        return;
    // Children go first, and the rows must still be alive, as their labels and parent links are
    // read.
    for (int i = 0; i < row->children(); ++i)
        Forget(row->child(i));
    ForgetOne(row);
}

void TreeRowIndex::ForgetOne(const Fl_Tree_Item* row)
{
    int segment = -1;
    int module = -1;
    // A component may carry the id of a module: only the entry that names this very row goes.
    if (TreeRowIds(row->label(), segment, module)) {
        std::size_t key = 0;
        if (RowKey(segment, module, key) && key < rows_.size() && rows_[key] == row)
            rows_[key] = nullptr;
        return;
    }
    if (row->label() == nullptr)
        return;
    // A group is found only under the parent and label it was stored with, so Forget must come
    // before a row is moved or relabelled.
    const auto it = groups_.find(std::make_pair(row->parent(), std::string(row->label())));
    if (it != groups_.end() && it->second == row)
        groups_.erase(it);
}

void TreeRowIndex::Clear()
{
    rows_.clear();
    groups_.clear();
}
