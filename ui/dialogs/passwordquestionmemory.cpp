// passwordquestionmemory.cpp — the password question's memory of one connection, forgotten when the user connects.
#include "ui/dialogs/passwordquestionmemory.h"

std::set<PasswordQuestionKey>& SkippedThisConnection()
{
    static std::set<PasswordQuestionKey> skipped;
    return skipped;
}

std::set<PasswordQuestionKey>& AnsweredThisConnection()
{
    static std::set<PasswordQuestionKey> answered;
    return answered;
}

void ForgetModulePasswordQuestions()
{
    SkippedThisConnection().clear();
    AnsweredThisConnection().clear();
}
