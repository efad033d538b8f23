// variablesviewtests.cpp — the variables view on the real view pool and model: requests, source assignment, sections, numbers, live values, save.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "buscommunication/requestqueue.h"
#include "common/textnumbers.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/comments/commentaccess.h"
#include "database/modellivevalues.h"
#include "database/access/parameteraccess.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "telegramtexts/nametables.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/queuedframes.h"
#include "tests/support/recordingui.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/picklist.h"
#include "tests/ui/uievents.h"
#include "ui/views/modulevariables.h"
#include "ui/views/variablesources.h"
#include "ui/moduleviews.h"

namespace {

// Drives the variables view of one module through its load, its pick lists and its save, and
// checks the outcome in the widgets and in the live model. A test first puts sources, devices or
// comments into the model, then opens the view, because the load is what reads them. It then calls
// the view's own methods and reads back the record, the raw item data, the comments or the
// deferred requests. The live model, the request queue and the settings are global, so the fixture
// empties the queue around each test, and a test that alters a setting puts it back.
constexpr int kVarSeg = 5;
constexpr int kVarModule = 20;
constexpr std::int32_t kVarFirmware = 0x170110;   // links and divider lines, no item 12

// The span aliases the caller's record, so writing through it changes the record, which must
// outlive it. It takes a named variable; the temporary returned by StoredVariableRecord() cannot
// be passed directly. Indexes are record offsets: 0 to 11 hold the sources of V1 to V12.
std::span<std::uint8_t, 62> VariableRecordBytes(VariablesRecord& record)
{
    return std::span<std::uint8_t, 62>(reinterpret_cast<std::uint8_t*>(&record), 62);
}

// Returns a fresh copy on each call, so a change to it reaches the module only through
// SetVariables.
VariablesRecord StoredVariableRecord()
{
    VariablesRecord record;
    GetVariables(LiveModel(), kVarSeg, kVarModule, record);
    return record;
}

// Stores the sources (255 for the rest) of V1.. in the module.
void StoreVariableSources(const std::vector<std::uint8_t>& sources)
{
    // Starting from the stored record leaves the bytes after the twelve sources as they were.
    VariablesRecord record = StoredVariableRecord();
    auto bytes = VariableRecordBytes(record);
    std::fill(bytes.begin(), bytes.begin() + 12, 0xFF);
    // At most twelve sources may be passed, since the copy has no bound of its own and would run
    // on into the next bytes of the record. {16, 113, 0xFF, 114} gives V1 16, V2 113, V3 none, V4
    // 114, and V5 to V12 stay at 255.
    std::copy(sources.begin(), sources.end(), bytes.begin());
    SetVariables(LiveModel(), kVarSeg, kVarModule, record);
}

void SetDetectedSources(const std::vector<std::uint8_t>& codes)
{
    auto lock = LiveModel().Lock();
    auto& list = LiveModel().GetModuleUnlocked(kVarSeg, kVarModule)->live.detectedSources;
    // 0xFF marks the end of the list for DetectedSources(), so the old contents are overwritten
    // first; otherwise a shorter list would keep the tail of a longer one.
    list.fill(0xFF);
    std::copy(codes.begin(), codes.end(), list.begin());
}

std::vector<std::uint8_t> DetectedSources()
{
    auto lock = LiveModel().Lock();
    const auto& list = LiveModel().GetModuleUnlocked(kVarSeg, kVarModule)->live.detectedSources;
    // The copy ends before the first 0xFF, or takes the whole array if there is none. It is made
    // while the lock is still held.
    return {list.begin(), std::find(list.begin(), list.end(), 0xFF)};
}

// The deferred requests to the module's segment.
std::vector<RequestEntry> VariableRequests()
{
    return GlobalRequestQueue().DeferredEntries(kVarSeg);
}

// Data bytes of a parameter item of the module as stored, from byte 2 on.
std::vector<std::uint8_t> VariableItemData(int item, int count)
{
    auto lock = LiveModel().Lock();
    const auto& data = LiveModel().GetModuleUnlocked(kVarSeg, kVarModule)->items[item].data;
    return {data.begin() + 2, data.begin() + 2 + count};
}

// An empty vector also passes, so callers must ask for at least one byte for the check to mean
// anything.
bool AllBytesNone(const std::vector<std::uint8_t>& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; });
}

// Rows count from 0, so the comment of V7 is row 6. A row without a comment is expected to give an
// empty string.
std::string VariableComment(int row)
{
    std::string text;
    GetElementComment(LiveModel(), kVarSeg, kVarModule, 4, row, 0, text);
    return text;
}

class VariablesView : public ModuleViewFrameTest {
protected:
    void SetUp() override
    {
        ModuleViewFrameTest::SetUp();
        AddKnownModule(LiveModel(), kVarSeg, kVarModule, 1, kVarFirmware);
        // Empties the queue after the module is added, so that a test sees just the requests made
        // from here on.
        GlobalRequestQueue().Clear();
    }
    void TearDown() override
    {
        GlobalRequestQueue().Clear();
        ModuleViewFrameTest::TearDown();
    }
    ModuleVariables* Open()
    {
        return OpenModuleView<ModuleVariables>(area, kVarSeg, kVarModule, kVariablesViewKind);
    }
    void ChooseSource(ModuleVariables& view, int row, int code)
    {
        // The picker is given its code before the call and goes out of scope on return, so the
        // choice has been made by the time a test reads the row.
        PickOnceOpen pick(code);
        view.ChooseSource(row);
    }
    std::string SourceName(int code) const { return GetSensorSourceName(kVarSeg, kVarModule, code); }
};

TEST_F(VariablesView, ConnectedLoadAsksForTheValuesOnceWithoutAwaitingAnAnswer)
{
    // Has to be set before Open(), because the load itself decides whether to ask the module.
    viewOnline = true;
    ASSERT_NE(Open(), nullptr);
    std::vector<std::string> asked;
    for (const RequestEntry& entry : VariableRequests()) {
        const std::string frame = QueuedFrame(entry.telegram);
        // The last eight characters are three hex bytes with their blanks, as in "28 88 FF".
        // Comparing just this tail keeps the frame's leading bytes out of the expectation.
        asked.push_back(frame.substr(frame.size() - 8));
        EXPECT_NE(entry.flags & RequestFlag::kNoAnswer, 0) << frame;
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"28 88 FF", "28 8A FF"}));

    // Without this the two requests of the online load would still be queued and the offline check
    // below would fail.
    GlobalRequestQueue().Clear();
    viewOnline = false;
    ViewPool().front().view->Load(kVarSeg, kVarModule, 0, 0);
    EXPECT_TRUE(VariableRequests().empty()) << "offline the view asks nothing";
}

TEST_F(VariablesView, DetectedSourcesFillFreeRowsFromTheLastAndStayListedUntilSaved)
{
    // Here 0 is a placeholder for a row still to be filled. The loop turns it into 132 plus the
    // index, so V1 gets 132 and V11 gets 142, while V9 and V12 keep 0xFF and are the two free
    // rows.
    std::vector<std::uint8_t> sources(12, 0);
    sources[8] = 0xFF;    // V9
    sources[11] = 0xFF;   // V12
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i] == 0)
            sources[i] = static_cast<std::uint8_t>(132 + i);
    StoreVariableSources(sources);
    SetDetectedSources({112, 113});
    bool seen = false;
    // The load shows its message box before Open() returns, so the robot that answers it must
    // already exist.
    ModalRobot robot({OkSeeing(FixtureText(2327).substr(0, 6) + SourceName(112) + ", " + SourceName(113), seen)});
    ModuleVariables* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(robot.Done());
    EXPECT_TRUE(seen) << "the box names both codes";
    // Free rows are taken from the bottom up in list order: the first code, 112, lands in V12 and
    // the second, 113, in V9.
    EXPECT_EQ(view->rows[11].source->selectedValue, 112);
    EXPECT_EQ(view->rows[8].source->selectedValue, 113);
    EXPECT_TRUE(view->changed);
    EXPECT_EQ(DetectedSources(), (std::vector<std::uint8_t>{112, 113})) << "shown is not stored";

    // With false the content goes to the module itself. This is the step that empties the detected
    // list, since the codes are now stored as sources.
    view->SaveContent(false);
    EXPECT_TRUE(DetectedSources().empty());
    EXPECT_EQ(StoredVariableRecord().item6[11], 112);
    EXPECT_EQ(StoredVariableRecord().item6[8], 113);
}

TEST_F(VariablesView, DetectedSourceWithoutAFreeRowChangesNothing)
{
    std::vector<std::uint8_t> sources;
    // Codes 132 to 143 occupy the twelve rows, so code 112 finds no place. The view then just
    // reports it, stays unchanged and leaves the code in the list.
    for (int i = 0; i < 12; ++i)
        sources.push_back(static_cast<std::uint8_t>(132 + i));
    StoreVariableSources(sources);
    SetDetectedSources({112});
    bool seen = false;
    ModalRobot robot({OkSeeing(FixtureText(2328).substr(0, 6) + SourceName(112), seen)});
    ModuleVariables* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(view->changed);
    EXPECT_EQ(DetectedSources(), std::vector<std::uint8_t>{112});
}

TEST_F(VariablesView, IPortChannelsGoToFreeRowsUnlessAllAreSources)
{
    SetIPortDevice(LiveModel(), kVarSeg, kVarModule, 0, 112);
    const auto channels = GetPeripheryChannels(112);
    ASSERT_FALSE(channels.empty());
    // With each channel of the device already assigned, the load has nothing to place, which is
    // why no robot stands ready for a box here.
    StoreVariableSources({channels.begin(), channels.end()});
    ModuleVariables* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->changed) << "every channel is a source already";

    // An empty list sets the twelve sources to 255. The same view is then loaded again, so the
    // assignment is seen to happen on a reload as well as on the first opening.
    StoreVariableSources({});
    bool seen = false;
    ModalRobot robot({OkSeeing(FixtureText(2329).substr(0, 6) + GetPeripheryName(112, 0) + " " + SourceName(channels[0]) +
                                   (channels.size() > 1 ? ", " + SourceName(channels[1]) : std::string()),
                               seen)});
    view->Load(kVarSeg, kVarModule, 0, 0);
    EXPECT_TRUE(robot.Done());
    EXPECT_TRUE(seen);
    EXPECT_TRUE(view->changed);
    EXPECT_EQ(view->rows[11].source->selectedValue, channels[0]);
}

// Both key panels supply the same key-panel source: the message names it after the panel it
// was assigned for, not after the first panel the module carries.
TEST_F(VariablesView, IPortChannelsOfTheSecondKeyPanelAreNamedAfterIt)
{
    SetIPortDevice(LiveModel(), kVarSeg, kVarModule, 0, 76);   // WK10B
    SetIPortDevice(LiveModel(), kVarSeg, kVarModule, 1, 64);   // WK4B
    ASSERT_EQ(GetPeripheryChannels(76).size(), 1u);
    const std::uint8_t channel = GetPeripheryChannels(76)[0];
    // A premise of the test: asked in general, the source carries the name of the panel in the
    // second slot. The message expected below can therefore not come from that lookup alone.
    ASSERT_EQ(SourceName(channel), "WK4B " + FixtureText(Text::kKeyPanel)) << "the first panel present names it elsewhere";
    StoreVariableSources({});
    bool seen = false;
    // The first WK10B is the device's name, the second begins the name of the source, in the same
    // order as in the test before.
    ModalRobot robot({OkSeeing(FixtureText(Text::kAssignedToVariables).substr(0, 6) + "WK10B WK10B " + FixtureText(Text::kKeyPanel),
                               seen)});
    ModuleVariables* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(robot.Done());
    EXPECT_TRUE(seen);
    EXPECT_EQ(view->rows[11].source->selectedValue, channel);
}

TEST_F(VariablesView, ChosenSourceTakesItAwayFromAnotherRowButZeroMayRepeat)
{
    // V7 holds source 16, which occupies link 1, and V8 holds source 0. Both have a comment, so
    // the test can tell a row that lost its source from one that kept it.
    StoreVariableSources({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 16, 0});
    SetElementComment(LiveModel(), kVarSeg, kVarModule, 4, 6, 0, "V7 note");
    SetElementComment(LiveModel(), kVarSeg, kVarModule, 4, 7, 0, "V8 note");
    ModuleVariables* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view->rows[6].comment->value()), "V7 note");
    EXPECT_TRUE(view->links[0].variable->active());

    ChooseSource(*view, 2, 16);
    EXPECT_EQ(view->rows[2].source->selectedValue, 16);
    EXPECT_EQ(view->rows[6].source->selectedValue, 255);
    // Losing its source costs V7 its comment too, at once in the model and in the widget, without
    // a save in between.
    EXPECT_EQ(VariableComment(6), "");
    EXPECT_EQ(std::string(view->rows[6].comment->value()), "");
    EXPECT_TRUE(view->links[0].variable->active()) << "V3 uses link 1 now";

    ChooseSource(*view, 0, 0);
    EXPECT_EQ(view->rows[0].source->selectedValue, 0);
    EXPECT_EQ(view->rows[7].source->selectedValue, 0) << "source 0 may serve several rows";
    EXPECT_EQ(VariableComment(7), "V8 note");
    EXPECT_TRUE(view->changed);
}

TEST_F(VariablesView, FormulaNumbersAreKeptInRangeAndAnUnusedFormulaIsStoredEmpty)
{
    // Source 24 makes V1 use formula 1. No row has source 25, so the fields of formula 2 stay
    // inactive.
    StoreVariableSources({24, 112});
    ModuleVariables* view = Open();
    ASSERT_NE(view, nullptr);
    VariableFormulaWidgets& formula = view->formulas[0];
    ASSERT_TRUE(formula.factors[0]->active());
    EXPECT_FALSE(view->formulas[1].offset->active());

    // A value out of range is replaced by the field's default and not clamped: 150 as a factor
    // becomes 0, 101 as a divisor becomes 1. The boundary values -100, -10000 and 100 are kept.
    // The order counts, because the last entry for a field is what the save below stores.
    struct Case {
        KIVInput* field;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {formula.factors[0], "15", "15"},   {formula.factors[0], "150", "0"}, {formula.factors[1], "-100", "-100"},
        {formula.factors[2], "", "0"},      {formula.offset, "10001", "0"},   {formula.offset, "-10000", "-10000"},
        {formula.divisor, "", "1"},         {formula.divisor, "101", "1"},    {formula.divisor, "100", "100"},
    };
    for (const Case& c : cases) {
        c.field->value(c.typed);
        // Setting value() from code does not fire an FLTK callback, so the range check has to be
        // triggered by hand.
        c.field->do_callback();
        EXPECT_STREQ(c.field->value(), c.shown) << "typed " << c.typed;
    }

    view->SaveContent(false);
    VariablesRecord stored = StoredVariableRecord();
    // The first factor took 15 and then 150, which fell back to 0; the divisor ended on its valid
    // 100.
    EXPECT_EQ(VariableRecordBytes(stored)[25], 0) << "factor a";
    EXPECT_EQ(VariableRecordBytes(stored)[32], 100) << "divisor e";

    ChooseSource(*view, 0, 255);
    EXPECT_FALSE(formula.factors[0]->active());
    view->SaveContent(false);
    EXPECT_TRUE(AllBytesNone(VariableItemData(8, 9))) << "formula 1 of no variable is stored as none";
}

TEST_F(VariablesView, LiveValuesShowByKindAndMarkTheSpecialValues)
{
    viewOnline = true;
    // The four rows share one source, so differences in text and colour come from the raw values
    // alone. Such a repeat can be stored directly, whereas choosing 16 a second time in the view
    // takes it from the other row.
    StoreVariableSources({112, 112, 112, 112});
    ModuleVariables* view = Open();
    ASSERT_NE(view, nullptr);
    {
        auto lock = LiveModel().Lock();
        auto& values = LiveModel().GetModuleUnlocked(kVarSeg, kVarModule)->liveValues;
        // Leaves row 3 at 0xFFFF, which shows as an empty field in the normal colour. Row 0 gets
        // 1234, shown as 23.4, that is (1234 - 1000) / 10. The other two are special values and
        // appear in colour 88.
        values.fill(0xFFFF);
        values[0] = 1234;
        values[1] = 0x7F00;
        values[2] = 0x8181;
    }
    // Called after the block above has ended, so the test no longer holds the model's lock while
    // the view reads the values.
    view->RefreshLiveValues();

    struct Case {
        int row;
        std::string text;
        Fl_Color color;
    };
    const Case cases[] = {{0, "23.4", FL_FOREGROUND_COLOR}, {1, "T244", 88}, {2, "---", 88}, {3, "", FL_FOREGROUND_COLOR}};
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(view->rows[static_cast<std::size_t>(c.row)].value->value()), c.text) << "row " << c.row;
        EXPECT_EQ(view->rows[static_cast<std::size_t>(c.row)].value->textcolor(), c.color) << "row " << c.row;
    }
    EXPECT_EQ(view->rows[0].value->unitText, GetUnitSymbol(1));
}

TEST_F(VariablesView, NothingUsedStoresEmptySectionsAndTheStartValuesOfTheExtraBlock)
{
    VariablesRecord record = StoredVariableRecord();
    auto bytes = VariableRecordBytes(record);
    // Zeros differ from the 0xFF expected later, so the emptied sections must come from the save
    // and not from a fresh module. The 31 bytes match the data checked below: nine for each
    // formula, nine for the links and four for the divider lines.
    std::fill(bytes.begin() + 24, bytes.begin() + 55, 0);
    SetVariables(LiveModel(), kVarSeg, kVarModule, record);
    ModuleVariables* view = Open();
    ASSERT_NE(view, nullptr);
    view->SaveContent(false);
    for (const int item : {8, 9})
        EXPECT_TRUE(AllBytesNone(VariableItemData(item, 9))) << "formula item " << item;
    EXPECT_TRUE(AllBytesNone(VariableItemData(10, 9))) << "links";
    EXPECT_TRUE(AllBytesNone(VariableItemData(11, 4))) << "divider lines";
    VariablesRecord collected{};

    // What the view hands over before the setter: taken from the clipboard module, which keeps every byte.
    AddKnownModule(LiveModel(), 128, 0, 1, 0x170B01);
    view->SaveContent(true);
    GetVariables(LiveModel(), 128, 0, collected);
    const auto clip = VariableRecordBytes(collected);
    // Offsets 56 to 61 are the last six bytes of the 62-byte record, the extra block that has
    // start values here although no variable is used.
    EXPECT_EQ(std::vector<std::uint8_t>(clip.begin() + 56, clip.end()),
              (std::vector<std::uint8_t>{0x04, 0x00, 0x06, 0x00, 0x1C, 0x02}));
}

TEST_F(VariablesView, LinkReferencesListTheLinkedModulesAssignedVariables)
{
    constexpr int kOther = 30;
    AddKnownModule(LiveModel(), kVarSeg, kOther, 1, kVarFirmware);
    VariablesRecord other;
    GetVariables(LiveModel(), kVarSeg, kOther, other);
    // Unassigns the twelve rows so that just V2, V5 and V7 count. V5 drops out again when link 1
    // is asked for, which leaves the indexes 1 and 6.
    other.item6.fill(0xFF);
    other.item6[1] = 112;   // V2
    other.item6[4] = 16;    // V5 takes link 1 itself: no source for link 1
    other.item6[6] = 17;    // V7
    SetVariables(LiveModel(), kVarSeg, kOther, other);
    StoreVariableSources({16, 113, 0xFF, 114});
    ModuleVariables* view = Open();
    ASSERT_NE(view, nullptr);

    struct Case {
        const char* what;
        CommandTargetBytes target;
        std::vector<int> offered;
    };
    const Case cases[] = {
        {"another module", {0, kVarSeg, kOther}, {1, 6}},
        {"the own module by number", {0, kVarSeg, kVarModule}, {1, 3}},
        {"the own module as 0", {0, 0, 0}, {1, 3}},
        {"a module without variables", {0, kVarSeg, 99}, {}},
    };
    for (const Case& c : cases) {
        view->linkTargets[0] = c.target;
        std::vector<int> offered;
        std::string text;
        for (int i = 0; i < 12; ++i)
            if (view->ReferenceText(i, 0, 16, text))
                offered.push_back(i);
        EXPECT_EQ(offered, c.offered) << c.what;
    }
    view->linkTargets[0] = {0, kVarSeg, kOther};
    std::string text;
    ASSERT_TRUE(view->ReferenceText(1, 0, 16, text));
    // The source is named for the linked module, not for the one the view shows, as the two may
    // carry different devices.
    EXPECT_EQ(text, "V2 (" + GetSensorSourceName(kVarSeg, kOther, 112) + ")");
}

TEST_F(VariablesView, DeleteUnassignsEveryVariableAndKeepsTheRest)
{
    VariablesRecord record = StoredVariableRecord();
    record.item6.fill(0xFF);
    record.item6[0] = 24;
    record.item7.fill(5);
    SetVariables(LiveModel(), kVarSeg, kVarModule, record);
    SetElementComment(LiveModel(), kVarSeg, kVarModule, 4, 0, 0, "formula");
    ModuleVariables* view = Open();
    ASSERT_NE(view, nullptr);
    // Set without a callback, so the typed offset does not itself mark the view as changed; the
    // flag checked below comes from Delete().
    view->formulas[0].offset->value("12");

    RecordingUi ui;
    ui.answer = 0;
    view->Delete();
    for (const VariableRowWidgets& row : view->rows)
        EXPECT_EQ(row.source->selectedValue, 255);
    EXPECT_EQ(view->rows[0].step->selectedValue, 5) << "step codes stay";
    EXPECT_STREQ(view->formulas[0].offset->value(), "12") << "the formula widgets keep their contents";
    EXPECT_FALSE(view->formulas[0].offset->active());
    EXPECT_EQ(VariableComment(0), "");
    EXPECT_TRUE(view->changed);

    // The clearing already shows in the model, yet the view can still take it back until it is
    // settled.
    view->DiscardCommentChanges(true);
    EXPECT_EQ(VariableComment(0), "formula") << "the cleared comment can be restored";
}

TEST_F(VariablesView, OnlineTheSourceListOffersWhatTheModulesDevicesSupply)
{
    // Fourteen general codes come first, led by 255 for no source, and the twelve codes 132 to 143
    // close the list. The comparison covers the order as well as the contents.
    const std::vector<std::uint8_t> always = {255, 0,   1,   2,   3,   4,   16,  17,  18,  24,  25,  32,  33,
                                              39,  132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143};
    EXPECT_EQ(VariableSourceCodes(kVarSeg, kVarModule, true), always) << "no device, no port";

    const std::vector<std::uint8_t> offline = VariableSourceCodes(kVarSeg, kVarModule, false);
    EXPECT_EQ(std::count(offline.begin(), offline.end(), 116), 2) << "offline every entry, twice where two families meet";
    EXPECT_EQ(offline.back(), 233);

    SetIPortDevice(LiveModel(), kVarSeg, kVarModule, 0, 123);
    std::vector<std::uint8_t> withDevice = VariableSourceCodes(kVarSeg, kVarModule, true);
    // Codes supplied by a device are inserted between the two fixed groups, so cutting 14 from the
    // front and 12 from the back leaves just those.
    const std::vector<std::uint8_t> added(withDevice.begin() + 14, withDevice.end() - 12);
    EXPECT_EQ(added, (std::vector<std::uint8_t>{116, 88, 144, 145, 146, 147})) << "device 123 supplies three families";
}

TEST_F(VariablesView, StepColumnShowsOnlyInExpertModeAndNeverOffersStepTen)
{
    const bool saved = Settings().expertModeEnabled;
    // The setting is changed before each view is built, because its constructor decides what is
    // visible. EXPECT is used so that a failure still reaches the line restoring the setting.
    for (const bool expert : {false, true}) {
        Settings().expertModeEnabled = expert;
        ModuleVariables view;
        EXPECT_EQ(view.stepHeader->visible() != 0, expert);
        EXPECT_EQ(view.rows[0].step->visible() != 0, expert);
    }
    Settings().expertModeEnabled = saved;

    VariablesRecord record = StoredVariableRecord();
    // Step 10 can come from a stored record though the list does not offer it, so showing it and
    // choosing it are checked apart.
    record.item7[0] = 10;
    SetVariables(LiveModel(), kVarSeg, kVarModule, record);
    ModuleVariables* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view->rows[0].step->value()), GetStepValueText(10)) << "a stored step 10 is shown";
    view->ChooseStep(0);
    const std::vector<int> offered = OfferedPicks();
    EXPECT_EQ(offered.size(), 21u);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 10), 0);
    EXPECT_EQ(offered.front(), 22);
}

TEST_F(VariablesView, ReloadsKeepTheRefreshTimerAndTheViewTakesItAlong)
{
    ModuleVariables* view = Open();
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 10; ++i)
        view->Load(kVarSeg, kVarModule, 0, 0);
    EXPECT_TRUE(Fl::has_timeout(ModuleVariables::RefreshTimer, view));
    // The view leaves the pool before it is deleted, so the pool holds no pointer to a dead view.
    view->Unpool();
    delete view;
    // The pointer serves here just as the key of the timeout and is not dereferenced.
    EXPECT_FALSE(Fl::has_timeout(ModuleVariables::RefreshTimer, view)) << "a dead view's timer would fire into freed memory";
}

}  // namespace
