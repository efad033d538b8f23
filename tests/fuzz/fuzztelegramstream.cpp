// fuzztelegramstream.cpp — arbitrary bytes as a receive buffer: find, validate and classify frames,
// and interpret each one against a small project.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "buscommunication/interprettelegram.h"
#include "buscommunication/requestqueue.h"
#include "common/errorpost.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "database/allmoduledata.h"
#include "protocol/telegram.h"
#include "protocol/telegramclass.h"
#include "protocol/telegramframe.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

template <typename T>
void Drain(Mailbox<T>& mailbox)
{
    T item;
    while (mailbox.TryPop(item)) {
    }
}

// Two segments, a coupler, two modules with their identities and one component without id.
void BuildProject()
{
    AllModuleData& model = LiveModel();
    model.Clear();
    model.CreateSegment(7, 30);
    model.CreateSegment(9, 0);
    model.SetOwnSegment(7);
    SetOwnSegmentId(7);
    auto lock = model.Lock();
    for (const auto& [segment, id, type] : {std::tuple{7, 20, 20}, {7, 30, 34}, {9, 40, 12}}) {
        ModuleData* m = model.CreateModuleUnlocked(segment, id);
        ModuleItem& identity = m->items[Item::kIdentity];
        identity.status = ItemStatus::kFromFile;
        identity.data = {0x7F, 0x21, 0x03, 0x0F, 0x44, 0x55, static_cast<std::uint8_t>(id), 0x16, 0x07, 0x01, 0, static_cast<std::uint8_t>(type), 0, 0};
        m->flags |= ModuleFlag::kPresent;
        // Every item waits for its answer, so answers reach the item store and the cascades.
        for (std::size_t i = 1; i < m->items.size(); ++i)
            m->items[i].status = ItemStatus::kAwaited | ItemStatus::kToRequest;
    }
}

// The interpretation posts to mailboxes and the request queue; nothing consumes them here.
void DrainPipeline()
{
    Drain(SendRequestMailbox);
    Drain(AwakeMailbox);
    DrainErrorMessages([](const std::string&) {});
    GlobalRequestQueue().Clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseFuzzFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BuildProject();
    std::vector<std::uint8_t> buffer(data, data + size);
    std::span<std::uint8_t> rest(buffer);
    // Each round consumes at least one byte, so the walk ends.
    while (!rest.empty()) {
        FoundTelegram found;
        const bool whole = FindTelegram(rest, found);
        if (!whole || found.start == nullptr || found.length <= 0)
            break;
        Telegram telegram;
        const std::size_t length = static_cast<std::size_t>(found.length);
        std::copy_n(found.start, std::min(length, telegram.bytes.size()), telegram.bytes.begin());
        TelegramClass telegramClass;
        ClassifyTelegram(telegram, telegramClass);
        InterpretTelegram(telegram);
        DrainPipeline();
        const std::size_t used = static_cast<std::size_t>(found.start - rest.data()) + length;
        rest = rest.subspan(std::min(used, rest.size()));
    }
    if (size >= 6) {
        std::vector<std::uint8_t> frame(data, data + size);
        int length = 0;
        ValidateTelegram(frame, length);
    }
    return 0;
}
