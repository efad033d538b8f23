// componentmodules.cpp — an unprogrammed component becomes a module of the project: empty, or with the data of the template slot.
#include "ui/projecttree/componentmodules.h"

// Before the toolkit headers: the X11 ones they bring in define None, a name the template tree uses.
#include "ui/projecttree/templatetree.h"

#include <filesystem>
#include <system_error>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

#include <FL/Fl.H>

#include "buscommunication/doubleid.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/templatesinifile.h"
#include "common/mailboxes.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "database/moduleitem.h"
#include "database/segmentdata.h"
#include "database/access/parameteraccess.h"
#include "database/projectproperties.h"
#include "kivelements/modelqueries.h"
#include "platform/pathtext.h"
#include "platform/userfolders.h"
#include "protocol/sendrequestkind.h"
#include "ui/projecttree/projecttreetexts.h"
#include "ui/services/mainwindowdoors.h"
#include "ui/kit/messageboxes.h"
#include "ui/services/modulecaption.h"
#include "ui/projecttree/modulebackup.h"
#include "ui/dialogs/moduledialogs.h"
#include "ui/projecttree/projecttree.h"
#include "ui/services/treerebuild.h"

namespace {

constexpr std::size_t kTemplateNameLength = 60;
constexpr std::size_t kTemplateCommentLength = 109;
constexpr int kNewerTypeTwelve = 212;
constexpr int kFiftyStepsMode = 1;
constexpr double kDeletionWaitSeconds = 50.0;
constexpr int kAfterLastAutomaticId = 241;

constexpr int kDeleteOnBusReason = 6;
constexpr const char kDropScratchName[] = "tmp.kve";

int lastAutomaticId = 4;

bool RowBelongsTo(const Fl_Tree_Item* row, const Fl_Tree_Item* root)
{
    while (row != nullptr && row->parent() != nullptr)
        row = row->parent();
    return row == root;
}

// The dragged module or template goes into the template slot; a module of the tree travels
// through a scratch file that goes again at once.
bool LoadDropSource(ProjectTree& tree, Fl_Tree_Item* source, int& sourceSegment, int& sourceModule)
{
    AllModuleData& model = LiveModel();
    sourceSegment = -1;
    sourceModule = 0;
    if (RowBelongsTo(source, tree.root())) {
        if (KIVTreeItem::GetSegmentModule(source, sourceSegment, sourceModule) != 2)
            return false;
        const std::string scratch = JoinPath(TemplatesIni().TemplatesFolder(), kDropScratchName);
        const bool loaded = model.SaveTemplateFile(scratch, CurrentUserName(), sourceSegment, sourceModule) &&
                            model.LoadTemplateFile(scratch);
        std::error_code ignored;
        std::filesystem::remove(scratch, ignored);
        return loaded;
    }
    TemplateTree* templates = MainTemplateTree();
    return templates != nullptr && RowBelongsTo(source, templates->root()) && templates->LoadRowTemplate(source);
}

// Online a module is replaced: after the user agreed and a backup went into the trash, it is
// deleted on the bus and answers again as a component with its serial. The question names both
// modules; any answer but OK leaves everything as it was.
bool DeleteDropTarget(int segment, int module, int sourceSegment, int sourceModule)
{
    AllModuleData& model = LiveModel();
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
    if (!identity.has_value())
        return false;
    std::copy_n(identity->serial.begin(), SelectedComponentSerial().size(), SelectedComponentSerial().begin());
    FILE_LOG->info("replace module {} {} by module {} {}", segment, module, sourceSegment, sourceModule);
    const std::string question = FormatLangText(Text::kReplaceModuleByModuleTheTarget, ModuleCaption(model, segment, module),
                                                ModuleCaption(model, sourceSegment, sourceModule));
    if (AskWarningQuestion(question, LangText(Text::kOK).c_str(), LangText(Text::kCancel).c_str()) != 0)
        return false;
    if (!BackUpModuleIntoTrash(model, segment, module))
        return false;
    PostDeleteOnBus(segment, module);
    return WaitForModuleGone(segment, module);
}

// The word a new module starts from, adjusted to the project's step mode and options.
std::uint32_t AdjustNewModuleWord(std::uint32_t word)
{
    word = projectProperties.stepMode == kFiftyStepsMode ? word | kStepModeBit : word & ~kStepModeBit;
    if (projectProperties.mains50Hz == 0)
        word &= ~kFiftyHzBit;
    if (projectProperties.checkOption == 0)
        word &= ~kCheckOptionBits;
    return word;
}

std::uint8_t RequestSegmentByte(AllModuleData& model, int segment)
{
    return static_cast<std::uint8_t>(segment == model.OwnSegment() ? 0 : segment);
}

std::array<std::uint8_t, 5> SerialOf(const UnprogComponent& component)
{
    std::array<std::uint8_t, 5> serial{};
    std::copy_n(component.Serial().begin(), serial.size(), serial.begin());
    return serial;
}

void PostNewId(AllModuleData& model, int segment, const UnprogComponent& component, int newId)
{
    const std::array<std::uint8_t, 5> serial = SerialOf(component);
    SendRequestMailbox.TryPush({SendRequestKind::NewId, RequestSegmentByte(model, segment),
                                component.ModuleId(), static_cast<std::uint8_t>(newId),
                                static_cast<std::uint8_t>(IndexOfUnprogComponent(model, segment, serial))});
}

// Offline the component stays in its list with the id it was given, which keeps it out of the tree.
void KeepComponentWithNewId(AllModuleData& model, int segment, const UnprogComponent& component, int newId)
{
    const std::array<std::uint8_t, 5> serial = SerialOf(component);
    ProjectTree* tree = MainProjectTree();
    if (tree != nullptr) {
        tree->Refresh();
        tree->RemoveModuleItem(segment, kPlaceholderId, &serial);
    }
    AddUnprogComponent(model, segment, kPlaceholderId, static_cast<std::uint8_t>(newId), component.Answer());
}

// Every item counts as received, so that nothing of the fresh module is asked from the bus.
void FinishNewModuleData(AllModuleData& model, int segment, int newId, bool clearStamp)
{
    SetChangeStamp(model, segment, newId, clearStamp);
    ClearModuleFlags(model, segment, newId, ModuleFlag::kIdentityDecoded);
    SetItemStatusBits(model, segment, newId, 1, ItemStatus::kReceived, kItemCount - 1);
}

ModuleIdentity TemplateIdentity(AllModuleData& model)
{
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, kPseudoSegmentId, kTemplateModuleId);
    return identity.value_or(ModuleIdentity{});
}

}  // namespace

void PostDeleteOnBus(int segment, int module)
{
    SendRequestMailbox.Push({SendRequestKind::EnterProgMode, static_cast<std::uint8_t>(segment),
                             static_cast<std::uint8_t>(module), kDeleteOnBusReason, 0});
}

int CreateModuleFromComponent(int segment, const UnprogComponent& component, const std::string& name,
                              const std::string& comment)
{
    AllModuleData& model = LiveModel();
    ModuleIdentity identity;
    identity.Decode(component.Answer());
    std::uint8_t newId = 0;
    std::string newName = name;
    std::string newComment = comment;
    if (!EditModuleProperties(identity, segment, component.ModuleId(), newId, newName, newComment))
        return 0;
    {
        const auto lock = model.Lock();
        ModuleData* module = model.CreateModuleUnlocked(segment, newId);
        if (module == nullptr)
            return 0;
        module->MarkItemsForNewModule(identity);
    }
    ReceiveItem(model, segment, newId, 0, component.Answer());
    SetModuleName(model, segment, newId, newName);
    SetModuleComment(model, segment, newId, newComment);
    SetConfigWord(model, segment, newId, AdjustNewModuleWord(kNewModuleConfigWord));
    FinishNewModuleData(model, segment, newId, false);
    if (QueryConnected() && !component.IsPlanned()) {
        PostNewId(model, segment, component, newId);
        const std::array<std::uint8_t, 5> serial = SerialOf(component);
        if (ProjectTree* tree = MainProjectTree())
            tree->RemoveModuleItem(segment, kPlaceholderId, &serial);
        if (component.ModuleId() != kPlaceholderId)
            SendVerifyDoubleId(segment, component.ModuleId(), newId, std::nullopt, &component);
    } else {
        KeepComponentWithNewId(model, segment, component, newId);
    }
    MarkProjectEdited();
    return newId;
}

int CreateModuleFromTemplate(UnprogComponent component, int segment, int proposedId, bool planned)
{
    AllModuleData& model = LiveModel();
    std::string name;
    std::string comment;
    GetModuleName(model, kPseudoSegmentId, kTemplateModuleId, name);
    GetModuleComment(model, kPseudoSegmentId, kTemplateModuleId, comment);
    name = name.substr(0, kTemplateNameLength);
    comment = comment.substr(0, kTemplateCommentLength);
    if (model.ModuleExists(segment, proposedId) &&
        GetModuleFlags(model, segment, proposedId, ModuleFlag::kPresent) != 0)
        proposedId = GetFirstFreeModuleId(model, segment);
    ModuleIdentity identity;
    if (planned) {
        identity = TemplateIdentity(model);
        const bool newerTwelve = identity.hardwareType == 12 && identity.firmwareDate >= kFirstWithNewerCoupler;
        component.bytes[2 + 13] = static_cast<std::uint8_t>(newerTwelve ? kNewerTypeTwelve : identity.hardwareType);
    } else {
        identity.Decode(component.Answer());
    }
    std::uint8_t newId = static_cast<std::uint8_t>(proposedId);
    if (!EditModuleProperties(identity, segment, component.ModuleId(), newId, name, comment)) {
        if (planned) {
            RemoveUnprogComponent(model, segment, component.Answer());
            RequestTreeRebuild();
        }
        return 0;
    }
    if (!model.CreateModule(segment, newId))
        return 0;
    ClearModuleFlags(model, segment, newId,
                     ModuleFlag::kFirmwareChecked | ModuleFlag::kDiffers | ModuleFlag::kRequestFailed |
                         ModuleFlag::kDeviceFailed | ModuleFlag::kLoggedIn);
    if (planned) {
        std::array<std::uint8_t, 14> templateAnswer{};
        GetItemData(model, kPseudoSegmentId, kTemplateModuleId, 0, templateAnswer);
        std::copy_n(templateAnswer.begin() + 7, 3, component.bytes.begin() + 2 + 7);
    }
    ReceiveItem(model, segment, newId, 0, component.Answer());
    SetModuleName(model, segment, newId, name);
    SetModuleComment(model, segment, newId, comment);
    ApplyTemplate(model, segment, newId);
    SetModuleName(model, segment, newId, name);
    SetModuleComment(model, segment, newId, comment);
    std::uint32_t word = kNewModuleConfigWord;
    GetConfigWord(model, kPseudoSegmentId, kTemplateModuleId, word);
    SetConfigWord(model, segment, newId, AdjustNewModuleWord(word));
    FinishNewModuleData(model, segment, newId, true);
    if (QueryConnected()) {
        PostNewId(model, segment, component, newId);
        SendRequestMailbox.Push({SendRequestKind::SendAllData,
                                 static_cast<std::uint8_t>(segment), newId, 0, 0});
    } else {
        KeepComponentWithNewId(model, segment, component, newId);
    }
    MarkProjectEdited();
    return newId;
}

void MarkProjectEdited()
{
    LiveModel().SetFlags(ModelFlag::kUnsaved);
    MarkMainWindowModified();
    if (ProjectTree* tree = MainProjectTree())
        tree->Refresh();
}

bool ProjectTree::DropItem(Fl_Tree_Item* target, Fl_Tree_Item* source)
{
    if (target == nullptr || source == nullptr || target == source || (RowBelongsTo(source, root()) && !dropOnSelf))
        return false;
    int segment = -1;
    int module = -1;
    const int parsed = KIVTreeItem::GetSegmentModule(target, segment, module);
    if (parsed != 1 && parsed != 2)
        return false;
    const bool online = QueryConnected();
    if (parsed == 2 && !online)
        return false;
    if (online && (parsed == 1 || (module != kPlaceholderId && !RowBelongsTo(source, root()))))
        return false;
    AllModuleData& model = LiveModel();
    std::string name;
    std::string comment;
    if (parsed == 2 && module != kPlaceholderId) {
        GetModuleName(model, segment, module, name);
        GetModuleComment(model, segment, module, comment);
    }
    // The data is in the template slot before anything is deleted or planned, so that a file that
    // does not load costs nothing.
    int sourceSegment = -1;
    int sourceModule = 0;
    if (!LoadDropSource(*this, source, sourceSegment, sourceModule))
        return false;
    UnprogComponent component;
    const bool planned = !online;
    if (planned) {
        if (!CreatePlannedComponent(model, segment, component, TemplateIdentity(model).hardwareType))
            return false;
    } else {
        if (module == kPlaceholderId)
            ParseComponentSerial(target);
        else if (!DeleteDropTarget(segment, module, sourceSegment, sourceModule))
            return false;
        if (!FindUnprogComponent(model, segment, SelectedComponentSerial(), component))
            return false;
    }
    if (!name.empty())
        SetModuleName(model, kPseudoSegmentId, kTemplateModuleId, name);
    if (!comment.empty())
        SetModuleComment(model, kPseudoSegmentId, kTemplateModuleId, comment);
    return CreateModuleFromTemplate(component, segment, sourceModule, planned) != 0;
}

bool WaitForModuleGone(int segment, int module)
{
    AllModuleData& model = LiveModel();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kDeletionWaitSeconds);
    while (model.ModuleExists(segment, module)) {
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            ShowMessageBox(kWarningBox, LangText(Text::kModuleDidNotConfirmItsDeletion));
            return false;
        }
        Fl::wait(std::min(left, 0.1));
    }
    return true;
}

void AutoDescribeNewModule(int index)
{
    AllModuleData& model = LiveModel();
    {
        const auto lock = model.Lock();
        if (model.automaticProgramming == 0)
            return;
    }
    const int own = model.OwnSegment();
    UnprogComponent component;
    if (!GetUnprogComponent(model, own, index, component))
        return;
    // One round through the ids at most: when none is free the component stays as it is.
    int id = lastAutomaticId;
    bool found = false;
    for (int tries = 0; tries < kModuleSlotCount && !found; ++tries) {
        id = id + 1 > kAfterLastAutomaticId ? kFirstModuleId : id + 1;
        found = !model.ModuleExists(own, id);
    }
    if (!found) {
        FILE_LOG->warn("no free module id for the new component {}", index);
        return;
    }
    lastAutomaticId = id;
    const int created = CreateModuleFromTemplate(component, own, id, false);
    if (created != 0)
        lastAutomaticId = created;
    ProjectTree* tree = MainProjectTree();
    if (created != 0 && tree != nullptr)
        if (Fl_Tree_Item* row = tree->FindModuleItem(own, created))
            tree->show_item_middle(row);
}
