// fileerrorbox.cpp — file and folder error boxes built from the language texts and errno.
#include "fileerrorbox.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "languagetext.h"
#include "userinterface.h"

namespace {

constexpr int kReadErrorText = 183;
constexpr int kWriteErrorText = 189;
constexpr int kCreateFolderErrorText = 190;

void ShowSystemError(const std::string& path, int textNo)
{
    const int error = errno;  // read before anything else can change it
    Ui().ShowMessageBox(MessageKind::Warning,
                        fmt::format("<{}>\n{}: {}", path, LangText(textNo), std::strerror(error)), {});
}

}  // namespace

void ShowFileReadError(const std::string& path)
{
    ShowSystemError(path, kReadErrorText);
}

void ShowFileWriteError(const std::string& path)
{
    ShowSystemError(path, kWriteErrorText);
}

void ShowCreateFolderError(const std::string& path)
{
    Ui().ShowMessageBox(MessageKind::Warning, fmt::format("<{}>\n{}", path, LangText(kCreateFolderErrorText)), {});
}
