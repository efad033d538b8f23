// feedbackform.h — the problem report's form file: what the user filled in, one line per field.
#pragma once

#include <string>

struct FeedbackForm {
    std::string project;      // the open project's name; empty without one
    std::string user;         // the configured user name
    std::string topic;
    std::string where;
    std::string whereText;
    bool reproducible = false;
    std::string before;
    std::string result;
    std::string expectation;
    std::string other;
};

// The byte-order mark, then "Version: ", "Projekt: " ... "Sonstiges: " lines ended by CR LF.
// Field texts stay as typed, line breaks inside them included.
std::string FeedbackFormText(const FeedbackForm& form);
