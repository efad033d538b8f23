// linktrouble.h — the messages of a link that is down: one for its loss, one for each new reason, one when it is back.
#pragma once

#include <string_view>

// Posts a message about the link unless the same reason (category and code) was the last one
// told since the link was last up; the reconnection's attempts repeat their reason silently.
void PostLinkTrouble(int severity, int category, int code, std::string_view extra, int value);
void PostLinkTrouble(int severity, int category, int code, int value);
// The link is up: after trouble the user is told once that it is back.
void LinkIsUp();
// The user connects anew: the next trouble is told whatever was told before.
void ForgetLinkTrouble();
// The program tries to reach a lost link again; the attempts since the loss, 0 while the link
// is up or the user connected.
void NoteReconnectAttempt();
int ReconnectAttempts();
