// errorpost.cpp — the error factories and the drain of the "Error" mailbox.
#include "common/errorpost.h"

#include <memory>

#include "common/mailboxes.h"
#include "common/uithread.h"

// Turns error reports into ErrorMessage objects and passes them through ErrorMailbox to the
// user-interface tick. Constructing the message already writes its log line, so that happens
// before any wait for room in the mailbox. DrainErrorMessages then formats and shows what was
// queued.
void PostErrorMessage(int severity, int category, int code, int value)
{
    PostErrorMessageWithText(severity, category, code, {}, value);
}

void PostErrorMessageWithText(int severity, int category, int code, std::string_view extra, int value)
{
    auto message = std::make_unique<ErrorMessage>(severity, category, code, extra, value);
    // The user-interface thread drains this mailbox itself; waiting there would wait forever.
    if (PostMustNotBlock())
        ErrorMailbox.TryPush(std::move(message));
    else
        ErrorMailbox.Push(std::move(message));
}

void PostErrorMessageNoWait(int severity, int category, int code, std::string_view extra, int value)
{
    ErrorMailbox.TryPush(std::make_unique<ErrorMessage>(severity, category, code, extra, value));
}

int DrainErrorMessages(const std::function<void(const std::string&)>& show)
{
    int taken = 0;
    std::unique_ptr<ErrorMessage> message;
    while (ErrorMailbox.TryPop(message)) {
        ++taken;
        const std::string text = message->FormatText(false);
        // The text is a separate string, so the message can be freed before the callback runs.
        message.reset();
        if (!text.empty())
            show(text);
    }
    return taken;
}

void ReportMailboxRingFailure(const char* sourcePath, int line)
{
    PostErrorMessageWithText(kSevere, kInternalCategory, 24, sourcePath, line);
}
