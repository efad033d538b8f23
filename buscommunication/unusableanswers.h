// unusableanswers.h — the modules whose answers a read could not use, so each is reported once a read.
#pragma once

enum class UnusableCause { WrongLength, NoItemNamed };

// Notes the module's answer; true when it is the module's first of that cause in this read.
bool NoteUnusableAnswer(int segment, int module, UnusableCause cause);
// A read begins: nothing is noted.
void ForgetUnusableAnswers();
// Reports each module that answered with wrong lengths since the read began, once, with the
// items it left unread, and forgets them.
void ReportWrongLengthAnswers();
