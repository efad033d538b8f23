// pportviewtests.cpp — the motor-port view on the real view pool and model: run-time fields, single-motor modules, relays off, and saves that write only what changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>

#include "database/allmoduledata.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/viewpool.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/uievents.h"
#include "ui/views/modulepport.h"
#include "ui/moduleviews.h"

namespace {

constexpr int kPPortSeg = 5;
constexpr int kPPortMod = 30;
constexpr std::int32_t kMotorFirmware = 0x1E0907;

// Each test stores a module through OpenWith, works the view's widgets, saves and reads the model
// back. Written and StoredTimes look at the model rather than the view, so a value that only
// reached a widget does not pass.
class PPortViews : public ModuleViewTest {
protected:
    // A module of the type whose P-Port relays are in use, with shutters 1-4 and the run times.
    ModulePPort* OpenWith(std::uint8_t type, const MotorRunTimes& times, bool relaysOn = true)
    {
        AddKnownModule(LiveModel(), kPPortSeg, kPPortMod, type, kMotorFirmware);
        // The record is read first and written back whole, so the fields not set here keep what
        // the model holds for the new module.
        PPortRecord config;
        GetPPortConfig(LiveModel(), kPPortSeg, kPPortMod, config);
        config.relayPart = relaysOn ? 1 : 0;
        config.shutterMode1To4 = 1;
        config.shutterMode5To8 = 1;
        config.switchDelay = 2;
        SetPPortConfig(LiveModel(), kPPortSeg, kPPortMod, config);
        SetMotorRunTimes(LiveModel(), kPPortSeg, kPPortMod, times);
        // The setters above change the same module, so the marks are cleared last, just before the
        // view opens. Written then reports only what the view itself did, loading included.
        ForgetWrites();
        return OpenModuleView<ModulePPort>(area, kPPortSeg, kPPortMod, kPPortViewKind);
    }
    void ForgetWrites()
    {
        auto lock = LiveModel().Lock();
        // The lock taken above lasts to the closing brace and covers both the unlocked lookup and
        // the change. The pointer is used unchecked, so the module must have been added before.
        LiveModel().GetModuleUnlocked(kPPortSeg, kPPortMod)->flags &= ~ModuleFlag::kEditMarks;
    }
    bool Written()
    {
        auto lock = LiveModel().Lock();
        return (LiveModel().GetModuleUnlocked(kPPortSeg, kPPortMod)->flags & ModuleFlag::kEditMarks) != 0;
    }
    MotorRunTimes StoredTimes()
    {
        MotorRunTimes times{};
        GetMotorRunTimes(LiveModel(), kPPortSeg, kPPortMod, times);
        return times;
    }
};

}  // namespace

TEST(MotorTimes, TypedTimesAreWholeHundredthsAndShortTimesShowAsZero)
{
    struct Case {
        const char* typed;
        int hundredths;
        const char* shown;
    };
    // Comma and point both separate decimals, and a third decimal is cut, not rounded: 1,256 gives
    // 125. The entry 0,29 must give 29 although 0.29 * 100 lies just under 29 in binary floating
    // point, where plain truncation would yield 28. Times of 29 and 30 hundredths show as 0, while
    // 50 shows as 0.50.
    const Case cases[] = {
        {"0,3", 30, "0"}, {"1,256", 125, "1.25"}, {"", 0, "0"}, {"0.5", 50, "0.50"}, {"1.05", 105, "1.05"},
        {"0,29", 29, "0"}, {"200", 20000, "200.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MotorTimeHundredths(c.typed), c.hundredths) << c.typed;
        EXPECT_EQ(MotorTimeText(MotorTimeHundredths(c.typed)), c.shown) << c.typed;
    }
}

TEST_F(PPortViews, SingleMotorModuleShowsOneFieldKeptInTheFourthMotorsSlots)
{
    MotorRunTimes times{};
    // Slots 3 and 7 hold the fourth motor's first and second time. Their 105 and 1000 hundredths
    // must appear in the view's row 0 as 1.05 and 10.00.
    times[3] = 105;
    times[7] = 1000;
    ModulePPort* view = OpenWith(25, times);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->runTimes[0]->label(), "T2068");
    EXPECT_STREQ(view->runTimes[0]->value(), "1.05");
    EXPECT_STREQ(view->secondTimes[0]->value(), "10.00");
    EXPECT_TRUE(view->runTimes[0]->visible());
    for (int m = 1; m < kPPortMotors; ++m)
        EXPECT_FALSE(view->runTimes[static_cast<std::size_t>(m)]->visible()) << m;
    EXPECT_TRUE(view->runTimes[0]->active()) << "a single motor needs no shutter pair";

    view->SaveContent(false);
    EXPECT_FALSE(Written()) << "an unchanged save writes nothing";
    EXPECT_EQ(StoredTimes(), times);

    // The typed text is normalised through hundredths: 2,5 becomes 250 and is shown again as 2.50.
    SetInputText(*view->runTimes[0], "2,5");
    EXPECT_STREQ(view->runTimes[0]->value(), "2.50");
    EXPECT_TRUE(view->changed);
    view->SaveContent(false);
    EXPECT_EQ(StoredTimes()[3], 250);
    // Slot 0 staying 0 proves that the save maps row 0 back to slot 3 instead of using the row
    // number as the slot.
    EXPECT_EQ(StoredTimes()[0], 0);
    EXPECT_FALSE(view->changed);

    SetInputText(*view->runTimes[0], "1,05");
    view->SaveContent(false);
    EXPECT_EQ(StoredTimes()[3], 105);
    // Loading again replaces the field's text with the stored 105, so the check does not rest on
    // what was typed.
    view->Load(kPPortSeg, kPPortMod, 0, 0);
    EXPECT_STREQ(view->runTimes[0]->value(), "1.05");
}

TEST_F(PPortViews, SavedTimesAreLimitedTo210Seconds)
{
    MotorRunTimes times{};
    // 25000 hundredths are 250 seconds. Loading shows them as they stand; the limit of 21000 is
    // applied by the save, even though nothing was typed.
    times[0] = 25000;
    ModulePPort* view = OpenWith(8, times);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->runTimes[0]->value(), "250.00");
    EXPECT_STREQ(view->runTimes[1]->label(), "T2068 2");
    view->SaveContent(false);
    EXPECT_EQ(StoredTimes()[0], 21000);
}

TEST_F(PPortViews, RelaysOffHideThePortAndStoreTheRelaysUnused)
{
    ModulePPort* view = OpenWith(8, MotorRunTimes{});
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->portFrame->visible());
    EXPECT_EQ(view->switchDelay->value(), 2);
    view->relays->value(0);
    // In FLTK, value() sets the button without running its callback, so the test runs it by hand;
    // the callback hides the port.
    view->relays->do_callback();
    EXPECT_FALSE(view->portFrame->visible());
    EXPECT_FALSE(view->relayTypeLabel->visible());
    view->SaveContent(false);
    PPortRecord stored;
    GetPPortConfig(LiveModel(), kPPortSeg, kPPortMod, stored);
    EXPECT_EQ(stored.relayPart, 0);
    // The fresh load checks the other direction: a stored relayPart of 0 must hide the port
    // without a click.
    view->Load(kPPortSeg, kPPortMod, 0, 0);
    EXPECT_FALSE(view->portFrame->visible());
    EXPECT_EQ(view->relays->value(), 0);
}

TEST_F(PPortViews, PortOptionsAreTheirBitsOfTheConfigurationByte)
{
    ModulePPort* view = OpenWith(8, MotorRunTimes{});
    ASSERT_NE(view, nullptr);
    PortRecord port;
    GetPortConfig(LiveModel(), kPPortSeg, kPPortMod, port);
    // 0x0C covers bits 2 and 3, and the other six bits must survive the save. A mask of 0x31, for
    // example, would have to come back as 0x39, with bit 3 set and bit 2 clear.
    const std::uint8_t others = port.mask & ~0x0C;
    view->optionB->value(1);
    view->optionB->do_callback();
    view->SaveContent(false);
    GetPortConfig(LiveModel(), kPPortSeg, kPPortMod, port);
    EXPECT_EQ(port.mask, others | 0x08);
}

TEST_F(PPortViews, RelayTypeModulesShowTheirLabelInPlaceOfTheShutterButtons)
{
    ModulePPort* view = OpenWith(7, MotorRunTimes{});
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->RelayType());
    // OpenWith leaves the relays on here, so the shutter buttons are hidden because of the module
    // type and not because of the relay switch.
    EXPECT_TRUE(view->relayTypeLabel->visible());
    EXPECT_FALSE(view->shutters1To4->visible());
    EXPECT_FALSE(view->switchDelay->visible());
    EXPECT_TRUE(view->optionA->visible());
    EXPECT_TRUE(view->relayComments[7]->visible());
    EXPECT_FALSE(view->motorHeaders[0]->visible()) << "type 7 has no extended motor functions";
}
