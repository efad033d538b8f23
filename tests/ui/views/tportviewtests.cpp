// tportviewtests.cpp — the T-Port view on the real view pool and model: device widgets, value display, extra key and the records it saves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>

#include "common/languagetext.h"
#include "database/allmoduledata.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/viewpool.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/picklist.h"
#include "tests/ui/uievents.h"
#include "ui/views/keyboarddisplay.h"
#include "ui/views/moduletport.h"
#include "ui/viewframe/viewframetexts.h"
#include "ui/moduleviews.h"

namespace {

// The tests here share one module address, so OpenWith, StoredSettings and the direct record reads
// all meet the same data in the live model.
constexpr int kTPortSeg = 5;
constexpr int kTPortMod = 40;
// Above 0x1F0401, the lower of the two versions that show the extra key in the firmware cases
// below, so a view opened with the default firmware has the extra key widgets.
constexpr std::int32_t kExtraKeyFirmware = 0x200101;

// Opens the T-Port view on a prepared module and reads back what was saved. Tests set widgets, run
// their callbacks by hand, call SaveContent and then compare the records in the live model.
class TPortViews : public ModuleViewTest {
protected:
    // A module of the type and firmware with the device on its T-Port, its view open.
    ModuleTPort* OpenWith(std::uint8_t device, std::int32_t firmware = kExtraKeyFirmware, std::uint8_t type = 1)
    {
        // The module has to exist before its port record can be changed, and the device has to be
        // stored before the view opens on it. The record is read first and written back whole, so
        // only portType differs from what the module had.
        AddKnownModule(LiveModel(), kTPortSeg, kTPortMod, type, firmware);
        PortRecord port;
        GetPortConfig(LiveModel(), kTPortSeg, kTPortMod, port);
        port.portType = device;
        SetPortConfig(LiveModel(), kTPortSeg, kTPortMod, port);
        return OpenModuleView<ModuleTPort>(area, kTPortSeg, kTPortMod, kTPortViewKind);
    }
    // Reads the model and not the widgets, so it shows a change only once SaveContent has written
    // it.
    TPortSettings StoredSettings()
    {
        TPortSettings settings;
        GetTPortSettings(LiveModel(), kTPortSeg, kTPortMod, settings);
        return settings;
    }
};

// Sets the code and calls the handler directly, without the pop-up list. The path through the list
// is tested separately with PickOnceOpen.
void PickDevice(ModuleTPort& view, int code)
{
    view.device->selectedValue = code;
    view.OnDevicePicked();
}

}  // namespace

TEST_F(TPortViews, KeypadsWithADisplayShowTheValueDisplayAndOthersStoreNoSource)
{
    ModuleTPort* view = OpenWith(197);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->valueFrame->visible());
    EXPECT_TRUE(view->keypad->visible());
    // 195 is the exception among these codes: it has the value display but no keypad.
    for (int code : {193, 195, 196}) {
        PickDevice(*view, code);
        EXPECT_TRUE(view->valueFrame->visible()) << code;
        EXPECT_TRUE(view->optionChoice->visible()) << code;
        EXPECT_EQ(view->keypad->visible() != 0, code != 195) << code;
    }
    // 194 is the reverse of 195: a keypad without the value display.
    PickDevice(*view, 194);
    EXPECT_FALSE(view->valueFrame->visible());
    EXPECT_TRUE(view->keypad->visible());
    PickDevice(*view, 46);
    EXPECT_FALSE(view->optionChoice->visible());
    // The source widget still accepts 0x30 although the device is now 46. The save has to go by
    // the device and store kNoTPortSource, or a source would remain for a device that cannot show
    // it.
    view->source->SelectValue(0x30);
    view->SaveContent(false);
    EXPECT_EQ(StoredSettings().value, kNoTPortSource);
    PortRecord port;
    GetPortConfig(LiveModel(), kTPortSeg, kTPortMod, port);
    EXPECT_EQ(port.portType, 46);
}

TEST_F(TPortViews, PickingAnotherDeviceKeepsTheOptionsTheUserSet)
{
    ModuleTPort* view = OpenWith(197);
    ASSERT_NE(view, nullptr);
    // The start value is read and then reversed, so the test holds whichever way the option is
    // preset.
    const int enabled = view->enabledOption->value();
    view->enabledOption->value(enabled == 0 ? 1 : 0);
    view->optionChoice->SelectValue(64);
    PickDevice(*view, 194);
    EXPECT_EQ(view->enabledOption->value(), enabled == 0 ? 1 : 0);
    EXPECT_EQ(view->optionChoice->GetSelectedValue(), 64);
    view->SaveContent(false);
    PortRecord port;
    GetPortConfig(LiveModel(), kTPortSeg, kTPortMod, port);
    const std::uint32_t modeBits = port.modeBits;   // packed: compared as a copy
    EXPECT_EQ(modeBits, 64u);
    // The flag is the inverse of the check box: a box that started at 0 is now 1 and must be
    // stored as 0.
    EXPECT_EQ(port.flags[2], enabled == 0 ? 0 : 1);
}

TEST_F(TPortViews, ValueDisplayStepsToTheEndValueAndHidesWithoutSource)
{
    ModuleTPort* view = OpenWith(197);
    ASSERT_NE(view, nullptr);
    std::uint32_t word = 0;
    GetConfigWord(LiveModel(), kTPortSeg, kTPortMod, word);
    SetConfigWord(LiveModel(), kTPortSeg, kTPortMod, word & ~kStepModeBit);   // per cent in half steps
    // The view was opened before the configuration word changed, so it has to load again to work
    // with the cleared bit.
    view->Load(kTPortSeg, kTPortMod, 0, 0);
    EXPECT_EQ(view->source->GetSelectedValue(), kNoTPortSource);
    EXPECT_FALSE(view->step->visible()) << "no source: only the source choice";
    EXPECT_TRUE(view->source->visible());
    view->source->SelectValue(0x30);
    // SelectValue only sets the choice; the callback is what shows the step field and sets the
    // unit, as a user's pick would.
    view->source->do_callback();
    EXPECT_TRUE(view->step->visible());
    EXPECT_EQ(view->displayUnit, 6) << "outputs read in per cent";
    view->start->value("5");
    // Typed with a decimal comma, which the callback accepts and rewrites with a point and one
    // decimal.
    view->step->value("2,5");
    view->step->do_callback();
    EXPECT_STREQ(view->start->value(), "5.0");
    EXPECT_STREQ(view->step->value(), "2.5");
    // The end value lies fourteen steps after the start: 5 + 14 × 2.5 = 40.
    EXPECT_STREQ(view->endValue->value(), "40.0");
    view->SaveContent(false);
    const TPortSettings stored = StoredSettings();
    EXPECT_EQ(stored.value, 0x30);
    EXPECT_EQ(stored.number, 10) << "5 per cent, doubled";
    // The step is doubled like the start: 2.5 per cent is stored as 5 half steps.
    EXPECT_EQ(stored.byte, 5);
    // Loading again checks the way back, from the stored 10 and 5 to the same three texts.
    view->Load(kTPortSeg, kTPortMod, 0, 0);
    EXPECT_STREQ(view->start->value(), "5.0");
    EXPECT_STREQ(view->step->value(), "2.5");
    EXPECT_STREQ(view->endValue->value(), "40.0");
}

TEST_F(TPortViews, ExtraKeyNeedsNewerFirmwareAndDeviceFieldTheRightModuleType)
{
    struct Case {
        std::int32_t firmware;
        std::uint8_t type;
        bool extraKey;
        bool deviceActive;
    };
    // The first two cases differ by one firmware step and so mark the exact limit for the extra
    // key. The third changes the module type to 7, which locks the device field but leaves the
    // extra key alone.
    const Case cases[] = {{0x1F0400, 1, false, true}, {0x1F0401, 1, true, true}, {kExtraKeyFirmware, 7, true, false}};
    for (const Case& c : cases) {
        ModuleTPort* view = OpenWith(197, c.firmware, c.type);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->keypad->extraTable->visible() != 0, c.extraKey) << std::hex << c.firmware;
        EXPECT_EQ(view->keypad->extraButton->visible() != 0, c.extraKey) << std::hex << c.firmware;
        EXPECT_EQ(view->device->active() != 0, c.deviceActive) << int{c.type};
        // The next case adds the same address with other firmware, so nothing may remain of this
        // one. The views go first, so that none is left open on a module the model has dropped.
        ViewPool().clear();
        LiveModel().Clear();
    }
}

TEST_F(TPortViews, SaveWritesTheKeypadMappingAndTheExtraKey)
{
    ModuleTPort* view = OpenWith(197);
    ASSERT_NE(view, nullptr);
    view->keypad->extraTable->SelectValue(2);
    view->keypad->extraTable->do_callback();
    view->keypad->extraKey->value(4);
    view->SaveContent(false);
    TPortMapping mapping;
    GetTPortMapping(LiveModel(), kTPortSeg, kTPortMod, mapping);
    EXPECT_EQ(mapping.length, 20);
    // Checks the two ends of the mapping: the first entry of the first part, and the twentieth
    // entry of the part that begins at kTPortMappingLength.
    EXPECT_EQ(mapping.mapping[0], 0x08);
    EXPECT_EQ(mapping.mapping[kTPortMappingLength + 19], 0x37);
    PortRecord port;
    GetPortConfig(LiveModel(), kTPortSeg, kTPortMod, port);
    // The flag marks the extra key as set, and its table and key are stored with the same numbers
    // the widgets held, 2 and 4.
    EXPECT_EQ(port.extraFlag, 1);
    EXPECT_EQ(port.extraValues[0], 2);
    EXPECT_EQ(port.extraValues[1], 4);
    EXPECT_FALSE(view->changed);
}

TEST_F(TPortViews, DeviceListOffersTheModulesDevicesAndTakesThePick)
{
    ModuleTPort* view = OpenWith(194);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->valueFrame->visible());
    // Has to exist before the callback, which opens the list: it picks 196 and keeps the codes
    // that were offered.
    PickOnceOpen pick(196);
    view->device->do_callback();
    const std::vector<int>& listed = pick.Offered();
    ASSERT_FALSE(listed.empty());
    // The list begins with 255, which is not among the module's supported codes; these follow in
    // the module's own order.
    EXPECT_EQ(listed.front(), 255);
    std::vector<int> supported;
    {
        // GetModuleUnlocked takes no lock itself, so the caller holds it while the codes are
        // copied. The block releases it before the comparison.
        auto lock = LiveModel().Lock();
        for (std::uint8_t code : LiveModel().GetModuleUnlocked(kTPortSeg, kTPortMod)->GetIdentity()->GetSupportedPeripheryTypes())
            supported.push_back(code);
    }
    EXPECT_EQ(std::vector<int>(listed.begin() + 1, listed.end()), supported);
    EXPECT_EQ(view->device->selectedValue, 196);
    EXPECT_EQ(view->device->value(), GetDeviceCodeName(196));
    EXPECT_TRUE(view->valueFrame->visible());
    EXPECT_TRUE(view->keypad->visible());
    EXPECT_TRUE(view->changed);
}

TEST_F(TPortViews, UnitChangeConvertsStartAsAValueAndStepAsADifference)
{
    ModuleTPort* view = OpenWith(197);
    ASSERT_NE(view, nullptr);
    VariablesRecord variables;
    GetVariables(LiveModel(), kTPortSeg, kTPortMod, variables);
    // Only the first variable gets a source. The others stay at 0xFF, which the warning check at
    // the end of this test relies on.
    variables.item6.fill(0xFF);
    variables.item6[0] = 13;   // a temperature
    SetVariables(LiveModel(), kTPortSeg, kTPortMod, variables);
    view->source->SelectValue(0x10);
    view->source->do_callback();
    EXPECT_EQ(view->displayUnit, 1);
    EXPECT_FALSE(view->warning->visible());
    view->start->value("20");
    view->step->value("0,5");
    view->start->do_callback();
    view->unit->SelectValue(0);
    view->unit->do_callback();
    EXPECT_STREQ(view->start->value(), "1200.0") << "20 °C is the bus value 1200";
    // The step is a difference, so only the factor applies: 0.5 × 10 = 5. The start also gets the
    // offset, 20 × 10 + 1000 = 1200; with that offset the step would wrongly read 1005. The end is
    // 1200 + 14 × 5 = 1270.
    EXPECT_STREQ(view->step->value(), "5.0");
    EXPECT_STREQ(view->endValue->value(), "1270.0");
    view->source->SelectValue(0x11);
    view->source->do_callback();
    EXPECT_TRUE(view->warning->visible()) << "variable 2 reads from nothing";
}

TEST_F(TPortViews, KeypadJumpsOpenTheKeyViewAtTheChosenButtonOrExtraKey)
{
    ModuleTPort* view = OpenWith(197);
    ASSERT_NE(view, nullptr);
    KeyboardDisplay& keypad = *view->keypad;
    keypad.elementChoice->value(10);   // button 10 of "A,B+D": B2
    keypad.elementChoice->do_callback();
    keypad.elementButton->do_callback();
    EXPECT_EQ(ViewPool().front().view->kind, kKeyViewKind);
    // The high hex digit is the table and the low one the key, both counted from zero: B is 1 and
    // key 2 is 1, giving 0x11.
    EXPECT_EQ(ViewPool().front().view->subIndex, 0x11);
    keypad.extraTable->SelectValue(3);
    keypad.extraTable->do_callback();
    keypad.extraKey->value(6);
    keypad.extraButton->do_callback();
    EXPECT_EQ(ViewPool().front().view->kind, kKeyViewKind);
    // The extra key's values go in unchanged: table 3 and key 6 give 0x36.
    EXPECT_EQ(ViewPool().front().view->subIndex, 0x36);
}

// Every push-button panel shows its picture, and the tall ones end above the view's "Save and close".
TEST_F(TPortViews, EveryPushButtonPanelShowsItsPictureAboveTheViewsButtons)
{
    ModuleTPort* view = OpenWith(194);
    ASSERT_NE(view, nullptr);
    const Fl_Widget* saveClose = nullptr;
    // The button is found by its translated label. Widgets may have no label, so null is ruled out
    // before the comparison.
    for (int i = 0; i < view->children(); ++i)
        if (view->child(i)->label() != nullptr && LangText(Text::kSaveAndClose) == view->child(i)->label())
            saveClose = view->child(i);
    ASSERT_NE(saveClose, nullptr);
    // 195 is left out because it shows no keypad.
    for (int code : {193, 194, 196, 197, 198, 199, 200}) {
        PickDevice(*view, code);
        const KeyboardDisplay& keypad = *view->keypad;
        EXPECT_TRUE(keypad.visible()) << code;
        EXPECT_GT(keypad.pictureHeight, 0) << code;
        // The picture's lower edge may touch the button's upper edge but not pass it.
        EXPECT_LE(keypad.y() + keypad.pictureHeight, saveClose->y()) << code;
    }
}
