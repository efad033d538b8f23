// userinterface.cpp — the installed user interface, or a console stand-in before there is one.
#include "common/userinterface.h"

#include <atomic>
#include <cstdio>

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
