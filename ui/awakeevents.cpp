// awakeevents.cpp — serves one "Awake" event per tick: the session's own events and the text notice.
#include "ui/awakeevents.h"

#include "buscommunication/busconnection.h"
#include "common/languagetext.h"
#include "common/mailboxes.h"
#include "ui/messageboxes.h"

namespace {

bool handling = false;

constexpr std::int32_t kShowText = 1;

}  // namespace

void ProcessAwakeEvent()
{
    if (handling)
        return;
    AwakeEvent event;
    if (!AwakeMailbox.TryPop(event))
        return;
    handling = true;
    if (!HandleSessionAwakeEvent(event) && event.code == kShowText) {
        // The text number travels in the argument word, low byte first.
        const int text = event.argument[0] | event.argument[1] << 8;
        ShowMessageBox(kInformationBox, LangText(text));
    }
    handling = false;
}
