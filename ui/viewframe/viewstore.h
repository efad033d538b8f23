// viewstore.h — one store of a module view: into its own module, writing only the records that
// differ there, or into the clipboard module, writing every record and element comment.
#pragma once

#include <concepts>
#include <cstring>
#include <string_view>
#include <type_traits>

class AllModuleData;
class PoolGroup;

// Two records hold the same when their type says so, else when their bytes are the same.
template <typename Record>
bool SameRecord(const Record& a, const Record& b)
{
    if constexpr (std::equality_comparable<Record>) {
        return a == b;
    } else {
        static_assert(std::is_trivially_copyable_v<Record>);
        return std::memcmp(&a, &b, sizeof(Record)) == 0;
    }
}

// A view's SaveContent makes one, puts its records and comments, and finishes it:
//     ViewStore store(*this, toClipboard);
//     store.Put(record, GetTimer, SetTimer);
//     store.Finish();
class ViewStore {
public:
    ViewStore(PoolGroup& view, bool toClipboard);

    bool ToClipboard() const { return toClipboard_; }
    // The module the records go to: the clipboard module or the view's own.
    int Segment() const { return segment_; }
    int Module() const { return module_; }
    AllModuleData& Model() const { return model_; }

    // A parameter area through its accessors, get(model, segment, module, index..., held) and
    // set(model, segment, module, index..., record). The own module's record is read first and
    // written only when it differs (or cannot be read). True when the record was written.
    template <typename Record, typename Get, typename Set, typename... Index>
    bool Put(const Record& record, Get get, Set set, Index... index)
    {
        return PutCompared(SameRecord<Record>, record, get, set, index...);
    }
    // As Put, with same(held, record) telling whether the module already holds the record. A
    // record that differs only where the items keep nothing (a getter fills in what unused bytes
    // mean) reads back as what is held once written: that is no change either.
    template <typename Same, typename Record, typename Get, typename Set, typename... Index>
    bool PutCompared(Same same, const Record& record, Get get, Set set, Index... index)
    {
        if (!toClipboard_) {
            Record held;
            if (get(model_, segment_, module_, index..., held)) {
                if (same(held, record))
                    return false;
                AllModuleData& scratch = ScratchOfOwnModule();
                set(scratch, segment_, module_, index..., record);
                Record back;
                if (get(scratch, segment_, module_, index..., back) && same(held, back))
                    return false;
            }
        }
        Write(record, set, index...);
        return true;
    }

    // Writes the record whether or not the own module holds it already.
    template <typename Record, typename Set, typename... Index>
    void Write(const Record& record, Set set, Index... index)
    {
        set(model_, segment_, module_, index..., record);
    }

    // An element comment goes along into the clipboard module; the own module's comments were
    // stored when they were edited.
    void Comment(int kind, int number, int sub, std::string_view text);
    // As Comment, for a comment of a key's entry or command: (table, key, slot, command).
    void SubComment(int kind, int table, int key, int slot, int command, std::string_view text);

    // What the clipboard module needs beside the records: op(model, segment, module) runs on it
    // in a store into the clipboard, and not at all in a store into the own module.
    template <typename Op>
    void ClipboardStep(Op op)
    {
        if (toClipboard_)
            op(model_, segment_, module_);
    }

    // After a store into the own module the view holds nothing unstored and is no longer changed.
    void Finish();

private:
    // A model of its own holding a copy of the own module's identity, flags and items.
    AllModuleData& ScratchOfOwnModule() const;

    PoolGroup& view_;
    AllModuleData& model_;
    bool toClipboard_;
    int segment_;
    int module_;
};
