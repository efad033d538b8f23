// viewroundtriptests.cpp — what a user types into every field of every registered view kind comes
// back, in the program main starts: stored, closed and reopened; pasted onto a module of the same
// type. Each field is compared as the user reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Window.H>
#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/viewkinds.h"
#include "database/access/accesstexts.h"
#include "database/access/parameteraccess.h"
#include "database/access/templateapply.h"
#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/moduleitem.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/projecttree/moduleclipboard.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "ui/views/modulesums.h"
#include "ui/views/modulethreshold.h"
#include "ui/views/moduletimer.h"
#include "ui/views/moduletransponder.h"
#include "ui/views/viewstexts.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/fieldwalk.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "tests/ui/viewkindproject.h"

namespace {

constexpr int kTripSegment = kViewKindSegment;
constexpr int kTripTwin = kViewKindTwin;
constexpr std::uint8_t kG8Sampling = 0x42;

// The module each kind shows itself on; a kind registered without a row fails every path.
const ViewKindCase* RowOf(int kind)
{
    const auto row = std::ranges::find(kViewKindCases, kind, &ViewKindCase::kind);
    return row != std::end(kViewKindCases) ? &*row : nullptr;
}

// Kinds whose round trip does not yet hold, each with what comes back otherwise; the table walks
// past them until they are mended.
struct OpenRoundTrip {
    int kind;
    const char* why;
};
constexpr OpenRoundTrip kOpenRoundTrips[] = {
    {kLastViewKind + 1, "none open: a kind that comes back no more is written here with what it shows instead"},
};

bool RoundTripOpen(int kind) { return std::ranges::find(kOpenRoundTrips, kind, &OpenRoundTrip::kind) != std::end(kOpenRoundTrips); }

// Fields a template leaves to its target, each with why: what the module reports of its own
// hardware stays the target's. A module pasted offline is built anew from its identity answer,
// so it shows these fields again only once it is read; `read` gives it that answer.
struct OwnField {
    int kind;
    std::string (*label)();
    void (*read)(int module);
    const char* why;
};
const OwnField kTargetsOwnFields[] = {
    {kBinarySensorViewKind, [] { return LangText(Text::kDebounceTime); },
     [](int module) {
         auto lock = LiveModel().Lock();
         ModuleItem& pport = LiveModel().GetModuleUnlocked(kTripSegment, module)->items[Item::kPPort];
         pport.data.fill(0xFF);
         pport.data[2] = 0x42;   // a G8 device, sampling every 500 ms
         pport.status |= ItemStatus::kReceived;
     },
     "the sensor on the P-Port is the module's own: the template's sampling time lands only where "
     "the target has the sensor"},
};

const OwnField* OwnFieldOf(int kind)
{
    const auto own = std::ranges::find(kTargetsOwnFields, kind, &OwnField::kind);
    return own != std::end(kTargetsOwnFields) ? &*own : nullptr;
}

// What the source shows less the fields its target keeps as its own.
std::vector<ShownField> WithoutTargetsOwn(const OwnField* own, std::vector<ShownField> shown)
{
    if (own != nullptr)
        std::erase_if(shown, [&](const ShownField& field) { return field.name.ends_with("\"" + own->label() + "\""); });
    return shown;
}

// Half-filled rows a kind's check refuses, and the word it says: the store keeps nothing of them.
struct RefusedFill {
    int kind;
    Fill fill;
    std::string (*said)();
};
const RefusedFill kRefusedFills[] = {
    {kTimerViewKind, Fill::Half, [] { return LangText(Text::kTimerRunsWithoutKeyChooseKey); }},
    {kTransponderViewKind, Fill::Half, [] { return FormatLangText(Text::kRowCodeNeedsKeyTableAnd, 1); }},
};

const RefusedFill* RefusalOf(int kind, Fill fill)
{
    const auto refused = std::ranges::find_if(kRefusedFills, [&](const RefusedFill& r) { return r.kind == kind && r.fill == fill; });
    return refused != std::end(kRefusedFills) ? &*refused : nullptr;
}

// A threshold register watches a variable of its module: the module and its twin get a
// temperature, a light and a percentage variable, so that the register has sources to pick.
void GiveVariablesToWatch(int module)
{
    for (const int at : {module, module + kTripTwin}) {
        VariablesRecord variables{};
        GetVariables(LiveModel(), kTripSegment, at, variables);
        variables.item6[0] = 13;
        variables.item6[1] = 88;
        variables.item6[2] = 54;
        SetVariables(LiveModel(), kTripSegment, at, variables);
    }
}

std::optional<std::string> ByFill(Fill fill, const char* lowest, const char* highest, const std::string& other)
{
    return fill == Fill::Lowest ? lowest : fill == Fill::Highest ? highest : other;
}

// What a user types where a field takes values of a shape of its own.
std::vector<FieldRule> FieldRulesOf(PoolGroup& view, Fill fill)
{
    std::vector<FieldRule> rules;
    if (auto* threshold = dynamic_cast<ModuleThreshold*>(&view)) {
        // The unit shows the values in another unit and keeps nothing: the source's comes back.
        rules.push_back({threshold->unit, [](int) { return std::nullopt; }});
    } else if (auto* timer = dynamic_cast<ModuleTimer*>(&view)) {
        // The shortest period (0.3 s) and the longest (1 h 48 min 20 s) the module keeps.
        rules.push_back({timer->hours, [fill](int) { return ByFill(fill, "0", "1", "0"); }});
        rules.push_back({timer->minutes, [fill](int place) { return ByFill(fill, "0", "48", std::to_string(1 + place % 59)); }});
        rules.push_back({timer->seconds, [fill](int place) { return ByFill(fill, "0.3", "20.0", fmt::format("{}.5", 10 + place % 40)); }});
    } else if (auto* sums = dynamic_cast<ModuleSums*>(&view)) {
        // A sum's key buttons open the key view its commands live in; their light shows whether
        // the key holds commands, which no click changes.
        for (const SumRowWidgets& row : sums->rows)
            for (const Fl_Light_Button* button : row.keyButtons)
                rules.push_back({button, [](int) { return std::nullopt; }});
    } else if (auto* transponder = dynamic_cast<ModuleTransponder*>(&view)) {
        for (const TransponderRowWidgets& row : transponder->rows) {
            rules.push_back({row.code, [fill](int place) { return ByFill(fill, "000000", "FEFFFFFF", fmt::format("C0DE{:02X}", place)); }});
            if (fill == Fill::Lowest) {   // a code triggers a key: the lowest there is
                rules.push_back({row.table, [](int) { return "A"; }});
                rules.push_back({row.key, [](int) { return "1"; }});
            }
        }
    }
    return rules;
}

// Every module of the rows, each beside a twin of the same type, firmware and content, so that
// what one shows can be pasted onto the other. Fresh modules hold 0xFF throughout.
std::string SaveTwinProject()
{
    const std::string path = (MakeTestFolder("roundtrip") / "roundtrip.kve").string();
    AllModuleData& live = LiveModel();
    live.SetOwnSegment(kTripSegment);
    for (const int id : {20, 23, 22})
        for (const int at : {id, id + kTripTwin})
            AddKnownModule(live, kTripSegment, at, 8, 0x200515);
    for (const int at : {21, 21 + kTripTwin})   // the older variables, as the identity answer says
        AddKnownModule(live, kTripSegment, at, 8, 0x150101).items[Item::kIdentity].data = {0, 0x15, 1, 1, 0, 0, 0, 0x15, 1, 1, 0, 8, 0, 0};
    for (const int at : {40, 40 + kTripTwin})   // the coupler, as the identity answer says: the project keeps no other
        AddKnownModule(live, kTripSegment, at, 12, 0x200515).items[Item::kIdentity].data = {0, 0x20, 5, 0x15, 0, 0, 0, 0x20, 5, 0x15, 0, 12, 0, 0};
    for (const int at : {41, 41 + kTripTwin})
        AddKnownModule(live, kTripSegment, at, 16, 0x200515);
    for (const int at : {22, 22 + kTripTwin})
        SetIPortDevice(live, kTripSegment, at, 0, kViewKindDeviceType);
    {
        auto lock = live.Lock();
        for (const int at : {20, 20 + kTripTwin})   // binary inputs fed by a G8 device show their sampling time
            live.GetModuleUnlocked(kTripSegment, at)->items[Item::kPPort].data[2] = kG8Sampling;
    }
    const bool saved = live.SaveProjectFile(path, "tester");
    live.Clear();
    live.ClearFlags(~0u);
    return saved ? path : std::string();
}

// Answers every box a store or a paste shows with its close box (or with the button of the
// label given), keeping what it said: a store that asks or refuses is a round trip that failed.
class BoxCatcher {
public:
    explicit BoxCatcher(std::string press = {}) : press_(std::move(press)) { Fl::add_timeout(0.05, Poll, this); }
    ~BoxCatcher() { Fl::remove_timeout(Poll, this); }
    BoxCatcher(const BoxCatcher&) = delete;
    BoxCatcher& operator=(const BoxCatcher&) = delete;
    std::string said;

private:
    static void Poll(void* self)
    {
        auto* catcher = static_cast<BoxCatcher*>(self);
        if (Fl_Window* box = Fl::modal()) {
            catcher->said += AllLabels(*box) + "\n";
            if (!catcher->press_.empty() && FindByLabel(*box, catcher->press_) != nullptr)
                Click(catcher->press_)(*box);
            else
                box->hide();
        }
        Fl::repeat_timeout(0.05, Poll, self);
    }
    std::string press_;
};

const char* FillName(Fill fill)
{
    switch (fill) {
    case Fill::Other:
        return "Other";
    case Fill::Lowest:
        return "Lowest";
    case Fill::Highest:
        return "Highest";
    default:
        return "Half";
    }
}

class ViewRoundTrip : public AssembledProgram {
protected:
    void StartWithTwins()
    {
        const std::string path = SaveTwinProject();
        ASSERT_FALSE(path.empty());
        Start({path});
        Tick();
    }

    static PoolGroup* Open(int kind, int module)
    {
        OpenAllocPoolGroup(kTripSegment, module, kind, 0, 0, ModuleArea(), kViewLoadOwn);
        Pump(0.01);
        return FindPoolGroupByKey(MakePoolKey(kTripSegment, module, kind, 0));
    }

    // Closes every view; one whose store was refused keeps its edits, which are dropped here so
    // that no question waits on the next kind.
    static void CloseViews()
    {
        for (const PoolEntry& entry : ViewPool())
            entry.view->SetChanged(false);
        CloseAllModuleViews();
        Pump(0.01);
    }

    // Stores the view with Ctrl+S; what a box said when the store asked or refused.
    static std::string Store(PoolGroup& view)
    {
        BoxCatcher boxes;
        view.Save();
        Pump(0.01);
        if (view.changed && boxes.said.empty())
            boxes.said = "the view stayed changed";
        return boxes.said;
    }

    // What the kind's view of the module shows once opened anew.
    static std::vector<ShownField> Reopened(int kind, int module)
    {
        CloseViews();
        PoolGroup* view = Open(kind, module);
        EXPECT_NE(view, nullptr) << "did not open again";
        std::vector<ShownField> shown = view != nullptr ? ShownFields(*view) : std::vector<ShownField>{};
        CloseViews();
        return shown;
    }

    // Fills every field of the kind's view on its module, stores, and checks that the reopened
    // view shows what was typed (or, where the check refuses the fill with its word, what the
    // module held before); returns what it shows, empty when the view did not open.
    std::vector<ShownField> FillStoreReopen(int kind, int module, Fill fill)
    {
        if (kind == kThresholdViewKind)
            GiveVariablesToWatch(module);
        PoolGroup* view = Open(kind, module);
        if (view == nullptr) {
            ADD_FAILURE() << "did not open as itself";
            return {};
        }
        const std::vector<ShownField> held = ShownFields(*view);
        const RefusedFill* refused = RefusalOf(kind, fill);
        int filled = 0;
        {
            BoxCatcher boxes;   // a field's own word on a value (a hint, a missing device) is read and closed
            filled = FillFields(*view, fill, FieldRulesOf(*view, fill));
        }
        const std::vector<ShownField> typed = refused != nullptr ? held : ShownFields(*view);
        if (refused != nullptr) {
            const std::string said = Store(*view);
            EXPECT_NE(said.find(refused->said()), std::string::npos) << "the check did not refuse with its word: " << said;
        } else if (filled > 0) {
            EXPECT_EQ(Store(*view), "") << "the store asked or refused";
        }
        const std::vector<ShownField> back = Reopened(kind, module);
        EXPECT_EQ(FieldDifferences(typed, back), "") << "after store, close and reopen of " << filled << " filled fields";
        return back;
    }
};

class ViewStoreRoundTrip : public ViewRoundTrip, public ::testing::WithParamInterface<Fill> {};

}  // namespace

// Every field of every kind, filled with another value, its lowest, its highest, or every second
// field only, is shown again after the store, a close and a reopen.
TEST_P(ViewStoreRoundTrip, EveryFieldOfEveryKindComesBackAfterStoreCloseAndReopen)
{
    StartWithTwins();
    for (const int kind : RegisteredViewKinds()) {
        SCOPED_TRACE(::testing::Message() << "kind " << kind << ", " << FillName(GetParam()));
        const ViewKindCase* row = RowOf(kind);
        ASSERT_NE(row, nullptr) << "a registered kind without its row in the round trip";
        if (RoundTripOpen(kind))
            continue;
        FillStoreReopen(kind, row->module, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Fills, ViewStoreRoundTrip, ::testing::Values(Fill::Other, Fill::Lowest, Fill::Highest, Fill::Half),
                         [](const ::testing::TestParamInfo<Fill>& info) { return std::string(FillName(info.param)); });

// What a view shows, copied and pasted onto the same kind's view of a twin module, stored there
// and reopened, is what the source shows.
TEST_F(ViewRoundTrip, EveryKindPastedOntoAModuleOfTheSameTypeShowsWhatItsSourceShows)
{
    StartWithTwins();
    for (const int kind : RegisteredViewKinds()) {
        if (kind < kFirstClipboardKind || RoundTripOpen(kind))
            continue;
        SCOPED_TRACE(::testing::Message() << "kind " << kind);
        const ViewKindCase* row = RowOf(kind);
        ASSERT_NE(row, nullptr) << "a registered kind without its row in the round trip";
        const std::vector<ShownField> source = FillStoreReopen(kind, row->module, Fill::Other);
        PoolGroup* view = Open(kind, row->module);
        ASSERT_NE(view, nullptr);
        view->Copy();
        CloseViews();
        PoolGroup* twin = Open(kind, row->module + kTripTwin);
        ASSERT_NE(twin, nullptr);
        twin->Paste();
        EXPECT_EQ(Store(*twin), "") << "the store of the paste asked or refused";
        EXPECT_EQ(FieldDifferences(source, Reopened(kind, row->module + kTripTwin)), "") << "the paste";
    }
}

// What a view shows, carried onto the twin with the whole configuration of its module (the
// module copied, and applied to the twin as a template), is what the twin's view shows, less
// what the twin reports of its own hardware, which a twin pasted offline knows only after a read.
TEST_F(ViewRoundTrip, EveryKindAppliedAsATemplateOntoATwinShowsWhatItsSourceShows)
{
    StartWithTwins();
    const auto action = [](int module) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(kTripSegment * 256 + module)); };
    for (const int kind : RegisteredViewKinds()) {
        if (kind < kFirstClipboardKind || RoundTripOpen(kind))
            continue;
        SCOPED_TRACE(::testing::Message() << "kind " << kind);
        const ViewKindCase* row = RowOf(kind);
        ASSERT_NE(row, nullptr) << "a registered kind without its row in the round trip";
        const std::vector<ShownField> source = FillStoreReopen(kind, row->module, Fill::Other);
        BoxCatcher boxes(LangText(Text::kOK));
        cb_copyModule(nullptr, action(row->module));
        cb_pasteModule(nullptr, action(row->module + kTripTwin));
        EXPECT_EQ(boxes.said.find(LangText(Text::kNotEverythingInTemplateCouldBe)), std::string::npos)
            << "a twin of the same type took less than everything:\n" << boxes.said;
        const OwnField* own = OwnFieldOf(kind);
        EXPECT_EQ(FieldDifferences(WithoutTargetsOwn(own, source), Reopened(kind, row->module + kTripTwin)), "")
            << "pasted; the boxes said:\n" << boxes.said;
        if (own == nullptr)
            continue;
        // Read, the twin knows its own hardware again: applied now, the rest comes across too.
        own->read(row->module + kTripTwin);
        ApplyTemplate(LiveModel(), kTripSegment, row->module + kTripTwin);
        EXPECT_EQ(FieldDifferences(source, Reopened(kind, row->module + kTripTwin)), "") << "applied after a read";
    }
}
