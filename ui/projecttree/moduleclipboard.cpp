// moduleclipboard.cpp — a module's whole configuration copied, pasted onto another module, deleted on the bus or removed from the project.
#include "ui/projecttree/moduleclipboard.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include <FL/Fl.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/templatesinifile.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "ui/projecttree/projecttreetexts.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "platform/pathtext.h"
#include "platform/userfolders.h"
#include "protocol/sendrequestkind.h"
#include "ui/projecttree/componentmodules.h"
#include "ui/projecttree/modulebackup.h"
#include "ui/services/mainwindowdoors.h"
#include "ui/kit/messageboxes.h"
#include "ui/services/modulecaption.h"
#include "ui/projecttree/projecttree.h"

namespace {

// Carries whole module configurations from one module to another through the model's template, and
// takes modules off the bus or out of the project. A copy saves the module to a file and loads
// that file back; a paste applies the loaded template to the chosen target. With a connection the
// target is backed up, deleted on the bus and created again from the template; without one its
// project record is rebuilt in place. The handlers unpack segment and module from the menu data,
// and paste, delete and remove ask before they change the module.
constexpr const char kClipboardFileName[] = "copyPaste.kve";

// The module last copied, as the paste question names it.
std::string copiedModuleCaption;

// The shift binds tighter than the mask: data 0x0205 gives segment 2 here and module 5 below, and
// whatever stands above bit 15 is dropped.
int ClipboardSegment(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)) >> 8 & 0xFF; }
int ClipboardModule(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)) & 0xFF; }

// OK answers go on; the second button, Escape and the close box end the action.
bool ConfirmClipboardQuestion(const std::string& question)
{
    const std::string title = LangText(Text::kAttention);
    return ShowQuestion(title.c_str(), question, LangText(Text::kOK).c_str(), LangText(Text::kCancel).c_str(),
                        nullptr, 1, nullptr) == 0;
}

bool ConfirmClipboardAction(int text) { return ConfirmClipboardQuestion(LangText(text)); }

// Replaces the project's record with a fresh one that keeps item 0 of the old module and takes the
// rest from the template.
void PasteOffline(AllModuleData& model, int segment, int module)
{
    // Item 0 has to be fetched before DeleteModule drops the record, and it goes back in before
    // ApplyTemplate, so the template meets a record that already holds the target's own item 0.
    std::array<std::uint8_t, 14> answer{};
    GetItemData(model, segment, module, 0, answer);
    model.DeleteModule(segment, module);
    model.CreateModule(segment, module);
    ReceiveItem(model, segment, module, 0, answer);
    ClearModuleFlags(model, segment, module, ModuleFlag::kIdentityDecoded);
    ApplyTemplate(model, segment, module);
    MarkModuleChanged(model, segment, module);
}

// Relies on cb_pasteModule having put the target's serial into SelectedComponentSerial: after the
// delete, that serial is what finds the same hardware again.
void PasteOnline(AllModuleData& model, int segment, int module)
{
    if (!BackUpModuleIntoTrash(model, segment, module))
        return;
    PostDeleteOnBus(segment, module);
    // The delete is only posted, so the component cannot be looked up until the module has gone.
    // If the wait fails, the paste ends here and no module is created.
    if (!WaitForModuleGone(segment, module))
        return;
    UnprogComponent component;
    if (FindUnprogComponent(model, segment, SelectedComponentSerial(), component))
        CreateModuleFromTemplate(component, segment, module, false);
}

}  // namespace

// The file is just a carrier and is removed at the end; what a later paste uses is the template
// that LoadTemplateFile left in the model. A failed save returns early and keeps the caption of
// the previous copy.
void cb_copyModule(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_copyModule");
    ShowWaitCursor();
    AllModuleData& model = LiveModel();
    const std::string path = JoinPath(TemplatesIni().TemplatesFolder(), kClipboardFileName);
    if (!model.SaveTemplateFile(path, CurrentUserName(), ClipboardSegment(data), ClipboardModule(data)))
        return;
    copiedModuleCaption = ModuleCaption(model, ClipboardSegment(data), ClipboardModule(data));
    if (!model.LoadTemplateFile(path))
        FILE_LOG->warn("the copied module did not load back from {}", path);
    // The error code overload keeps a failed removal from throwing out of a menu callback.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Chooses the route by the connection at the moment of the answer, not at the time the menu was
// opened.
void cb_pasteModule(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_pasteModule");
    const int segment = ClipboardSegment(data);
    const int module = ClipboardModule(data);
    AllModuleData& model = LiveModel();
    if (!ConfirmClipboardQuestion(
            FormatLangText(Text::kOverwriteModuleWithCopiedModule, ModuleCaption(model, segment, module), copiedModuleCaption)))
        return;
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
    if (!identity.has_value())
        return;
    // SelectedComponentSerial is shared with the component rows, so the target's serial replaces
    // whatever was selected there. Its size sets how many bytes are copied.
    std::copy_n(identity->serial.begin(), SelectedComponentSerial().size(), SelectedComponentSerial().begin());
    if (QueryConnected())
        PasteOnline(model, segment, module);
    else
        PasteOffline(model, segment, module);
}

void cb_deleteModule(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_deleteModule");
    const int segment = ClipboardSegment(data);
    const int module = ClipboardModule(data);
    if (!ConfirmClipboardAction(Text::kDeleteModuleOnTheBus))
        return;
    ShowWaitCursor();
    // The backup reads the module from the model, so it comes before the delete request; a
    // declined backup question means nothing is posted.
    if (BackUpModuleIntoTrash(LiveModel(), segment, module))
        PostDeleteOnBus(segment, module);
}

// Changes the project alone and posts nothing to the bus. Views, windows and the tree row go
// first, while the record they show still exists, and the record itself goes last.
void cb_removeModule(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_removeModule");
    const int segment = ClipboardSegment(data);
    const int module = ClipboardModule(data);
    if (!ConfirmClipboardAction(Text::kRemoveModuleFromTheProject))
        return;
    AllModuleData& model = LiveModel();
    if (!BackUpModuleIntoTrash(model, segment, module))
        return;
    if (KIVTabs* tabs = ModuleArea())
        tabs->CloseModuleViews(segment, module, false, kAllViewKinds);
    ClosePoolWindows(segment, module);
    if (ProjectTree* tree = MainProjectTree())
        tree->RemoveModuleItem(segment, module);
    model.DeleteModule(segment, module);
    // The module's own id no longer has a record here, so the change is reported for the segment
    // with -1 in place of a module.
    MarkModuleChanged(model, segment, -1);
    MarkProjectEdited();
}
