// feedbackform.cpp — the form file's text; the line names are read by the support team's tools.
#include "common/feedbackform.h"

#include "common/programversion.h"

// Writes the form as labelled lines behind a UTF-8 mark, in the order of the calls below.
std::string FeedbackFormText(const FeedbackForm& form)
{
    std::string text = "\xEF\xBB\xBF";
    // Appends to the captured text, so each call adds one finished line.
    const auto line = [&text](const char* name, const std::string& value) {
        text += name;
        text += value;
        text += "\r\n";
    };
    line("Version: ", ProgramVersionTitle());
    line("Projekt: ", form.project);
    line("Name: ", form.user);
    line("Thema: ", form.topic);
    line("Wo: ", form.where);
    line("WoTxt: ", form.whereText);
    // Fixed words, not language texts: the value stays the same in every user language.
    line("Repr: ", form.reproducible ? "Ja" : "Nein");
    line("Vorher: ", form.before);
    line("Ergebnis: ", form.result);
    line("Erwartung: ", form.expectation);
    line("Sonstiges: ", form.other);
    return text;
}
