// componentmenu.cpp — the menu of an unprogrammed component's row and its actions: program it as its project module, check or search its id, give it an id, paste onto it.
#include "ui/projecttree/componentmenu.h"

#include <array>
#include <cstdint>
#include <string>

#include <FL/Fl_Menu_Item.H>

#include "buscommunication/busconnection.h"
#include "buscommunication/doubleid.h"
#include "buscommunication/scanrequests.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "database/segmentdata.h"
#include "kivelements/modelqueries.h"
#include "protocol/sendrequestkind.h"
#include "ui/projecttree/componentmodules.h"
#include "ui/projecttree/moduleclipboard.h"
#include "ui/projecttree/projecttree.h"
#include "ui/projecttree/projecttreetexts.h"

namespace {

constexpr std::size_t kTwinLabelLength = 100;
constexpr int kMenuLabelSize = 16;
// Couplers, interfaces and the two kinds of VH take no pasted module; the coupler 33 does.
bool TakesPaste(int type) { return !IsCouplerOrInterfaceType(type) || type == 33; }

struct ComponentAction {
    int id;
    int segment;
    int twin;
};

ComponentAction ReadComponentAction(void* data)
{
    const auto word = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data));
    return {static_cast<int>(word & 0xFF), static_cast<int>(word >> 8 & 0xFF), static_cast<int>(word >> 16 & 0xFF)};
}

std::uint8_t ComponentSegmentByte(int segment)
{
    return static_cast<std::uint8_t>(segment == LiveModel().OwnSegment() ? 0 : segment);
}

bool PasteAllowed(int segment)
{
    AllModuleData& model = LiveModel();
    UnprogComponent component;
    const bool found = FindUnprogComponent(model, segment, SelectedComponentSerial(), component);
    const int type = found ? component.bytes[13] : -1;
    const bool typeTakesPaste = found && TakesPaste(type);
    const bool clipboardFilled = model.ModuleExists(kPseudoSegmentId, kTemplateModuleId) &&
                                 GetModuleFlags(model, kPseudoSegmentId, kTemplateModuleId,
                                                ModuleFlag::kIdentityDecoded) != 0;
    return typeTakesPaste && clipboardFilled && GetSegmentFlags(model, segment, SegmentFlag::kSearchRunning) == 0 &&
           !IsModuleReadRunning();
}

}  // namespace

void ProjectTree::ShowUnprogrammedMenu(int segment, int id, int x, int y)
{
    AllModuleData& model = LiveModel();
    bool received = false;
    const int twin = FindModuleIdBySerial(model, segment, SelectedComponentSerial(), 0, received);
    const auto word = static_cast<std::uintptr_t>((twin & 0xFF) << 16 | (segment & 0xFF) << 8 | (id & 0xFF));
    void* data = reinterpret_cast<void*>(word);
    const bool connected = QueryConnected();
    const bool withTwin = id == kPlaceholderId && twin != kPlaceholderId;
    std::string twinName;
    GetModuleName(model, segment, twin, twinName);
    const std::string twinLabel = ("M " + std::to_string(twin) + ": " + twinName).substr(0, kTwinLabelLength);
    const std::string programText = LangText(Text::kProgramAsModule);
    const std::string verifyText = LangText(Text::kCheckForDoubleId);
    const std::string searchText = LangText(Text::kSearchModuleById);
    const std::string giveText = LangText(Text::kChangeId);
    const std::string pasteText = LangText(Text::kPasteModule);
    const int idEntries = id == kPlaceholderId || !connected ? FL_MENU_INACTIVE : 0;
    Fl_Menu_Item items[] = {
        {programText.c_str(), 0, nullptr, nullptr, FL_SUBMENU | FL_MENU_DIVIDER | (withTwin ? 0 : FL_MENU_INACTIVE),
         0, 0, kMenuLabelSize, 0},
        {withTwin ? twinLabel.c_str() : "", 0, cb_programUnprogrammed, data, withTwin ? 0 : FL_MENU_INACTIVE, 0, 0,
         kMenuLabelSize, 0},
        {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
        {verifyText.c_str(), 0, cb_verifyDoubleId, data, idEntries, 0, 0, kMenuLabelSize, 0},
        {searchText.c_str(), 0, cb_searchModuleById, data, idEntries, 0, 0, kMenuLabelSize, 0},
        {giveText.c_str(), 0, ChangeUnprogIdWorker, data, connected ? 0 : FL_MENU_INACTIVE, 0, 0, kMenuLabelSize, 0},
        {pasteText.c_str(), 0, cb_pasteModule, data, PasteAllowed(segment) ? 0 : FL_MENU_INACTIVE, 0, 0,
         kMenuLabelSize, 0},
        {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    };
    PopUpRowMenu(items, x, y);
}

void cb_programUnprogrammed(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_programUnprogrammed");
    if (!QueryConnected())
        return;
    const ComponentAction action = ReadComponentAction(data);
    AllModuleData& model = LiveModel();
    const int index = IndexOfUnprogComponent(model, action.segment, SelectedComponentSerial());
    SendRequestMailbox.TryPush({SendRequestKind::NewId, ComponentSegmentByte(action.segment),
                                static_cast<std::uint8_t>(action.id), static_cast<std::uint8_t>(action.twin),
                                static_cast<std::uint8_t>(index)});
    SendRequestMailbox.Push({SendRequestKind::SendAllData,
                             static_cast<std::uint8_t>(action.segment), static_cast<std::uint8_t>(action.twin), 0, 0});
}

void cb_verifyDoubleId(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_verifyDoubleId");
    if (!QueryConnected())
        return;
    const ComponentAction action = ReadComponentAction(data);
    SendVerifyDoubleId(action.segment, action.id, 0, SelectedComponentSerial(), nullptr);
}

void cb_searchModuleById(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_searchModuleById");
    const ComponentAction action = ReadComponentAction(data);
    if (QueryConnected() && action.id >= kFirstModuleId && action.id <= kLastModuleId)
        SendIdentityRequest(ComponentSegmentByte(action.segment), action.id, 0);
}

void cb_changeUnprogID(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_changeUnprogID");
    ChangeUnprogIdWorker(nullptr, data);
}

void ChangeUnprogIdWorker(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_changeUnprogID");
    const ComponentAction action = ReadComponentAction(data);
    AllModuleData& model = LiveModel();
    UnprogComponent component;
    if (!FindUnprogComponent(model, action.segment, SelectedComponentSerial(), component))
        return;
    const int newId = CreateModuleFromComponent(action.segment, component, "", "");
    if (newId == 0)
        return;
    if (QueryConnected() && !component.IsPlanned()) {
        SendRequestMailbox.Push({SendRequestKind::SendData,
                                 static_cast<std::uint8_t>(action.segment), static_cast<std::uint8_t>(newId), 0, 0});
        SetModuleFlags(model, action.segment, newId, ModuleFlag::kReadBackAfterProgramming);
    }
    RemoveUnprogComponent(model, action.segment, component.Answer());
}
