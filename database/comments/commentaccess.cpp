// commentaccess.cpp — locked access to element comments and group names, and the report of a full comment store.
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "common/elementname.h"
#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/comments/commentaccess.h"

namespace {

// Passes comment and group name requests to the module record that holds the comment store.
// Locking functions take the model mutex, look up the record for segment and module, and let
// ModuleData do the reading or writing. A missing record counts as an empty store, not as a
// failure. The short element functions forward to the SubElement ones with zeros and take no lock
// of their own, so the mutex is taken once per call. Only a refused element comment produces a
// message, built from the element's name after the lock has ended.
constexpr std::uint8_t kGroupNameId = 253;
constexpr int kBytesPerTextBlock = 12;
constexpr int kStoreFullCode = 221;
constexpr std::size_t kMaxReportBytes = 199;   // the report's field holds 200 bytes with its terminator

// The caller's field holds size bytes, one of them the terminator.
void FitText(std::string& utf8, std::size_t size)
{
    CutUtf8(utf8, size == 0 ? 0 : size - 1);
}

std::uint8_t GroupNameSecond(int group)
{
    // A second byte of 0 matches any entry of the id in FindCommentEntry, so group 0 must not be
    // passed on as 0.
    return static_cast<std::uint8_t>(group == 0 ? 1 : group);
}

}  // namespace

bool ReadCommentStore(AllModuleData& model, int segment, int module, std::span<std::uint8_t, kCommentStoreSize> buffer,
                      int& length)
{
    auto lock = model.Lock();
    std::ranges::fill(buffer, std::uint8_t{0});
    length = 0;
    const ModuleData* record = model.GetModuleUnlocked(segment, module);
    // On false the buffer keeps the bytes read before the first unknown item, and length counts
    // them.
    return record ? record->ReadCommentStore(buffer, length) : true;
}

bool GetCommentById(AllModuleData& model, int segment, int module, std::uint8_t id, std::uint8_t second,
                    std::string& utf8)
{
    auto lock = model.Lock();
    utf8.clear();
    const ModuleData* record = model.GetModuleUnlocked(segment, module);
    return record ? record->GetCommentById(id, second, utf8) : true;
}

bool SetCommentById(AllModuleData& model, int segment, int module, std::uint8_t id, std::uint8_t second,
                    std::string_view utf8)
{
    auto lock = model.Lock();
    ModuleData* record = model.GetModuleUnlocked(segment, module);
    // The last argument chooses between storing and deleting, so an empty text removes the entry
    // instead of storing an empty one.
    return record ? record->SetCommentById(id, second, utf8, !utf8.empty()) : true;
}

int GetFreeCommentBytes(AllModuleData& model, int segment, int module)
{
    auto lock = model.Lock();
    ModuleData* record = model.GetModuleUnlocked(segment, module);
    if (!record)
        return 0;
    // Example: 10 text blocks give 120 bytes; with 50 bytes used, 120 - 50 - 1 leaves 69.
    std::array<std::uint8_t, kCommentStoreSize> store;
    int used = 0;
    record->ReadCommentStore(store, used);
    // A module whose firmware has no text blocks, or a store longer than the firmware allows,
    // has no room rather than a negative one.
    return std::max(0, kBytesPerTextBlock * record->GetIdentity()->GetTextBlockCount() - used - 1);
}

bool GetElementComment(AllModuleData& model, int segment, int module, int kind, int number, int sub, std::string& utf8,
                       std::size_t size)
{
    utf8.clear();
    if (size == 0)
        return false;
    return GetSubElementComment(model, segment, module, kind, number, sub, 0, 0, utf8, size);
}

bool GetSubElementComment(AllModuleData& model, int segment, int module, int kind, int number, int sub, int third,
                          int fourth, std::string& utf8, std::size_t size)
{
    auto lock = model.Lock();
    utf8.clear();
    const ModuleData* record = model.GetModuleUnlocked(segment, module);
    if (!record)
        return true;
    // False means that the element has no id or the store is not fully known. An element that
    // merely has no comment gives true and an empty text.
    const bool found = record->GetElementComment(kind, number, sub, third, fourth, utf8);
    FitText(utf8, size);
    return found;
}

void SetElementComment(AllModuleData& model, int segment, int module, int kind, int number, int sub,
                       std::string_view utf8)
{
    SetSubElementComment(model, segment, module, kind, number, sub, 0, 0, utf8);
}

void SetSubElementComment(AllModuleData& model, int segment, int module, int kind, int number, int sub, int third,
                          int fourth, std::string_view utf8)
{
    {
        // The inner block ends the lock before the message is put together. An element without an
        // id comes back as true from the record, so it is passed over without a message.
        auto lock = model.Lock();
        ModuleData* record = model.GetModuleUnlocked(segment, module);
        if (!record || record->SetElementComment(kind, number, sub, third, fourth, utf8))
            return;
    }
    // The store is full: tell the user which comment was not kept.
    std::string text = GetSegmentIdsLocked(model, 0) > 1 ? fmt::format("S{} ", segment) : std::string();
    // With several segments, segment 0 and module 10 give "S0 M10 : " followed by the element's
    // name; with one segment the text starts at "M10 : ".
    text += fmt::format("M{} : ", module);
    text += FormatElementName(kind, number, sub, third, fourth);
    CutUtf8(text, kMaxReportBytes);
    PostErrorMessageWithText(kError, kSessionCategory, kStoreFullCode, text, 0);
}

bool GetGroupNameUnlocked(const AllModuleData& model, int segment, int group, std::string& utf8, std::size_t size)
{
    utf8.clear();
    if (size == 0)
        return false;
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    // A missing segment and a missing coupler both end as null here, so one check covers the two.
    const ModuleData* coupler = seg ? seg->Module(seg->couplerId) : nullptr;
    if (!coupler)
        return true;
    const bool known = coupler->GetCommentById(kGroupNameId, GroupNameSecond(group), utf8);
    FitText(utf8, size);
    return known;
}

bool GetGroupName(AllModuleData& model, int segment, int group, std::string& utf8, std::size_t size)
{
    auto lock = model.Lock();
    return GetGroupNameUnlocked(model, segment, group, utf8, size);
}
