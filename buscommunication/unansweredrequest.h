// unansweredrequest.h — the message for a request that got no answer after all its repeats.
#pragma once

#include "protocol/telegram.h"

// Error 215 of the session category with "S<segment> M<module>" ("G<group>" for a group
// telegram). Status-control requests 6E F9..FF are dropped silently: modules without an
// I-Port or without extended diagnosis never answer them. A module's measured values and
// thresholds, which a status window asks for at each refresh, are reported once until the
// window closes.
void ReportUnansweredRequest(const Telegram& telegram);
// The window asking the module for its values closes: the next one reports anew.
void ForgetWindowReports(int segment, int module);
