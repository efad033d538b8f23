// lightsceneviewtests.cpp — the light scenes view and its scene table on the real view pool and model.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>

#include "database/allmoduledata.h"
#include "database/iport/iportdevicerecords.h"
#include "database/itemtable.h"
#include "database/comments/commentaccess.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "database/parameterrecords.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/viewpool.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/modellinks.h"
#include "tests/support/recordingui.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/programservices.h"
#include "tests/ui/uievents.h"
#include "ui/views/modulelightscenes.h"
#include "ui/moduleviews.h"
#include "ui/programseams.h"
#include "ui/views/scenetable.h"

namespace {

constexpr int kSceneSeg = 5;
constexpr int kSceneModule = 20;                  // four outputs, tunable white offered
constexpr std::int32_t kSceneFirmware = 0x1F0101;
constexpr int kSceneTable = 3;
constexpr int kSceneCommentKind = 11;

// A module of 200 dimming steps: its configuration word leaves the step bit clear.
void AddSceneModule(int id, std::int32_t firmware = kSceneFirmware)
{
    AddKnownModule(LiveModel(), kSceneSeg, id, 1, firmware);
    SetConfigWord(LiveModel(), kSceneSeg, id, 0);
}

// Hands out a reference into the live model without locking, so the caller must take
// LiveModel().Lock() first and hold it for as long as the reference is used.
ModuleData& SceneModule(int id) { return *LiveModel().GetModuleUnlocked(kSceneSeg, id); }

void ForgetSceneWrites(int id)
{
    auto lock = LiveModel().Lock();
    SceneModule(id).flags &= ~ModuleFlag::kEditMarks;
}

bool SceneItemToWrite(int id, int scene, int table)
{
    auto lock = LiveModel().Lock();
    // A table takes ten consecutive items, one per scene, with both numbers counted from 0: table
    // 3, scene 7 is kLightSceneFirst + 37.
    return (SceneModule(id).items[static_cast<std::size_t>(Item::kLightSceneFirst + 10 * table + scene)].status &
            ItemStatus::kToWrite) != 0;
}

// Stores a scene in table kSceneTable. Byte 0 of the record stays 0xFF and the given bytes start
// at byte 1, as a value and a ramp for each output in turn: {25, 3, 50, 5} fills bytes 1 to 4 and
// leaves 0xFF, meaning no value, in the rest. The length is not checked, so the list must fit
// behind byte 0.
void PutScene(int id, int scene, std::vector<std::uint8_t> bytes)
{
    LightSceneRecord record;
    record.fill(0xFF);
    std::copy(bytes.begin(), bytes.end(), record.begin() + 1);
    SetLightScene(LiveModel(), kSceneSeg, id, scene, kSceneTable, record);
}

// Reads the scene back from the model, not from a view, so a test sees what was really stored.
// Output 1 has its value in byte 1, output 2 in byte 3.
LightSceneRecord SceneOf(int segment, int id, int scene)
{
    LightSceneRecord record;
    GetLightScene(LiveModel(), segment, id, scene, kSceneTable, record);
    return record;
}

void PutDaliMapping(int id, std::uint32_t mapping)
{
    SetIPortDevice(LiveModel(), kSceneSeg, id, 0, 6);
    IPortExtSettingsRecord settings;
    // The settings are read first and written back whole, so that only the mapping at position 4
    // changes and the rest of the record keeps its content.
    LiveModel().GetIPortDeviceExtSettings(kSceneSeg, id, 6, false, settings);
    settings.Put<std::uint32_t>(4, mapping);
    LiveModel().SetIPortDeviceExtSettings(kSceneSeg, id, 6, settings);
}

void ChooseColourMode(ModuleLightscenes& view, int mode)
{
    view.modeChoice->value(mode);
    // FLTK does not run a widget's callback when value() is set from code, so the view would not
    // notice the new mode without this call.
    view.modeChoice->do_callback();
}

// Types into the cell and ends the edit with Enter, as the user does.
void TypeIntoCell(SceneTable& table, int row, int column, const char* text)
{
    table.StartEdit(row, column);
    // Replaces the text the editor was opened with. Setting it does not store anything; the
    // callback on the next line ends the edit.
    table.editor->value(text);
    table.editor->do_callback();
}

// A mouse press on the cell (row -1: on the column's header), as the user clicks it; true when
// the cell editor is open afterwards.
bool ClickCell(SceneTable& table, int row, int column)
{
    // Walks from the table's inner left edge past the row header and the columns before the wanted
    // one; half the column's width is added below to hit its middle. Scrolling is not taken into
    // account, so the cell must be visible with the table at its top left.
    int x = table.x() + Fl::box_dx(table.box()) + table.row_header_width();
    for (int c = 0; c < column; ++c)
        x += table.col_width(c);
    const int top = table.y() + Fl::box_dy(table.box());
    Fl::e_x = x + table.col_width(column) / 2;
    // Rows above the target are all taken to be as high as row 0.
    Fl::e_y = row < 0 ? top + table.col_header_height() / 2
                      : top + table.col_header_height() + row * table.row_height(0) + table.row_height(row) / 2;
    // FLTK derives the mouse button from the key symbol, and the event number is set by hand too,
    // because handle() is called directly and no real event fills in these globals.
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_number = FL_PUSH;
    table.handle(FL_PUSH);
    Fl::e_number = FL_RELEASE;
    table.handle(FL_RELEASE);
    return table.IsEditing();
}

class LightSceneViews : public ModuleViewTest {
protected:
    void SetUp() override
    {
        ModuleViewTest::SetUp();
        InstallProgramServices();
        // The remembered mode is shared by all views and outlives a test, so it is reset here and
        // again in TearDown; otherwise a mode chosen in one test would decide how the next one's
        // view opens.
        LastLightSceneMode() = 0;
        AddKnownModule(LiveModel(), kSceneSeg, kSceneModule, 1, kSceneFirmware);
        SetConfigWord(LiveModel(), kSceneSeg, kSceneModule, 0);
    }
    void TearDown() override
    {
        ModuleViewTest::TearDown();
        RemoveProgramServices();
        InstallLiveModelLinks();
        LastLightSceneMode() = 0;
    }
    ModuleLightscenes* Open(int id = kSceneModule, int table = kSceneTable)
    {
        OpenAllocPoolGroup(kSceneSeg, id, kLightScenesViewKind, 0, table, area, table);
        // The key must be built from the same segment, module, kind and table as the call that
        // opened the group. A missing group or one of another type gives null, which the tests
        // check before using the view.
        const std::uint32_t key = MakePoolKey(kSceneSeg, id, kLightScenesViewKind, table);
        return dynamic_cast<ModuleLightscenes*>(FindPoolGroupByKey(key));
    }
};

TEST_F(LightSceneViews, TwoOutputModuleFillsOnlyItsBytesAndEverySaveWritesAllScenes)
{
    // Firmware this old knows only the 50 dimming steps.
    AddKnownModule(LiveModel(), kSceneSeg, 21, 1, 0x100401);
    // With 50 steps, 25 is 50% and 50 is 100%; on a 200-step module the same 25 would be only
    // 12.5%. Ramp code 3 shows as 0.66s.
    PutScene(21, 0, {25, 3, 50, 5});
    ModuleLightscenes* view = Open(21);
    ASSERT_NE(view, nullptr) << "kind 16 did not open the light scenes view";
    EXPECT_EQ(view->outputCount, 2);
    EXPECT_EQ(view->table->CellText(0, 0), "50%");
    EXPECT_EQ(view->table->CellText(0, 1), "0.66s");
    EXPECT_EQ(view->table->CellText(0, 2), "100%");
    EXPECT_EQ(view->table->CellText(0, 4), "") << "output 3 of a two-output module shows no value";
    // sceneBytes leaves out the record's leading byte, so index 4 is the value of output 3, which
    // is byte 5 in the record.
    EXPECT_EQ(view->sceneBytes[0][4], 0xFF);
    EXPECT_EQ(view->title, "21 T293 T1972 4");
    EXPECT_FALSE(view->changed);

    ForgetSceneWrites(21);
    // Nothing was edited and changed is false, yet saving still has to mark the scenes for
    // writing.
    view->SaveContent(false);
    for (int scene = 0; scene < kSceneRows; ++scene)
        EXPECT_TRUE(SceneItemToWrite(21, scene, kSceneTable)) << "scene " << scene + 1 << " was not written";
}

TEST_F(LightSceneViews, SceneTheModuleDidNotGiveIsWrittenOnlyOnceEdited)
{
    {
        // A status of 0 marks the eighth scene as not received from the module. The braces release
        // the lock before the view is opened.
        auto lock = LiveModel().Lock();
        const int item = Item::kLightSceneFirst + 10 * kSceneTable + 7;
        SceneModule(kSceneModule).items[static_cast<std::size_t>(item)].status = 0;
    }
    ModuleLightscenes* view = Open();
    ASSERT_NE(view, nullptr);
    view->SaveContent(false);
    EXPECT_FALSE(SceneItemToWrite(kSceneModule, 7, kSceneTable)) << "the view's blanks overwrote an unknown scene";
    EXPECT_TRUE(SceneItemToWrite(kSceneModule, 6, kSceneTable));
    TypeIntoCell(*view->table, 7, 0, "40");
    view->SaveContent(false);
    EXPECT_TRUE(SceneItemToWrite(kSceneModule, 7, kSceneTable));
    // 40% of 200 steps is 80.
    EXPECT_EQ(SceneOf(kSceneSeg, kSceneModule, 7)[1], 80);
}

TEST_F(LightSceneViews, CopiedTablePastesTheSameScenesAndCommentIntoAnotherModule)
{
    AddSceneModule(22);
    // The ninth value lands in record byte 9, behind the four outputs' pairs, and is not shown by
    // the view. It differs from the target's 0x33 so that the test can tell whose byte survives
    // the paste.
    PutScene(kSceneModule, 0, {10, 20, 30, 40, 50, 60, 70, 80, 0x5A});
    PutScene(kSceneModule, 9, {200, 1, 0, 2, 100, 3, 50, 4, 0x5A});
    SetElementComment(LiveModel(), kSceneSeg, kSceneModule, kSceneCommentKind, kSceneTable, 0, "evening");
    ModuleLightscenes* source = Open();
    ASSERT_NE(source, nullptr);
    source->Copy();

    // Stored before the target view opens, because the view has to load this 0x33 to be able to
    // keep it.
    PutScene(22, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0x33});
    ModuleLightscenes* target = Open(22);
    ASSERT_NE(target, nullptr);
    target->Paste();
    EXPECT_TRUE(target->changed);
    EXPECT_STREQ(target->comment->value(), "evening");
    target->SaveContent(false);
    for (int scene : {0, 9}) {
        const LightSceneRecord copied = SceneOf(kSceneSeg, 22, scene);
        const LightSceneRecord original = SceneOf(kSceneSeg, kSceneModule, scene);
        // Compares bytes 0 to 8 only; byte 9 is left out because it must stay the target's own.
        EXPECT_TRUE(std::equal(copied.begin(), copied.begin() + 9, original.begin())) << "scene " << scene + 1;
    }
    EXPECT_EQ(SceneOf(kSceneSeg, 22, 0)[9], 0x33) << "the byte the view does not show keeps the module's value";
    std::string comment;
    GetElementComment(LiveModel(), kSceneSeg, 22, kSceneCommentKind, kSceneTable, 0, comment);
    EXPECT_EQ(comment, "evening");
}

TEST_F(LightSceneViews, DeleteEmptiesEveryCellAndTheComment)
{
    PutScene(kSceneModule, 2, {10, 20, 30, 40, 50, 60, 70, 80, 0});
    SetElementComment(LiveModel(), kSceneSeg, kSceneModule, kSceneCommentKind, kSceneTable, 0, "night");
    ModuleLightscenes* view = Open();
    ASSERT_NE(view, nullptr);
    RecordingUi ui;
    // The answer has to be in place before Delete runs; with 0 the deletion goes through.
    ui.answer = 0;
    view->Delete();
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(view->table->CellText(2, column), "") << "column " << column;
    EXPECT_STREQ(view->comment->value(), "");
    EXPECT_TRUE(view->changed);
}

TEST_F(LightSceneViews, ColourModeSwitchShowsTheSameValuesAgainAndIsRemembered)
{
    // Output 1 at 101 of 200 steps gives the 50.5% brightness. Output 3 at 200 steps is 100%, and
    // times four that is the 400.0 degrees of hue.
    PutScene(kSceneModule, 1, {101, 3, 60, 4, 200, 5, 0, 6, 0});
    ModuleLightscenes* view = Open();
    ASSERT_NE(view, nullptr);
    std::vector<std::string> before;
    for (int column = 0; column < 8; ++column)
        before.push_back(view->table->CellText(1, column));

    ChooseColourMode(*view, 1);
    EXPECT_EQ(view->table->cols(), 4);
    EXPECT_EQ(view->table->CellText(1, 3), "50.5%") << "brightness is output 1";
    EXPECT_EQ(view->table->CellText(1, 1), "400.0\u00b0") << "hue is output 3 times four";
    EXPECT_EQ(LastLightSceneMode(), 1);
    ChooseColourMode(*view, 0);
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(view->table->CellText(1, column), before[static_cast<std::size_t>(column)]) << "column " << column;
    // No cell was typed into, so switching the mode is enough to mark the view as changed, even
    // when it ends in the mode it started from.
    EXPECT_TRUE(view->changed);
    EXPECT_EQ(LastLightSceneMode(), 0);
}

TEST_F(LightSceneViews, NewViewStartsInTheLastModeWhenItsModuleOffersIt)
{
    AddSceneModule(23, 0x1E031D);   // the last firmware without tunable white
    LastLightSceneMode() = kSceneTunableWhiteMode;
    ModuleLightscenes* older = Open(23);
    ASSERT_NE(older, nullptr);
    // FLTK counts the menu's closing entry in size(), hence the minus one. Four modes remain, the
    // remembered one is not among them, and the view falls back to the plain values with eight
    // columns.
    EXPECT_EQ(older->modeChoice->size() - 1, 4);
    EXPECT_EQ(older->modeChoice->value(), kSceneValuesMode);
    EXPECT_EQ(older->table->cols(), 8);

    // Set again so that this half does not depend on what opening the older view left behind.
    LastLightSceneMode() = kSceneTunableWhiteMode;
    ModuleLightscenes* newer = Open();
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(newer->modeChoice->value(), kSceneTunableWhiteMode);
    EXPECT_EQ(newer->table->cols(), 6);
}

TEST_F(LightSceneViews, DaliDeviceMappingChoosesTheColourMode)
{
    struct Case {
        std::uint32_t mapping;
        int mode;
        int columns;
        bool swapped;
    };
    // Mapping 7 stands for one that selects no colour mode: the view stays with the plain values.
    // Mappings 11 and 12 give the same mode and differ only in which channel comes first.
    const Case cases[] = {{1, 2, 5, false}, {2, 1, 4, false}, {11, 4, 6, true}, {12, 4, 6, false}, {7, 0, 8, false}};
    int id = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE("mapping " + std::to_string(c.mapping));
        AddSceneModule(id);
        PutDaliMapping(id, c.mapping);
        // Output 1 is 200 of 200 steps, 100.0%, and output 2 is 78, 39.0%. Being different, they
        // show which output feeds channel 1: output 2 when swapped, otherwise output 1.
        PutScene(id, 0, {200, 0, 78, 0, 0, 0, 0, 0, 0});
        // Each case uses a fresh module number, and with it a new pool key, so no case finds the
        // view of an earlier one.
        ModuleLightscenes* view = Open(id++);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->modeChoice->value(), c.mode);
        EXPECT_EQ(view->table->cols(), c.columns);
        EXPECT_EQ(view->table->look.swapped, c.swapped);
        if (c.mode == 4) {
            EXPECT_EQ(view->table->CellText(0, 1), c.swapped ? "39.0%" : "100.0%") << "channel 1 brightness";
        }
    }
}

TEST_F(LightSceneViews, EnterStoresTheTypedValueEscapeKeepsTheOldOneAndSwatchesTakeNoTyping)
{
    PutScene(kSceneModule, 4, {50, 3, 0, 0, 0, 0, 0, 0, 0});
    ModuleLightscenes* view = Open();
    ASSERT_NE(view, nullptr);
    SceneTable& table = *view->table;

    // Escape reaches the table as a key passed on by the editor or as the window's shortcut.
    for (int event : {FL_KEYDOWN, FL_SHORTCUT}) {
        table.StartEdit(4, 1);
        // The editor offers the ramp rounded to one decimal while the cell shows 0.66s, so storing
        // the untouched text could change the value; Escape must leave the old one alone.
        EXPECT_STREQ(table.editor->value(), "0.7");
        table.editor->value("9");
        Fl::e_keysym = FL_Escape;
        EXPECT_EQ(table.handle(event), 1);
        EXPECT_FALSE(table.IsEditing());
        EXPECT_EQ(table.CellText(4, 1), "0.66s") << "Escape stored the typed ramp";
        EXPECT_FALSE(view->changed);
    }

    // Input above the range is limited to 100%, which is stored as 200 steps.
    TypeIntoCell(table, 4, 0, "150");
    EXPECT_EQ(table.CellText(4, 0), "100%");
    EXPECT_TRUE(view->changed);
    // An empty text is valid input and clears the cell: output 2 is stored as 255, not as 0%.
    TypeIntoCell(table, 4, 2, "");
    EXPECT_EQ(table.CellText(4, 2), "");
    view->SaveContent(false);
    const LightSceneRecord stored = SceneOf(kSceneSeg, kSceneModule, 4);
    EXPECT_EQ(stored[1], 200);
    EXPECT_EQ(stored[3], 255);
    EXPECT_FALSE(view->changed);

    // A click on a header ends the edit and keeps what was typed.
    ASSERT_TRUE(ClickCell(table, 3, 0));
    table.editor->value("20");
    EXPECT_FALSE(ClickCell(table, -1, 2));
    EXPECT_EQ(table.CellText(3, 0), "20%");

    ChooseColourMode(*view, 4);
    ASSERT_EQ(table.cols(), 6);
    // The header click above closed the last edit, so an open editor here could only come from
    // this click.
    EXPECT_FALSE(ClickCell(table, 4, 3)) << "a swatch opened the editor";
    EXPECT_TRUE(ClickCell(table, 4, 2));
    EXPECT_STREQ(table.editor->value(), "2700") << "a temperature without a value opens at the warm end";
}

}  // namespace
