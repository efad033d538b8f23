// kivprojectquestions.cpp — the yes/no questions of the project commands.
#include "database/kivprojectquestions.h"

#include "common/languagetext.h"
#include "common/userinterface.h"

int AskProjectQuestion(int titleText, const std::string& text, int defaultButton)
{
    return Ui().ShowQuestion(LangText(titleText), text, {LangText(240), LangText(241)}, defaultButton);
}
