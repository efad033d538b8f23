// passwordquestionmemory.h — what the module password question keeps for one connection: the modules whose question was skipped and those given a password.
#pragma once

#include <set>
#include <utility>

// By the segment the project holds the module in, and the module id.
using PasswordQuestionKey = std::pair<int, int>;

// The modules whose question was skipped since the user last connected.
std::set<PasswordQuestionKey>& SkippedThisConnection();
// The modules given a password since the user last connected: a module that asks again has
// refused it, and the question says so.
std::set<PasswordQuestionKey>& AnsweredThisConnection();
// The user connects: every module may be asked again.
void ForgetModulePasswordQuestions();
