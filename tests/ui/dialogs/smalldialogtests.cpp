// smalldialogtests.cpp — the search preset editor, the ramp-time check, radio groups and the About window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Radio_Round_Button.H>
#include <FL/Fl_Window.H>

#include "common/rampcodes.h"
#include "common/searchpreset.h"
#include "common/settingsinifile.h"
#include "database/moduledata.h"
#include "database/moduletexts.h"
#include "kivelements/colortheme.h"
#include "tests/support/languagefixture.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/dialogs/aboutdialog.h"
#include "ui/kit/inputchecks.h"
#include "ui/dialogs/searchpreseteditor.h"

namespace {

// Drives the small dialogs through their real windows and checks what they leave behind: the
// preset list in Settings(), the text of a ramp-time field, the checked radio button and the
// labels of the About window. The step helpers return functions that take the open dialog. A
// ModalRobot holding such steps is created before the call that blocks in the dialog, because the
// steps have to run while that call waits. The fixture fills Settings() with presets A, B and C
// before a test and clears them afterwards, so a test that opens the editor several times works on
// its own earlier result.
SearchPreset Preset(const std::string& name)
{
    SearchPreset preset;
    // A longer name is cut so that the last byte stays as the new preset has it; after a shorter
    // one strncpy pads with zeros up to that byte.
    std::strncpy(preset.name, name.c_str(), sizeof(preset.name) - 1);
    return preset;
}

std::vector<std::string> Names(const std::vector<SearchPreset>& presets)
{
    std::vector<std::string> names;
    for (const SearchPreset& preset : presets)
        names.emplace_back(preset.name);
    return names;
}

// Looks through the direct children and returns the first list, or null without one. The steps
// below use the result unchecked, so they suit only a dialog that has a list.
Fl_Hold_Browser* List(Fl_Window& dialog)
{
    for (int i = 0; i < dialog.children(); ++i)
        if (auto* list = dynamic_cast<Fl_Hold_Browser*>(dialog.child(i)))
            return list;
    return nullptr;
}

ModalRobot::Step SelectLine(int line)
{
    return [line](Fl_Window& dialog) {
        List(dialog)->value(line);
        List(dialog)->do_callback();
    };
}

// Highlights a line as the arrow keys do, without the click that may start a rename.
ModalRobot::Step Highlight(int line)
{
    // The line is captured by value because the step runs long after the helper has returned.
    return [line](Fl_Window& dialog) { List(dialog)->value(line); };
}

ModalRobot::Step ExpectSelected(int line)
{
    // A failed EXPECT does not leave the step sequence, so the later steps can still close the
    // dialog.
    return [line](Fl_Window& dialog) { EXPECT_EQ(List(dialog)->value(), line); };
}

ModalRobot::Step TypeName(const std::string& name)
{
    return [name](Fl_Window& dialog) {
        // Writes the name into every text field that is a direct child, so it relies on the rename
        // field being the one that matters.
        for (int i = 0; i < dialog.children(); ++i)
            if (auto* field = dynamic_cast<Fl_Input*>(dialog.child(i)))
                field->value(name.c_str());
        Key(FL_Enter, "\r")(dialog);
    };
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        // Assigning the whole list makes a test independent of presets left by an earlier one.
        Settings().searchPresets = {Preset("A"), Preset("B"), Preset("C")};
    }
    void TearDown() override
    {
        Settings().searchPresets.clear();
        Pump(0.01);
    }
};

TEST_F(DialogTest, PresetEditsReachTheListOnlyWithOk)
{
    const std::string up = "\xE2\x86\x91";
    const std::string down = "\xE2\x86\x93";
    {
        ModalRobot robot({Highlight(1), Click(up), ExpectSelected(1), Click(down), ExpectSelected(2), Highlight(3),
                          Click(down), ExpectSelected(3), Click("-"), ExpectSelected(2), Click("T239")});
        EditSearchPresets(false);
        EXPECT_EQ(Names(Settings().searchPresets), (std::vector<std::string>{"A", "B", "C"}));
    }
    {
        ModalRobot robot({Highlight(1), Click(down), Click(down), ExpectSelected(3), Click("-"), ExpectSelected(2),
                          Click("T391")});
        EditSearchPresets(false);
        EXPECT_EQ(Names(Settings().searchPresets), (std::vector<std::string>{"B", "C"}));
    }
    {
        ModalRobot robot({Highlight(1), Click("-"), ExpectSelected(1), Click("-"), ExpectSelected(0),
                          Click("T391")});
        EditSearchPresets(false);
        EXPECT_TRUE(Settings().searchPresets.empty());
    }
}

TEST_F(DialogTest, SecondClickOnALineRenamesAndKeepsAll95Characters)
{
    const std::string longName(95, 'n');
    ModalRobot robot({SelectLine(0), SelectLine(2), SelectLine(2), TypeName(longName), SelectLine(1), SelectLine(1),
                      Key(FL_Escape, "\x1b"), Click("T391")});
    EditSearchPresets(false);
    EXPECT_EQ(Names(Settings().searchPresets), (std::vector<std::string>{"A", longName, "C"}));

    // Starting with a rename asks for the last preset's name at once.
    ModalRobot start({TypeName("Neu"), Click("T391")});
    EditSearchPresets(true);
    EXPECT_EQ(Names(Settings().searchPresets).back(), "Neu");
}

TEST_F(DialogTest, RampTimeIsReplacedByTheTimeOfItsCode)
{
    struct Case {
        const char* typed;
        std::string shown;
    };
    // The expected texts come from FormatRampTime, so the table fixes which code an input leads to
    // and not how a time is written. A comma counts as the decimal sign, and an empty field stays
    // empty.
    const Case cases[] = {
        {"0,3", FormatRampTime(1)},
        {"7", FormatRampTime(10)},
        {"", ""},
    };
    Fl_Window window(100, 40);
    // Declared after the window and so destroyed before it: the field takes itself out of its
    // parent, which would otherwise delete a widget that lives on the stack.
    Fl_Input field(10, 10, 80, 18);
    window.end();
    for (const Case& c : cases) {
        field.value(c.typed);
        CheckRampTimeInput(field);
        EXPECT_EQ(std::string(field.value()), c.shown) << c.typed;
    }
    // Has to exist before the check, since the warning for "abc" blocks until Enter closes it.
    ModalRobot robot({Key(FL_Enter, "\r")});
    field.value("abc");
    CheckRampTimeInput(field);
    EXPECT_TRUE(robot.Done());   // the warning was shown
    EXPECT_EQ(std::string(field.value()), "abc");
}

TEST_F(DialogTest, RadioHelpersCountEveryChild)
{
    int called = 0;
    Fl_Window window(200, 200);
    Fl_Group group(0, 0, 200, 200);
    Fl_Box first(0, 0, 50, 20, "label");
    Fl_Box second(0, 20, 50, 20, "label");
    Fl_Radio_Round_Button a(0, 40, 50, 20, "a");
    Fl_Radio_Round_Button b(0, 60, 50, 20, "b");
    group.end();
    window.end();
    b.callback([](Fl_Widget*, void* count) { ++*static_cast<int*>(count); }, &called);
    // The index is the position among all children of the group: the two boxes are 0 and 1, a is 2
    // and b is 3. With no button checked the result is -1.
    EXPECT_EQ(GetCheckedRadioIndex(group), -1);
    a.value(1);
    EXPECT_EQ(GetCheckedRadioIndex(group), 2);
    // Unlike a plain value(1), the helper also clears the other button and runs the callback of
    // the one it checks, which the counter shows.
    EXPECT_TRUE(CheckRadioButton(group, 3));
    EXPECT_EQ(GetCheckedRadioIndex(group), 3);
    EXPECT_EQ(a.value(), 0);
    EXPECT_EQ(called, 1);
    // Index 0 is a box and 9 lies past the four children. Both are refused and leave b checked.
    EXPECT_FALSE(CheckRadioButton(group, 0));   // a label
    EXPECT_FALSE(CheckRadioButton(group, 9));
    EXPECT_EQ(GetCheckedRadioIndex(group), 3);
}

TEST_F(DialogTest, AboutShowsVersionDateAndACutUserName)
{
    // Builds a new dialog on each call, so the labels show the user name configured just before.
    // They are returned as copies because the dialog is gone when the lambda ends.
    const auto labelsOfAbout = [] {
        AboutDialog dialog;
        EXPECT_EQ(std::string(dialog.label()), "T1649");
        std::vector<std::string> labels;
        for (int i = 0; i < dialog.children(); ++i)
            if (dialog.child(i)->label())
                labels.emplace_back(dialog.child(i)->label());
        return labels;
    };
    // The cut counts characters, not bytes: 60 letters shrink to 49, and 48 letters with two
    // umlauts keep the first umlaut, which makes 49 characters in 50 bytes.
    const struct {
        std::string name;
        std::string userLine;
    } cases[] = {
        {std::string(60, 'u'), "T1746: " + std::string(49, 'u')},
        {std::string(48, 'u') + "\xC3\xA4\xC3\xB6", "T1746: " + std::string(48, 'u') + "\xC3\xA4"},   // whole characters
        {"", "T1746: T2095"},   // no name: says so instead of an empty pair of marks
    };
    for (const auto& c : cases) {
        SetConfiguredUserName(c.name);
        const std::vector<std::string> labels = labelsOfAbout();
        auto has = [&labels](const std::string& text) { return std::ranges::find(labels, text) != labels.end(); };
        EXPECT_TRUE(has("T1510 1.0.33"));
        EXPECT_TRUE(has("23.10.2025"));
        EXPECT_TRUE(has("T2360"));
        EXPECT_TRUE(has(c.userLine)) << c.userLine;
    }
    // The name is shared program state that the fixture does not reset, so the test clears it
    // itself.
    SetConfiguredUserName("");

    ModalRobot robot({Key(FL_KP_Enter, "\r")});
    ShowAboutDialog();   // returns once OK has closed it
    EXPECT_TRUE(robot.Done());
}

}  // namespace
