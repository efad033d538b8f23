// crashrecoveryrun.cpp — the recovery run's questions and notices as dialogs.
#include "ui/crashrecoveryrun.h"

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/projectfiles/crashrecovery.h"
#include "ui/dialogs/feedbackdialog.h"
#include "ui/kit/messageboxes.h"
#include "ui/uitexts.h"

namespace {

// Wires the crash-recovery sequence to real windows. RunRecoveryIfAsked parses the command line,
// fills a RecoverySteps with callbacks and hands both to RunRecovery, which decides which of them
// run. The restart step comes from a replaceable slot, so SetRecoveryRestart has to be called
// before the run starts.
constexpr std::size_t kNoticeMax = 299;

std::function<void(const std::vector<std::string>&)>& Restart()
{
    // A function-local static is built on first use, so the slot is ready however early a caller
    // sets it.
    static std::function<void(const std::vector<std::string>&)> restart;
    return restart;
}

}  // namespace

void SetRecoveryRestart(std::function<void(const std::vector<std::string>& argv)> restart)
{
    Restart() = std::move(restart);
}

bool RunRecoveryIfAsked(int argc, char** argv)
{
    const std::optional<RecoveryRequest> request = ParseRecoveryArguments(argc, argv);
    if (!request)
        return false;
    RecoverySteps steps;
    steps.showFatalError = [] { ShowMessageBox(kFatalBox, LangText(Text::kProgramMetFatalErrorAndMust)); };
    steps.askForBackup = [] {
        // The answer is a button index: 0 is Yes, and another result counts as no backup.
        return AskQuestion(LangText(Text::kError).c_str(), LangText(Text::kProjectHasUnsavedChangesSaveBackup), LangText(Text::kYes).c_str(), LangText(Text::kNo).c_str(), nullptr,
                           0) == 0;
    };
    steps.showBackupKept = [](const std::string& backup) {
        ShowMessageBox(kInformationBox, Utf8Prefix(FormatLangText(Text::kProjectWasSavedAsBackup, backup), kNoticeMax));
    };
    steps.showFeedback = ShowFeedbackDialog;
    // An empty slot falls back to ExecProgram.
    steps.restart = Restart() ? Restart() : ExecProgram;
    RunRecovery(*request, steps);
    return true;
}
