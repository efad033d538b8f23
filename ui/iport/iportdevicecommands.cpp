// iportdevicecommands.cpp — the device view's device-command page and its flash-dump page.
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modellivevalues.h"
#include "kivelements/iconset.h"
#include "kivelements/kivinput.h"
#include "kivelements/modelqueries.h"
#include "ui/iport/iporttexts.h"
#include "ui/iport/flashdumptext.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/kit/messageboxes.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/viewframe/viewrowcallback.h"

namespace {

constexpr std::uint8_t kCommandDeviceType = 57;
constexpr int kDeviceCommandSubKind = 4;

// Every change of either input marks the view changed at once.
void cb_flashDumpEdited(Fl_Widget* widget, void*)
{
    // The callback is a plain function without a pointer to the view, so it looks the view up from
    // the edited widget.
    if (PoolGroup* view = FindPoolGroupOf(widget))
        view->SetChanged(true);
}

}  // namespace

// The two pages are built independently, as a device may have either. If a page is present but
// BeginPageBuild declines, its pointers stay as they are; only an absent page has them cleared,
// which the show and collect methods test.
void ModuleIPortDevice::BuildDeviceCommandPages(bool commandPage, bool flashPage)
{
    if (BeginPageBuild(kCommandPage, commandPage)) {
        Fl_Group* group = PageGroup(kCommandPage);
        PageBuilder build(*group);
        command.value = new Fl_Box(group->x() + 10, group->y() + 48, 200, 18);
        command.value->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        command.run = new Fl_Button(group->x() + 10, group->y() + 80, 150, 20);
        command.run->copy_label(LangText(Text::kRunCommand).c_str());
        command.run->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnDeviceCommandButton>);
    } else if (!commandPage) {
        command.value = nullptr;
        command.run = nullptr;
    }
    if (BeginPageBuild(kFlashDumpPage, flashPage)) {
        Fl_Group* group = PageGroup(kFlashDumpPage);
        PageBuilder build(*group);
        command.flashAddress = new KIVInput(group->x() + 80, group->y() + 48, 200, 18);
        command.flashAddress->copy_label(LangText(Text::kAddress_1476).c_str());
        command.flashData = new KIVMultilineInput(group->x() + 80, group->y() + 80, 650, 320);
        command.flashData->copy_label(LangText(Text::kData).c_str());
        // The casts to the common base let one loop set up both the single-line and the multi-line
        // field.
        for (KIVInput* field : {static_cast<KIVInput*>(command.flashAddress), static_cast<KIVInput*>(command.flashData)}) {
            // By default FLTK input fields do not report each keystroke; this setting makes them
            // do so.
            field->when(FL_WHEN_CHANGED);
            field->callback(cb_flashDumpEdited);
        }
    } else if (!flashPage) {
        command.flashAddress = nullptr;
        command.flashData = nullptr;
    }
}

void ModuleIPortDevice::ShowDeviceCommandPanel(bool show)
{
    // Only opening this page ends a teach-in: hiding it happens on every page switch, also the
    // radio page's own, which keeps a running teach-in's popup.
    if (show)
        CloseTeachInPopup();
    Fl_Group* group = PageGroup(kCommandPage);
    // The teach-in popup is already closed by now, even if the page itself was not built.
    if (command.value == nullptr)
        return;
    if (!show) {
        group->hide();
        return;
    }
    // Byte 0 of extSettings is the reported value on this page, while the colour page keeps its
    // mapping in the same byte.
    command.value->copy_label(FormatLangText(Text::kReportedValue, static_cast<int>(extSettings[0])).c_str());
    group->show();
}

void ModuleIPortDevice::OnDeviceCommandButton()
{
    if (!QueryConnected())
        return;
    // Answer 0 is the first button, "Yes"; with another answer nothing is sent.
    const int answer = ShowQuestion(LangText(Text::kRunCommand).c_str(), LangText(Text::kShallDeviceCarryOutItsCommand),
                                    LangText(Text::kYes).c_str(), LangText(Text::kNo).c_str(), nullptr, 1,
                                    GetThemedIcon(kIconQuestion));
    if (answer != 0)
        return;
    // The result says only whether the transfer was started, not whether the device carried out
    // its command, and it goes to the log.
    const bool started = StartDeviceTransferByType(LiveModel(), segment, module, kCommandDeviceType,
                                                   kDeviceCommandSubKind, PoolKey(), 0);
    FILE_LOG->info("OnDeviceCommandButton S{} M{}: {}", segment, module, started ? "sent" : "not started");
}

void ModuleIPortDevice::ShowFlashDumpPanel(bool show)
{
    Fl_Group* group = PageGroup(kFlashDumpPage);
    if (command.flashData == nullptr)
        return;
    // The mark follows the page here: it is set on showing and cleared on hiding. CollectFlashDump
    // relies on this to leave the stored block alone once the page has been left.
    bool& loaded = loaded_[kFlashDumpPage];
    loaded = show;
    if (!show) {
        group->hide();
        return;
    }
    // Both fields are filled again from the stored block on each showing, which replaces edits
    // that were not collected. The address is padded to eight hex digits, so 4096 reads
    // 0x00001000.
    command.flashAddress->value(fmt::format("0x{:08X}", flashBlock.address).c_str());
    command.flashData->value(FormatFlashDump(flashBlock.bytes).c_str());
    group->show();
}

void ModuleIPortDevice::CollectFlashDump()
{
    // Only the page shown since the last load is collected: a hidden page's edits are dropped.
    if (command.flashData == nullptr || !loaded_[kFlashDumpPage] || !PageGroup(kFlashDumpPage)->visible())
        return;
    flashBlock.address = ParseFlashAddress(command.flashAddress->value());
    // The bytes are parsed straight into the stored block, so its former contents are the starting
    // point and not an empty buffer.
    const ParsedFlashDump parsed = ParseFlashDump(command.flashData->value(), flashBlock.bytes);
    // Only a parse that reports endsInRun sets the block's length here, to the number of runs;
    // otherwise the size is whatever it was after parsing.
    if (parsed.endsInRun)
        flashBlock.bytes.resize(parsed.runs);
}
