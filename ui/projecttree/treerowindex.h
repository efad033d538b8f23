// treerowindex.h — the project tree's rows by segment and module and its name groups by parent and
// word, kept beside the tree, so a change finds its row without reading every label.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class Fl_Tree_Item;

class TreeRowIndex {
public:
    // Module -1 is the segment's own row; components are not kept here, nor ids outside segment
    // 0..255 and module -1..255.
    Fl_Tree_Item* Row(int segment, int module) const;
    void SetRow(int segment, int module, Fl_Tree_Item* row);
    // The group row labelled with just this word below the parent.
    Fl_Tree_Item* Group(const Fl_Tree_Item* parent, std::string_view word) const;
    void SetGroup(const Fl_Tree_Item* parent, const std::string& word, Fl_Tree_Item* row);
    // Before the row and everything below it leave the tree.
    void Forget(const Fl_Tree_Item* row);
    void Clear();

private:
    using GroupKey = std::pair<const Fl_Tree_Item*, std::string>;
    // Hashed, and looked up by the word as it stands in the row's path: a by-name build asks
    // once per level of every module row, so neither a walk down an ordered tree of keys nor a
    // copied key may cost that much each time.
    struct GroupHash {
        using is_transparent = void;
        template <typename Key>
        std::size_t operator()(const Key& key) const
        {
            return std::hash<std::string_view>{}(key.second) ^ (std::hash<const void*>{}(key.first) * 31);
        }
    };
    struct GroupEqual {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const
        {
            return a.first == b.first && std::string_view(a.second) == std::string_view(b.second);
        }
    };

    void ForgetOne(const Fl_Tree_Item* row);

    std::vector<Fl_Tree_Item*> rows_;   // by segment and module, up to the highest one set
    std::unordered_map<GroupKey, Fl_Tree_Item*, GroupHash, GroupEqual> groups_;
};

// The two hidden fields at the end of a row's label, as they were written: false when the label
// has no two tab-separated numbers at its end.
bool TreeRowIds(const char* label, int& segment, int& module);
