// moduledialogtests.cpp — id pick lists, name limits, the offline module's firmware date and the bus time telegram.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Window.H>

#include "buscommunication/requestentry.h"
#include "buscommunication/requestqueue.h"
#include "common/languagefile.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/access/parameteraccess.h"
#include "database/moduleareas.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivselector.h"
#include "platform/localtime.h"
#include "ui/dialogs/bustimedialog.h"
#include "ui/dialogs/moduledialogs.h"
#include "tests/support/hexbytes.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"

namespace {

// Fills in just the two fields these tests choose an id range by; the others keep their defaults.
ModuleIdentity Identity(std::uint8_t type, std::int32_t firmware)
{
    ModuleIdentity identity;
    identity.hardwareType = type;
    identity.firmwareDate = firmware;
    return identity;
}

// Both ends belong to the range, and it is empty when last is below first.
std::vector<int> Range(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

// Leaves the weekday unset, so the weekday byte in the telegram tests has to come from the
// calendar and not from this value.
LocalTime Date(int year, int month, int day, int hour = 0, int minute = 0)
{
    LocalTime t;
    t.year = static_cast<std::uint16_t>(year);
    t.month = static_cast<std::uint16_t>(month);
    t.day = static_cast<std::uint16_t>(day);
    t.hour = static_cast<std::uint16_t>(hour);
    t.minute = static_cast<std::uint16_t>(minute);
    return t;
}

// The telegram as hex text; "??" in the expectation leaves that byte open.
bool MatchesHex(const Telegram& telegram, const std::string& expected)
{
    // Works on the text, not on the bytes: wherever the expectation has a "?", the same position
    // is overwritten before comparing. The length is not changed, so a telegram that is too short
    // or too long still fails.
    std::string text = HexText(telegram.bytes);
    for (std::size_t i = 0; i + 1 < expected.size() && i + 1 < text.size(); ++i)
        if (expected[i] == '?')
            text[i] = '?';
    return text == expected;
}

// No leading zeros, so 1 March 2022 reads "1.3.2022".
std::string DayText(const LocalTime& t)
{
    return std::to_string(t.day) + "." + std::to_string(t.month) + "." + std::to_string(t.year);
}

class ModuleDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(1);
        UseFixtureLanguageTexts();
        LiveModel().Clear();
    }
    // Model and clock are shared by the whole process, so both are put back before the next test.
    void TearDown() override
    {
        LiveModel().Clear();
        SetFixedLocalTime(std::nullopt);
        Pump(0.01);
    }
};

TEST_F(ModuleDialogTest, IdChoicesLeaveOutTakenIdsAndForACouplerTheSegmentIds)
{
    AllModuleData& model = LiveModel();
    AddKnownModule(model, 5, 10, 9, 0x200101);
    AddKnownModule(model, 5, 6, 12, 0x100101);   // its settings item holds 255 in every byte
    model.CreateSegment(7, 0);
    // The expected list for segment 5: 6 is the coupler's own, proposed id; 5 and 7 are segments,
    // 10 is a taken module id. With the settings item still at 255 the list ends at 127.
    std::vector<int> coupler{6};
    for (int id = 8; id <= 127; ++id)
        if (id != 10)
            coupler.push_back(id);
    EXPECT_EQ(ModuleIdChoices(Identity(12, 0x100101), 5, 6, 6), coupler);
    // The proposed id is offered even when it is taken; the own id only when it is the proposed one.
    std::vector<int> withSeven = coupler;
    // Now 7 is proposed, so it takes the first place although a segment has it, and 6 drops out
    // because it is in use and no longer proposed.
    withSeven.front() = 7;
    EXPECT_EQ(ModuleIdChoices(Identity(12, 0x100101), 5, 6, 7), withSeven);
    // Settings that name a coupler id let it take any free id up to 254.
    CouplerSettings settings;
    // Enabled settings with the coupler's own id 6 lift the upper limit from 127 to 254.
    settings.enabled = 1;
    settings.couplerId = 6;
    SetSegmentCouplerSettings(model, 5, 6, settings);
    EXPECT_EQ(ModuleIdChoices(Identity(12, 0x100101), 5, 6, 6).back(), 254);

    // A module of a full segment is offered only the proposed id.
    for (int id = 5; id <= 254; ++id)
        AddKnownModule(model, 7, id, 9, 0x200101);
    EXPECT_EQ(ModuleIdChoices(Identity(9, 0x200101), 7, 30, 40), std::vector<int>{40});
    // In a segment without modules the whole range from 5 to 254 is free. The proposed 0 lies
    // outside it and is not added.
    EXPECT_EQ(ModuleIdChoices(Identity(9, 0x200101), 8, 255, 0), Range(5, 254));
}

TEST_F(ModuleDialogTest, NamesAreCutToTheirLimitInTheModulesCodePage)
{
    // The limit counts characters, not UTF-8 bytes, and a text is changed only when it is too
    // long.
    struct Case {
        std::string typed;
        int limit;
        std::string kept;
    };
    const std::string euro = "\xE2\x82\xAC";
    const std::string ohm = "\xCE\xA9";   // no Windows-1252 code
    // The euro sign has a Windows-1252 code and the ohm sign has none. In the fourth row 21
    // characters exceed 20: the euro stays, the ohm becomes "_" and 18 of the 19 "c" fit. The
    // third row has exactly 20 characters, so its ohm sign survives.
    const std::vector<Case> cases{
        {std::string(21, 'a'), 20, std::string(20, 'a')},
        {std::string(20, 'a'), 20, std::string(20, 'a')},
        {ohm + std::string(19, 'b'), 20, ohm + std::string(19, 'b')},   // within the limit it stays as typed
        {euro + ohm + std::string(19, 'c'), 20, euro + "_" + std::string(18, 'c')},
        {std::string(37, 'd'), 36, std::string(36, 'd')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LimitText(c.typed, c.limit), c.kept) << c.typed;

    // Typing into the segment dialog's name field refuses the 21st character.
    std::string name = "Halle";
    std::string comment;
    std::uint8_t segment = 0;
    LiveModel().CreateSegment(5, 0);
    ModalRobot robot({[](Fl_Window& dialog) {
                          auto* field = static_cast<Fl_Input*>(FindByLabel(dialog, "T283"));
                          field->take_focus();
                          // Puts the cursor behind "Halle" with nothing selected, so the typed
                          // text is added and does not replace the name. 5 + 16 characters are one
                          // more than the limit, so the last "x" is dropped and 15 remain.
                          field->position(field->size());
                          TypeText(&dialog, std::string(16, 'x'));
                      },
                      Key(FL_Enter, "\r")});
    EXPECT_TRUE(AddSegmentDialog(segment, name, comment));
    EXPECT_EQ(name, "Halle" + std::string(15, 'x'));
    EXPECT_EQ(segment, 6);   // the first free id
}

TEST_F(ModuleDialogTest, SegmentDialogOffersFreeIdsAndEscapeCreatesNothing)
{
    LiveModel().CreateSegment(5, 0);
    LiveModel().CreateSegment(7, 0);
    // Segments 5 and 7 exist, which leaves the gap at 6 and then 8 to 127.
    std::vector<int> free{6};
    for (int id = 8; id <= 127; ++id)
        free.push_back(id);
    EXPECT_EQ(FreeSegmentIds(), free);

    std::string name;
    std::string comment;
    std::uint8_t segment = 0;
    // The first step opens the pick list through the id button, the second chooses in the shared
    // selector window and the third confirms the dialog itself.
    ModalRobot pick({[](Fl_Window& dialog) { FindByLabel(dialog, "T281")->do_callback(); },
                     [](Fl_Window&) {
                         Selector().browser->value(2);   // 6, then 8
                         // Setting the line does not report a choice, so the callback is called to
                         // hand it over.
                         Selector().browser->do_callback();
                     },
                     Key(FL_Enter, "\r")});
    EXPECT_TRUE(AddSegmentDialog(segment, name, comment));
    EXPECT_EQ(segment, 8);

    // Back to 0, so the check after Escape shows that a cancelled dialog writes no id.
    segment = 0;
    ModalRobot escape({Key(FL_Escape, "\x1b")});
    EXPECT_FALSE(AddSegmentDialog(segment, name, comment));
    EXPECT_EQ(segment, 0);
}

// The identity text holds the date as hexadecimal bytes for year, month and day, with years
// counted from 1990. "200301" is 32, 3 and 1, which is 1 March 2022. In "200332" the last byte is
// 50, which is no day of a month, so no date is returned.
TEST_F(ModuleDialogTest, FirmwareDateIsClampedToTheTypeAndDecodedFromTheIdentityText)
{
    // A fixed present makes the upper limit predictable for types whose firmware range is still
    // open.
    const std::int64_t now = LocalCalendarTime(2024, 5, 20, 10, 0, 0, -1);
    // CJ firmware ends on 11.10.2015 local time.
    EXPECT_EQ(DayText(ClampFirmwareDate(14, Date(2024, 5, 20, 10), now)), "11.10.2015");
    // A date before the type's range is raised to its first day.
    EXPECT_EQ(DayText(ClampFirmwareDate(14, Date(1990, 1, 2), now)), "1.9.1997");
    EXPECT_EQ(DayText(ClampFirmwareDate(9, Date(2030, 1, 2), now)), "20.5.2024");   // never in the future
    EXPECT_EQ(DayText(ClampFirmwareDate(9, Date(2020, 2, 3), now)), "3.2.2020");

    // Firmware date code, then the serial (its first three bytes a plausible date).
    EXPECT_EQ(DayText(*FirmwareDateOfIdentityText("200301-1E0801-1234", 9)), "1.3.2022");
    // Spaces and hyphens between the digits do not matter; what counts is that 16 digits are
    // there.
    EXPECT_FALSE(FirmwareDateOfIdentityText("20 03 01 1E 08 01 12 3", 9));   // 15 digits
    EXPECT_FALSE(FirmwareDateOfIdentityText("200332-1E0801-1234", 9));       // day 50
}

TEST_F(ModuleDialogTest, OfflineModuleDialogMovesTodayIntoTheTypesRange)
{
    SetFixedLocalTime(Date(2024, 5, 20, 10));
    // Starts with another type than the one picked, so the 14 below must come from the dialog.
    std::uint8_t type = 11;
    LocalTime date = Date(2024, 5, 20, 10);
    bool check = false;
    ModalRobot robot({[](Fl_Window& dialog) {
                          auto* choice = static_cast<Fl_Choice*>(FindByLabel(dialog, "T1774"));
                          choice->value(5);   // CJ
                          // The callback applies the new type's range at once: the next step finds
                          // day 11 in the field before OK is pressed.
                          choice->do_callback();
                      },
                      [](Fl_Window& dialog) {
                          EXPECT_STREQ(static_cast<Fl_Input*>(FindByLabel(dialog, "T1778"))->value(), "11");
                      },
                      Click("T238")});
    EXPECT_TRUE(AddModuleDialog(type, date, check));
    EXPECT_EQ(type, 14);
    EXPECT_EQ(DayText(date), "11.10.2015");
    EXPECT_TRUE(check);

    // Closing the window counts as a cancel and returns false.
    ModalRobot closing({CloseBox()});
    EXPECT_FALSE(AddModuleDialog(type, date, check));
}

// A name typed as the identity is refused with the reason; the field says what it takes.
TEST_F(ModuleDialogTest, OfflineModuleDialogRefusesANameAsTheIdentityWithAWord)
{
    SetFixedLocalTime(Date(2024, 5, 20, 10));
    // For each language the label, the refusal and the tooltip as the program's own language files
    // give them, so a changed wording there has to be changed here too.
    const std::tuple<const char*, const char*, const char*, const char*> words[] = {
        {"ENG", "Identity", "Only 0-9 and A-F as on the type label",
         "The 16 characters 0-9 and A-F of the identity on the module's type label: they give the firmware date"},
        {"GER", "Kennung", "Nur 0-9 und A-F wie auf dem Typenschild",
         "Die 16 Zeichen 0-9 und A-F der Kennung auf dem Typenschild des Moduls: aus ihnen folgt das Firmwaredatum"},
    };
    for (const auto& [language, label, refusal, tooltip] : words) {
        SCOPED_TRACE(language);
        // Replaces the fixture's numbered texts with real ones. The end of the test loads the
        // fixture texts again.
        ASSERT_TRUE(LoadLanguageTexts(language, KIV_RESOURCES_DIR).loaded);
        std::uint8_t type = 9;
        LocalTime date = Date(2024, 5, 20, 10);
        bool check = false;
        ModalRobot robot({[&](Fl_Window& dialog) {
                              Fl_Input* identity = nullptr;
                              // Looks for an input field with this label, because the label's text
                              // alone could also belong to another kind of widget.
                              for (int i = 0; i < dialog.children() && identity == nullptr; ++i)
                                  if (auto* input = dynamic_cast<Fl_Input*>(dialog.child(i)); input && input->label() != nullptr && input->label() == std::string(label))
                                      identity = input;
                              // Inside a step an ASSERT leaves only the lambda; the robot still
                              // goes on to press OK and the dialog closes.
                              ASSERT_NE(identity, nullptr);
                              EXPECT_STREQ(identity->tooltip(), tooltip);
                              // "Living" is not an identity, so the callback empties the field and
                              // shows the reason. The text is set by code, which does not run the
                              // callback by itself.
                              identity->value("Living");
                              identity->do_callback();
                              EXPECT_STREQ(identity->value(), "");
                              Fl_Widget* hint = FindByLabel(dialog, refusal);
                              ASSERT_NE(hint, nullptr);
                              EXPECT_TRUE(hint->visible());
                              // A complete identity hides the reason again and sets the date,
                              // which the check after the dialog finds as 1.3.2022 instead of
                              // today.
                              identity->value("200301-1E0801-1234");
                              identity->do_callback();
                              EXPECT_FALSE(hint->visible()) << "a whole identity gives the date";
                          },
                          Click(LangText(Text::kOK))});
        EXPECT_TRUE(AddModuleDialog(type, date, check));
        EXPECT_EQ(DayText(date), "1.3.2022");
    }
    UseFixtureLanguageTexts();
}

// A year is typed digit by digit: the date rule waits until the field is left or OK is pressed.
TEST_F(ModuleDialogTest, OfflineModuleDialogTakesATypedYear)
{
    SetFixedLocalTime(Date(2024, 5, 20, 10));
    std::uint8_t type = 9;
    LocalTime date = Date(2024, 5, 20, 10);
    bool check = false;
    ModalRobot robot({[](Fl_Window& dialog) {
                          Fl_Widget* day = FindByLabel(dialog, "T1778");
                          ASSERT_NE(day, nullptr);
                          // The year field follows the day and the month.
                          auto* year = static_cast<Fl_Input*>(dialog.child(dialog.find(day) + 2));
                          year->take_focus();
                          // Selects the old year completely, so the first typed digit replaces it.
                          year->position(0, year->size());
                          // On the way the field holds 2, 20 and 202. A date rule running at each
                          // key would move these into the type's range and spoil the rest of the
                          // input.
                          TypeText(&dialog, "2021");
                          EXPECT_STREQ(year->value(), "2021");
                      },
                      Click("T238")});
    EXPECT_TRUE(AddModuleDialog(type, date, check));
    // Only the year was typed; day and month are still those of the fixed clock.
    EXPECT_EQ(DayText(date), "20.5.2021");
}

// The offset is added to the calendar time before it is split into fields, so a shift across
// midnight also moves day, month and weekday.
TEST_F(ModuleDialogTest, BusTimeTelegramCarriesTheShiftedLocalTime)
{
    LiveModel().SetOwnSegment(5);
    struct Case {
        LocalTime clock;
        int offsetSeconds;
        std::string bytes;
    };
    // From the ninth byte on the time is plain binary: 0C 2F 0B is 12 seconds, 47 minutes and 11
    // hours, 06 0B 17 is day 6, month 11 and year 23, and 01 is Monday. The third byte is checked
    // only in the first row.
    const std::vector<Case> cases{
        {Date(2023, 11, 6, 11, 47), 12, "80 4E 56 03 04 22 02 00 0C 2F 0B 06 0B 17 01 BC 00 00 00 00"},
        // One hour back from 00:30 on 1 March 2024 is 23:30 on Thursday 29 February.
        {Date(2024, 3, 1, 0, 30), -3600, "80 4E ?? 03 04 22 02 00 00 1E 17 1D 02 18 04 BC 00 00 00 00"},
        // A Sunday is 7.
        {Date(2023, 11, 5, 9, 0), 0, "80 4E ?? 03 04 22 02 00 00 00 09 05 0B 17 07 BC 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SetFixedLocalTime(c.clock);
        const Telegram telegram = BuildBusTimeTelegram(CurrentCalendarTime() + c.offsetSeconds);
        EXPECT_TRUE(MatchesHex(telegram, c.bytes)) << HexText(telegram.bytes);
    }
    LiveModel().SetOwnSegment(5);
    EXPECT_EQ(FormatBusTimePreview(LocalCalendarTime(2023, 11, 6, 11, 47, 12, -1)), "06.11.2023 11:47:12");
}

TEST_F(ModuleDialogTest, BusTimeOkQueuesTheTelegramAndClosesTheDialog)
{
    LiveModel().SetOwnSegment(5);
    LocalTime clock = Date(2023, 11, 6, 11, 47);
    // The 12 seconds come from the clock itself here, not from an offset, and give the same bytes
    // as the first row of the test above.
    clock.second = 12;
    SetFixedLocalTime(clock);
    RequestQueue& queue = GlobalRequestQueue();
    // The queue is global, so earlier requests are dropped to make the count of one below
    // meaningful.
    queue.Clear();
    // Enter typed in the hours field, where the dialog opens with the keyboard, still sends.
    const auto enterInHours = [](Fl_Window& dialog) {
        auto* hours = FindByLabel(dialog, "T333");
        ASSERT_NE(hours, nullptr);
        // The label belongs to a group, and its first child is the field that takes the keyboard.
        hours->as_group()->child(0)->take_focus();
        // Key returns a step, which is called here directly so that focus and key press happen in
        // one step.
        Key(FL_Enter, "\r")(dialog);
    };
    ModalRobot robot({enterInHours});
    SetBusTimeDialog();   // returns only once the dialog has closed
    EXPECT_TRUE(robot.Done());
    const std::vector<RequestEntry> entries = queue.TableEntries(3);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(HexText(entries[0].telegram.bytes), "80 4E 56 03 04 22 02 00 0C 2F 0B 06 0B 17 01 BC 00 00 00 00");
    queue.Clear();
}

TEST_F(ModuleDialogTest, BusTimeTheQueueRefusesIsToldAndTheDialogStays)
{
    RequestQueue& queue = GlobalRequestQueue();
    // A closed queue takes no request, which forces the refusal.
    queue.Close();
    bool told = false;
    // The order is the test: OK in the dialog, then the notice T2580 is confirmed, then the dialog
    // must still be shown, and only Escape closes it. Without that last step SetBusTimeDialog
    // would not return.
    ModalRobot robot({Click("OK"), OkSeeing("T2580", told), [](Fl_Window& dialog) { EXPECT_TRUE(dialog.shown()); },
                      Key(FL_Escape, "\x1b")});
    SetBusTimeDialog();
    EXPECT_TRUE(robot.Done());
    // Set by the second step when it saw the notice, so the refusal did reach the user.
    EXPECT_TRUE(told);
    queue.Clear();
}

}  // namespace
