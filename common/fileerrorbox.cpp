// fileerrorbox.cpp — file and folder error boxes built from the language texts and errno.
#include "common/fileerrorbox.h"

#include <cerrno>

#include <fmt/format.h>

#include "common/commontexts.h"
#include "common/languagetext.h"
#include "common/systemerrortext.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"

namespace {

std::string SystemErrorLines(const std::string& path, int textNo, int systemError, const std::string& advice = {})
{
    return fmt::format("<{}>\n{}: {}{}", path, LangText(textNo), SystemErrorText(systemError), advice);
}

void ShowSystemError(const std::string& path, int textNo, int systemError, const std::string& advice = {})
{
    Ui().ShowMessageBox(MessageKind::Error, SystemErrorLines(path, textNo, systemError, advice), {});
}

// Saves write a new file beside the target and rename it over the old one, so a refused write
// means the folder takes no new files: the user must save elsewhere.
std::string WriteAdvice(int systemError)
{
    if (systemError != EACCES && systemError != EROFS && systemError != EPERM)
        return {};
    return fmt::format("\n{}", LangText(Text::kFolderTakesNoNewFilesSave));
}

}  // namespace

void ShowFileReadError(const std::string& path, int systemError)
{
    ShowSystemError(path, Text::kFileCouldNotBeRead, systemError);
}

void ShowFileReadError(const std::string& path)
{
    ShowSystemError(path, Text::kFileCouldNotBeRead, errno);
}

void ShowFileWriteError(const std::string& path, int systemError)
{
    Ui().ShowMessageBox(MessageKind::Error, FileWriteErrorText(path, systemError), {});
}

std::string FileWriteErrorText(const std::string& path, int systemError)
{
    return SystemErrorLines(path, Text::kFileCouldNotBeWritten, systemError, WriteAdvice(systemError));
}

void ShowFileWriteError(const std::string& path)
{
    ShowFileWriteError(path, errno);
}

void ShowCreateFolderError(const std::string& path)
{
    Ui().ShowMessageBox(MessageKind::Error, fmt::format("<{}>\n{}", path, LangText(Text::kFolderCouldNotBeCreated)), {});
}
