// kivprojectquestions.cpp — the yes/no questions of the project commands.
#include "database/projectfiles/kivprojectquestions.h"

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"

int AskProjectQuestion(int titleText, const std::string& text, int defaultButton)
{
    return Ui().ShowQuestion(LangText(titleText), text, {LangText(Text::kYes), LangText(Text::kNo)}, defaultButton);
}
