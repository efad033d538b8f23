// unansweredrequest.h — the message for a request that got no answer after all its repeats.
#pragma once

#include "protocol/telegram.h"

// Error 215 of the session category with "S<segment> M<module>" ("G<group>" for a group
// telegram). Status-control requests 6E F9..FF are dropped silently: modules without an
// I-Port or without extended diagnosis never answer them.
void ReportUnansweredRequest(const Telegram& telegram);
