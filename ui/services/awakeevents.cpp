// awakeevents.cpp — taking the bus threads' events one at a time and running their handlers on the user-interface thread.
#include "ui/services/awakeevents.h"

#include <array>

#include <FL/Fl.H>

#include "buscommunication/busconnection.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/userinterface.h"

namespace {

struct Handler {
    AwakeRun run = AwakeRun::kAtOnce;
    AwakeHandler handle;
};

// The codes the rooms answer: kPasswordQuery up to kComponentQuestion.
std::array<Handler, AwakeCode::kComponentQuestion + 1> handlers;

// Only the user-interface thread touches these.
bool busy = false;
AwakeEvent current;

Handler* HandlerOf(std::int32_t code)
{
    if (code < 0 || code >= static_cast<std::int32_t>(handlers.size()))
        return nullptr;
    Handler& handler = handlers[static_cast<std::size_t>(code)];
    return handler.handle ? &handler : nullptr;
}

void DeferredHandler(void* data)
{
    auto* event = static_cast<AwakeEvent*>(data);
    if (Handler* handler = HandlerOf(event->code))
        handler->handle(*event);
    busy = false;
}

}  // namespace

void SetAwakeHandler(std::int32_t code, AwakeRun run, AwakeHandler handle)
{
    if (code < 0 || code >= static_cast<std::int32_t>(handlers.size()))
        return;
    handlers[static_cast<std::size_t>(code)] = {run, std::move(handle)};
}

bool AwakeHandlersInstalled()
{
    for (const Handler& handler : handlers)
        if (!handler.handle)
            return false;
    return true;
}

bool AwakeEventPending()
{
    return busy;
}

void DropDeferredAwakeEvent()
{
    if (!Fl::has_timeout(DeferredHandler, &current))
        return;
    Fl::remove_timeout(DeferredHandler, &current);
    busy = false;
}

void ProcessAwakeEvent()
{
    if (busy)
        return;
    current = AwakeEvent{};
    if (!AwakeMailbox.TryPop(current))
        return;
    busy = true;
    Handler* handler = HandlerOf(current.code);
    if (HandleSessionAwakeEvent(current)) {
        busy = false;
    } else if (handler == nullptr) {
        FILE_LOG->warn("Awake event with unknown code {} dropped", current.code);
        busy = false;
    } else if (handler->run == AwakeRun::kAfterTick) {
        // A zero timeout needs neither the toolkit lock nor room in its awake ring.
        Fl::add_timeout(0.0, DeferredHandler, &current);
    } else {
        if (handler->run == AwakeRun::kAtOnce || Ui().IsModuleViewOpen(static_cast<std::uint32_t>(EventNumber(current))))
            handler->handle(current);
        busy = false;
    }
}
