// poolwindow.cpp — the view factory and the view pool: opening, raising, reusing and retiring module views.
#include <array>

#include "common/languagetext.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modelflags.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/previewview.h"
#include "ui/viewframe/tabwindow.h"
#include "ui/viewframe/viewframetexts.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>

namespace {

// Turns a request for a module view into a visible one and keeps the open views in a list with the
// latest request at the front. OpenAllocPoolGroup settles which kind the module can show, packs
// address, kind and sub-index into a key, and either reuses the pooled view with that key or
// constructs, loads and pools a new one. ShowPoolGroup then puts it into a tab area or a window of
// its own. The list holds plain pointers, so a view has to leave it through Unpool before it is
// deleted.
constexpr int kButtonHeight = 22;
constexpr int kButtonRow = 34;

std::array<ViewConstructor, kLastViewKind + 1> constructors{};
std::list<PoolEntry> pool;
KIVTabs* moduleArea = nullptr;

bool IsInterfaceType(int type) { return type == 16 || type == 34; }

// A kind the module cannot show becomes its overview or its sibling kind.
void SubstituteByCapability(const ModuleIdentity& identity, std::uint16_t iPortKeyMask, int& kind, int& subIndex)
{
    // The sub-index is reset along with the kind, so every refused request of a module ends at the
    // same key and reuses one pooled overview.
    auto overviewUnless = [&](bool shown) {
        if (!shown) {
            kind = 1;
            subIndex = 0;
        }
    };
    switch (kind) {
    case 3: {
        // The sub-index packs the table into the high nibble and the key into the low one: 0x73 is
        // table 7, key 3.
        const int table = (subIndex >> 4) & 0xF;
        const int key = subIndex & 0xF;
        // Tables 7 and 8 own eight mask bits each: table 7 key 3 tests bit 3, table 8 key 2 tests
        // bit 10. Without the limit of 8, table 7 key 9 would read the bit of table 8 key 1.
        const bool iPortKey = key < 8 && ((table == 7 && (iPortKeyMask >> key & 1) != 0) ||
                                          (table == 8 && (iPortKeyMask >> (8 + key) & 1) != 0));
        overviewUnless(table < identity.GetBaseKeyTableCount() || iPortKey);
        break;
    }
    case 4:
        // Kinds 4 and 5 stand in for each other, depending on the module's variables; the
        // sub-index survives when no swap is needed.
        if (!identity.HasNewVariables()) {
            kind = 5;
            subIndex = 0;
        }
        break;
    case 5:
        if (identity.HasNewVariables()) {
            kind = 4;
            subIndex = 0;
        }
        break;
    case 6: overviewUnless(identity.HasRegulators()); break;
    case 7: overviewUnless(subIndex < identity.GetThresholdCount()); break;
    case 9: overviewUnless(identity.HasTPort()); break;
    case 10: overviewUnless(identity.HasPPort()); break;
    case 12: overviewUnless(identity.HasIPort()); break;
    case 14: overviewUnless(identity.HasLamps()); break;
    case 17: overviewUnless(identity.HasTransponder()); break;
    case 18: overviewUnless(identity.HasTimer()); break;
    default: break;
    }
}

// The interface overview is the common overview base with the interface's one read-only field.
void DecorateInterfaceOverview(PoolGroup* view)
{
    view->title = LangText(Text::kModule_1938);
    // Between begin and end the view is the current group, which is how the new field becomes its
    // child.
    view->begin();
    new KIVOutput(310, 16, 40, 18, 230, 150, LangText(Text::kSegment).c_str());
    view->end();
}

// Adds the save, save-and-close and cancel buttons below the view's content. The row is placed
// from the height before growth: a view 300 high gets its buttons at 304 and ends 334 high.
void AddFrameButtons(PoolGroup* view)
{
    const int top = view->h() + 4;
    view->begin();
    auto* save = new Fl_Button(view->x() + 10, top, 100, kButtonHeight);
    save->copy_label(LangText(Text::kSave).c_str());
    save->callback(cb_savePoolWindow, view);
    auto* saveClose = new Fl_Button((view->w() - 180) / 2, top, 180, kButtonHeight);
    saveClose->copy_label(LangText(Text::kSaveAndClose).c_str());
    saveClose->callback(cb_saveClosePoolWindow, view);
    auto* abort = new Fl_Button(view->x() + view->w() - 100, top, 90, kButtonHeight);
    abort->copy_label(LangText(Text::kCancel).c_str());
    abort->callback(cb_abortPoolWindow, view);
    view->end();
    // Nothing inside the view stretches: the buttons get a row of their own.
    Fl_Widget* resizable = view->resizable();
    // A group scales its children on a size change while it has a resizable, so that is taken away
    // during the growth and put back afterwards.
    view->resizable(nullptr);
    view->size(view->w(), view->h() + kButtonRow);
    view->resizable(resizable);
}

}  // namespace

// One byte per part, segment lowest and sub-index highest: segment 0, module 12, kind 3, sub-index
// 0x12 give 0x12030C00. Larger values are cut to their low byte, so 256 and 0 share a key.
std::uint32_t MakePoolKey(int segment, int module, int kind, int subIndex)
{
    // The sub-index is made unsigned before the shift, since 128 and above would reach the sign
    // bit of an int.
    return (segment & 0xFF) | (module & 0xFF) << 8 | (kind & 0xFF) << 16 | static_cast<std::uint32_t>(subIndex & 0xFF) << 24;
}

std::list<PoolEntry>& ViewPool() { return pool; }

// A kind outside the table is ignored, and a second registration of a kind replaces the first.
void RegisterViewKind(int kind, ViewConstructor constructor)
{
    if (kind >= 0 && kind <= kLastViewKind)
        constructors[kind] = constructor;
}

std::vector<int> RegisteredViewKinds()
{
    std::vector<int> kinds;
    for (int kind = 0; kind <= kLastViewKind; ++kind)
        if (constructors[kind] != nullptr)
            kinds.push_back(kind);
    return kinds;
}

void SetModuleArea(KIVTabs* area) { moduleArea = area; }

KIVTabs* ModuleArea() { return moduleArea; }

bool IsModuleArea(const Fl_Widget* area) { return area != nullptr && area == moduleArea; }

PoolGroup* FindPoolGroupByKey(std::uint32_t key)
{
    for (const PoolEntry& entry : pool)
        if (entry.key == key)
            return entry.view;
    return nullptr;
}

// The sub-index goes into the pool key while loadValue is what the view's Load receives; callers
// may pass different values. A module that is not in the model opens nothing.
void OpenAllocPoolGroup(int segment, int module, int kind, int preview, int subIndex, KIVTabs* container, int loadValue)
{
    static auto log = FileLogger("poolwindow");
    ModuleIdentity identity;
    bool hasIdentity = false;
    {
        // Identity and flags are copied under the lock, and the module pointer is not used after
        // this block, so the view work below runs without this lock.
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        ModuleData* data = model.GetModuleUnlocked(segment, module);
        if (data == nullptr)
            return;
        identity = *data->GetIdentity();
        hasIdentity = (data->flags & ModuleFlag::kIdentityDecoded) != 0 && (data->flags & ModuleFlag::kIdentityInvalid) == 0;
    }
    RememberedView& remembered = RememberedViewState();
    if (hasIdentity) {
        const int type = identity.hardwareType;
        // The hardware type overrules the requested kind here, and neither of these two branches
        // touches the remembered kind.
        if (IsSegmentCouplerType(type)) {
            kind = 2;
        } else if (IsInterfaceType(type)) {
            kind = 0;
        } else if (kind == kRememberedKind) {
            // Asking for the same module again returns to the overview. If kind 3 was last shown
            // for module 10, module 12 opens with kind 3, and a second request for module 12 opens
            // kind 1.
            if (segment == remembered.segment && module == remembered.module) {
                kind = 1;
                subIndex = 0;
                remembered.kind = 1;
                remembered.subIndex = 0;
            } else {
                kind = remembered.kind;
                subIndex = remembered.subIndex;
                // These kinds also take their sub-index through the load value, so the remembered
                // one replaces what the caller passed.
                if (kind == 3 || kind == 7 || kind == 16)
                    loadValue = remembered.subIndex;
            }
        } else if (kind != 0 && kind != 2) {
            // The wish is remembered before SubstituteByCapability changes it. Kind 6 on a module
            // without regulators shows the overview, yet kind 6 is still remembered for the next
            // module.
            remembered.kind = static_cast<std::uint8_t>(kind);
            remembered.subIndex = static_cast<std::uint8_t>(subIndex);
        }
        SubstituteByCapability(identity, GetIPortKeyMask(LiveModel(), segment, module), kind, subIndex);
    }
    // The address is stored after the comparison above, which needs the previous one.
    remembered.segment = static_cast<std::uint8_t>(segment);
    remembered.module = static_cast<std::uint8_t>(module);
    const std::uint32_t key = MakePoolKey(segment, module, kind, subIndex);
    if (container == nullptr)
        container = moduleArea;
    for (auto it = pool.begin(); it != pool.end(); ++it) {
        if (it->key != key || it->view == nullptr)
            continue;
        PoolGroup* view = it->view;
        // Splicing moves the list node itself, so the iterator and the entry stay valid while the
        // view becomes the most recent.
        pool.splice(pool.begin(), pool, it);
        // A pooled view without a parent is loaded afresh before it is shown. One already on
        // screen is just raised, which leaves its unsaved edits alone.
        if (view->parent() == nullptr) {
            view->Load(segment, module, loadValue, kViewLoadOwn);
            ShowPoolGroup(view, preview, container);
        } else {
            view->BringToFront();
        }
        return;
    }
    if (kind < 0 || kind > kLastViewKind || constructors[kind] == nullptr)
        return;
    Fl_Group* current = Fl_Group::current();
    // With no current group the new view is not adopted by whatever group happens to be open; the
    // old one is restored right after.
    Fl_Group::current(nullptr);
    PoolGroup* view = constructors[kind]();
    Fl_Group::current(current);
    log->info("OpenAllocPoolGroup {:d}", view->kind);
    if (kind == 0)
        DecorateInterfaceOverview(view);
    AddFrameButtons(view);
    pool.push_front({key, view});
    view->Load(segment, module, loadValue, kViewLoadOwn);
    // During a running read the view starts locked; RefreshViewState unlocks it once the flags are
    // clear.
    if (GetModuleFlags(LiveModel(), segment, module, ModuleFlag::kReadRunning) != 0)
        view->deactivate();
    // A view that Load left marked as changed is handed on with preview 0, whatever the caller
    // asked for.
    ShowPoolGroup(view, view->changed ? 0 : preview, container);
}

void ShowPoolGroup(PoolGroup* view, int preview, KIVTabs* container)
{
    if (container != nullptr) {
        container->AddView(view, preview);
    } else {
        int px = 0;
        int py = 0;
        if (moduleArea != nullptr && moduleArea->window() != nullptr) {
            // Widget coordinates count from the window, so both are added for a screen position: a
            // window at 100 and an area at 250 give 350.
            px = moduleArea->window()->x() + moduleArea->x();
            py = moduleArea->window()->y() + moduleArea->y();
        }
        Fl_Group* current = Fl_Group::current();
        Fl_Group::current(nullptr);
        auto* window = new PoolWindow(px, py, view->w(), view->h());
        Fl_Group::current(current);
        // Inside its own window the view starts at the origin, whatever position it was
        // constructed with.
        view->position(0, 0);
        window->SetView(view);
    }
    if (Fl_Group* parent = view->parent()) {
        parent->show();
        parent->redraw();
    }
}

void RefreshViewState(PoolGroup* view)
{
    constexpr std::uint32_t kReadOrProgramming = ModuleFlag::kWriting | ModuleFlag::kReadRunning;
    if (GetModuleFlags(LiveModel(), view->segment, view->module, kReadOrProgramming) != 0)
        view->deactivate();
    else
        view->activate();
    view->ReloadIfNewData();
}

void PoolGroup::BringToFront()
{
    if (auto* tabs = dynamic_cast<KIVTabs*>(parent())) {
        tabs->ClearPreview(this);
        // The parent is read again after ClearPreview, so the selection goes to the area that
        // holds the view at that point.
        if (auto* area = dynamic_cast<KIVTabs*>(parent()))
            area->SelectView(this);
    }
    if (Fl_Group* holder = parent()) {
        holder->show();
        holder->take_focus();
        holder->redraw();
    }
}

void PoolGroup::IgnoreNextEscape()
{
    if (auto* window = dynamic_cast<PoolWindow*>(parent()))
        window->escapeReleasesToIgnore = 1;
}

void PoolGroup::Unpool()
{
    if (dynamic_cast<KIVTabs*>(parent()) != nullptr && PreviewView() == this)
        ForgetPreview();
    // This drops the list entry but does not delete the view; that stays with the caller, as in
    // SwitchSubView.
    pool.remove_if([this](const PoolEntry& entry) { return entry.view == this; });
    if (!pool.empty() && pool.front().view != nullptr)
        pool.front().view->BringToFront();
}

void PoolGroup::SwitchSubView(int newKind, int newSubIndex)
{
    // A cancelled question leaves view, key and content as they are.
    if (!QuerySave(1, 1))
        return;
    const std::uint32_t key = MakePoolKey(segment, module, newKind, newSubIndex);
    if (PoolGroup* other = FindPoolGroupByKey(key); other != nullptr && other != this) {
        // If the wanted sub-view is already open in the same holder, it is raised and this view
        // keeps its own key. One held elsewhere is retired, so that two views do not share a key.
        if (other->parent() == parent()) {
            other->BringToFront();
            return;
        }
        other->Unpool();
        if (auto* window = dynamic_cast<PoolWindow*>(other->parent())) {
            // Fl::delete_widget defers the deletion to the event loop, so the widget is hidden now
            // to disappear at once.
            window->hide();
            Fl::delete_widget(window);
        } else {
            other->hide();
            Fl::delete_widget(other);
        }
    }
    // The entry is rekeyed in place, keeping its rank in the list, so later lookups find the view
    // under what it now shows.
    for (PoolEntry& entry : pool)
        if (entry.view == this)
            entry.key = key;
    Load(segment, module, newSubIndex, kViewLoadOwn);
}
