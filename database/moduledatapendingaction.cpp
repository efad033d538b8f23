// moduledatapendingaction.cpp — re-posts the action a module interrupted to ask for its password.
#include <algorithm>
#include <iterator>

#include "common/mailboxes.h"
#include "database/moduledata.h"
#include "protocol/sendrequestkind.h"

namespace {

// Turns the action code stored in a module into a send request and pushes it to the mailbox.
// TakePendingAction looks the code up in a sorted table, fills in the module's address and uses up
// the stored state; PostPendingAction pushes the result if there is one.
struct PendingRow {
    int code;
    SendRequestKind kind;
    std::uint8_t param1;   // kUsePendingParam: the module's pending parameter
    std::uint8_t param2;
};

constexpr std::uint8_t kUsePendingParam = 0xFE;

constexpr PendingRow kPendingRows[] = {
    {1, SendRequestKind::RequestAllData, 1, 0},
    {2, SendRequestKind::SendData, 0, 0},
    {3, SendRequestKind::ChangeId, kUsePendingParam, 1},
    {4, SendRequestKind::ChangeId, kUsePendingParam, 2},
    {5, SendRequestKind::ChangePassword, 0, 0},
    {6, SendRequestKind::DeleteModule, 1, 0},
    {7, SendRequestKind::DeleteModule, 0, 0},
    {8, SendRequestKind::ClearModule, 0, 0},
    {9, SendRequestKind::ClearModule, 1, 0},
    {10, SendRequestKind::RebootModule, 0, 0},
    {11, SendRequestKind::RequestProperty, 0, 0},
    {12, SendRequestKind::RequestIPortList, 0, 0},
};
// The binary search in TakePendingAction relies on this order, so a new row goes in at its code's
// place.
static_assert(std::ranges::is_sorted(kPendingRows, {}, &PendingRow::code));

}  // namespace

std::optional<SendRequestItem> ModuleData::TakePendingAction()
{
    const int code = pendingAction;
    // Cleared before the lookup, so an action is taken at most once and an unknown code is
    // dropped.
    pendingAction = 0;
    const auto row = std::ranges::lower_bound(kPendingRows, code, {}, &PendingRow::code);
    if (row == std::end(kPendingRows) || row->code != code)
        return std::nullopt;
    if (row->kind == SendRequestKind::RequestAllData) {
        // A full read already marked as requested yields no second request.
        if (flags & ModuleFlag::kFullReadRequested)
            return std::nullopt;
        flags |= ModuleFlag::kFullReadRequested;
    }
    SendRequestItem item;
    item.kind = row->kind;
    item.segment = static_cast<std::uint8_t>(segment);
    item.module = static_cast<std::uint8_t>(moduleId);
    item.param1 = row->param1 == kUsePendingParam ? pendingParam : row->param1;
    item.param2 = row->param2;
    // Reset only after the copy above. With code 3 and a pending parameter of 12, the request
    // carries 12 and 1.
    if (row->param1 == kUsePendingParam)
        pendingParam = 0xFF;
    return item;
}

// The caller holds the model mutex, so the post never waits.
void ModuleData::PostPendingAction()
{
    if (const std::optional<SendRequestItem> item = TakePendingAction())
        SendRequestMailbox.TryPush(*item);
}
