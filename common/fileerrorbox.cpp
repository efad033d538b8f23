// fileerrorbox.cpp — file and folder error boxes built from the language texts and errno.
#include "common/fileerrorbox.h"

#include <cerrno>

#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/systemerrortext.h"
#include "common/userinterface.h"

namespace {

constexpr int kReadErrorText = 183;
constexpr int kWriteErrorText = 189;
constexpr int kCreateFolderErrorText = 190;

void ShowSystemError(const std::string& path, int textNo, int systemError)
{
    Ui().ShowMessageBox(MessageKind::Error,
                        fmt::format("<{}>\n{}: {}", path, LangText(textNo), SystemErrorText(systemError)), {});
}

}  // namespace

void ShowFileReadError(const std::string& path, int systemError)
{
    ShowSystemError(path, kReadErrorText, systemError);
}

void ShowFileReadError(const std::string& path)
{
    ShowSystemError(path, kReadErrorText, errno);
}

void ShowFileWriteError(const std::string& path, int systemError)
{
    ShowSystemError(path, kWriteErrorText, systemError);
}

void ShowFileWriteError(const std::string& path)
{
    ShowSystemError(path, kWriteErrorText, errno);
}

void ShowCreateFolderError(const std::string& path)
{
    Ui().ShowMessageBox(MessageKind::Error, fmt::format("<{}>\n{}", path, LangText(kCreateFolderErrorText)), {});
}
