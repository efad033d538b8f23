// inputchecks.cpp — ramp-time check and radio groups.
#include "ui/kit/inputchecks.h"

#include <string>

#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Radio_Round_Button.H>

#include "common/languagetext.h"
#include "common/rampcodes.h"
#include "ui/kit/kittexts.h"
#include "ui/kit/messageboxes.h"

namespace {

// Normalises typed ramp times and reads or sets radio groups by child index. Both group functions
// look at children through this cast, which gives null for other widgets, so labels between the
// buttons are tolerated but still counted.
Fl_Radio_Round_Button* RadioChild(const Fl_Group& group, int i)
{
    return dynamic_cast<Fl_Radio_Round_Button*>(group.child(i));
}

}  // namespace

void CheckRampTimeInput(Fl_Input& field)
{
    std::string text = field.value();
    if (text.empty())
        return;
    std::uint8_t code = 0;
    if (!ParseRampTimeText(text, code)) {
        ShowMessageBox(kWarningBox, LangText(Text::kNotValidTime));
        return;
    }
    // Shows the time the code stands for, which may differ from the typed one.
    field.value(FormatRampTime(code).c_str());
}

// With a label as child 0 and buttons as 1 and 2, the second button gives 2, the number
// CheckRadioButton takes.
int GetCheckedRadioIndex(const Fl_Group& group)
{
    for (int i = 0; i < group.children(); ++i)
        if (const Fl_Radio_Round_Button* button = RadioChild(group, i); button && button->value())
            return i;
    return -1;
}

bool CheckRadioButton(Fl_Group& group, int n)
{
    if (n < 0 || n >= group.children())
        return false;
    Fl_Radio_Round_Button* chosen = RadioChild(group, n);
    if (!chosen)
        return false;
    chosen->setonly();
    // Setting the button from code runs no callback, so it is called here.
    chosen->do_callback();
    return true;
}
