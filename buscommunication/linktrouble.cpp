// linktrouble.cpp — the messages of a link that is down: one for its loss, one for each new reason, one when it is back.
#include "buscommunication/linktrouble.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

#include "common/errormessage.h"
#include "common/errorpost.h"

namespace {

constexpr int kLinkBackCode = 1042;

std::mutex troubleMutex;
// The reason last told while the link is down: (category, code).
std::optional<std::pair<int, int>> toldReason;
std::atomic<int> attempts{0};

}  // namespace

void PostLinkTrouble(int severity, int category, int code, std::string_view extra, int value)
{
    {
        std::lock_guard lock(troubleMutex);
        const std::pair<int, int> reason{category, code};
        if (toldReason == reason)
            return;
        toldReason = reason;
    }
    PostErrorMessageWithText(severity, category, code, extra, value);
}

void PostLinkTrouble(int severity, int category, int code, int value)
{
    PostLinkTrouble(severity, category, code, {}, value);
}

void LinkIsUp()
{
    attempts = 0;
    int category = 0;
    {
        std::lock_guard lock(troubleMutex);
        if (!toldReason)
            return;
        category = toldReason->first;
        toldReason.reset();
    }
    // Told under the heading of the trouble it ends: the gateway's connection or the adapter.
    PostErrorMessage(kInformation, category == kAdapterCategory ? kAdapterCategory : kConnectionCategory, kLinkBackCode, 0);
}

void ForgetLinkTrouble()
{
    attempts = 0;
    std::lock_guard lock(troubleMutex);
    toldReason.reset();
}

void NoteReconnectAttempt()
{
    ++attempts;
}

int ReconnectAttempts()
{
    return attempts.load();
}
