// userinterface.cpp — the installed user interface, or a console stand-in before there is one.
#include "userinterface.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "languagetext.h"

namespace {

class ConsoleUi : public UserInterface {
public:
    void ShowMessageBox(MessageKind, const std::string& text, const std::string& details) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        if (!details.empty())
            std::fprintf(stderr, "%s\n", details.c_str());
    }
    int ShowQuestion(const std::string& title, const std::string& text, const std::vector<std::string>&,
                     int) override
    {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        return -1;
    }
    void MarkProjectChanged(bool) override {}
};

ConsoleUi consoleUi;

constexpr int kReadFailedText = 183;
constexpr int kWriteFailedText = 189;

// "<path>\n<what failed>: <reason>", the layout of the program's file error boxes.
std::string FileErrorText(const std::string& path, int textNo, int systemError)
{
    return "<" + path + ">\n" + LangText(textNo) + ": " + std::strerror(systemError);
}
std::atomic<UserInterface*> installedUi{nullptr};

}  // namespace

void SetUserInterface(UserInterface* ui)
{
    installedUi.store(ui);
}

UserInterface& Ui()
{
    UserInterface* ui = installedUi.load();
    return ui ? *ui : consoleUi;
}

void UserInterface::ShowFileReadError(const std::string& path, int systemError)
{
    ShowMessageBox(MessageKind::Error, FileErrorText(path, kReadFailedText, systemError), {});
}

void UserInterface::ShowFileWriteError(const std::string& path, int systemError)
{
    ShowMessageBox(MessageKind::Error, FileErrorText(path, kWriteFailedText, systemError), {});
}
