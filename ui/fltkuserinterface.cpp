// fltkuserinterface.cpp — forwards the core's boxes and questions to the modal dialogs.
#include "ui/fltkuserinterface.h"

#include <FL/Fl.H>

#include "ui/iconset.h"
#include "ui/messageboxes.h"

namespace {

int BoxKind(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return kInformationBox;
    case MessageKind::Warning: return kWarningBox;
    case MessageKind::Error: return kErrorBox;
    case MessageKind::Severe: return kFatalBox;
    }
    return kErrorBox;
}

const char* Label(const std::vector<std::string>& buttons, std::size_t i)
{
    return i < buttons.size() ? buttons[i].c_str() : nullptr;
}

}  // namespace

void FltkUserInterface::ShowMessageBox(MessageKind kind, const std::string& text, const std::string& details)
{
    ::ShowMessageBox(BoxKind(kind), text, details.empty() ? nullptr : details.c_str());
}

int FltkUserInterface::ShowQuestion(const std::string& title, const std::string& text,
                                    const std::vector<std::string>& buttons, int defaultButton)
{
    return ::AskQuestion(title.c_str(), text, Label(buttons, 0), Label(buttons, 1), Label(buttons, 2),
                         defaultButton);
}

void FltkUserInterface::MarkProjectChanged(bool changed)
{
    projectChanged = changed;
}

std::vector<ScreenArea> FltkUserInterface::Screens()
{
    std::vector<ScreenArea> screens;
    for (int i = 0; i < Fl::screen_count(); ++i) {
        ScreenArea area;
        Fl::screen_xywh(area.x, area.y, area.width, area.height, i);
        screens.push_back(area);
    }
    return screens;
}
