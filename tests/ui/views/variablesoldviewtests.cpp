// variablesoldviewtests.cpp — the variables view of older firmware on the real view pool and model: the slot choices, their label rule and their save.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "telegramtexts/nametables.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/uievents.h"
#include "ui/views/modulevariablesold.h"
#include "ui/moduleviews.h"

namespace {

constexpr int kOldSeg = 5;
constexpr int kOldModule = 22;
constexpr std::int32_t kOldFirmware = 0x150101;

// Opens the variables view on a module whose firmware selects the older form. The port bytes
// decide whether the first choice is free or fixed.
class VariablesOldView : public ModuleViewTest {
protected:
    void SetUp() override
    {
        ModuleViewTest::SetUp();
        // The first model query answers no throughout these tests, and the second is left unset.
        SetModelQueries({[] { return false; }, nullptr});
        AddKnownModule(LiveModel(), kOldSeg, kOldModule, 1, kOldFirmware);
    }
    ModuleVariablesOld* Open()
    {
        return OpenModuleView<ModuleVariablesOld>(area, kOldSeg, kOldModule, kVariablesViewKind);
    }
    // The port's first data bytes: none (0xFF) or a device, and its code.
    void SetPortDevice(std::uint8_t present, std::uint8_t code, int at = kOldModule)
    {
        // GetModuleUnlocked relies on the caller holding the lock. The bytes go straight into the
        // model, so a view shows them only when it is opened or loaded afterwards.
        auto lock = LiveModel().Lock();
        auto& data = LiveModel().GetModuleUnlocked(kOldSeg, at)->items[Item::kPort].data;
        data[0] = present;
        data[1] = code;
    }
};

TEST_F(VariablesOldView, FirstChoiceLeadsTheSecondAndBothAreSaved)
{
    ModuleVariablesOld* view = Open();
    ASSERT_NE(view, nullptr) << "the variables kind opens the older view for this firmware";
    EXPECT_TRUE(view->first->active());
    EXPECT_STREQ(view->first->label(), "KX/WKX");

    struct Step {
        // A pointer to member lets one table name either choice, to be applied to the open view.
        KIVIndexChoice* ModuleVariablesOld::*choice;
        int value;
        int secondAfter;
    };
    // The steps build on each other. Picking 64 in the first choice moves the second to 32, and 0
    // moves it to 48; the second can then be set to 16 by itself.
    for (const Step& step : {Step{&ModuleVariablesOld::first, 64, 32}, Step{&ModuleVariablesOld::first, 0, 48},
                             Step{&ModuleVariablesOld::second, 16, 16}}) {
        KIVIndexChoice& choice = *(view->*step.choice);
        choice.SelectValue(step.value);
        choice.do_callback();
        EXPECT_EQ(view->second->GetSelectedValue(), step.secondAfter) << "chose " << step.value;
    }
    EXPECT_TRUE(view->changed);

    view->SaveContent(false);
    VariablesOldRecord stored;
    ASSERT_TRUE(GetVariablesOld(LiveModel(), kOldSeg, kOldModule, stored));
    // The record keeps the last state of both choices: 0 from the first and 16 from the second.
    EXPECT_EQ(stored.bit6, 0);
    EXPECT_EQ(stored.bits45, 16);
    EXPECT_FALSE(view->changed);
}

TEST_F(VariablesOldView, PortDeviceNamesTheFixedFirstChoice)
{
    // Set before the view opens: a device on the port locks the first choice at 64 and puts the
    // device's name in its label.
    SetPortDevice(1, 7);
    ModuleVariablesOld* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->first->active());
    EXPECT_EQ(std::string(view->first->label()), GetDeviceCodeName(7));
    EXPECT_EQ(view->first->GetSelectedValue(), 64);

    SetPortDevice(0xFF, 0);
    // The last argument, 4, loads the defaults instead of the module's own values. The choice is
    // free again but still stands at 64.
    view->Load(kOldSeg, kOldModule, 0, 4);
    EXPECT_TRUE(view->first->active()) << "the defaults know no device";
    EXPECT_STREQ(view->first->label(), "KX/WKX");
    EXPECT_EQ(view->first->GetSelectedValue(), 64) << "no item carries the preset bytes";
}

// A paste brings the copied choices; whether the first is fixed is the target's own port's
// matter, so the view shows what its store keeps.
TEST_F(VariablesOldView, PasteTakesTheChoicesButKeepsTheTargetsPortDevice)
{
    constexpr int kTarget = kOldModule + 1;
    AddKnownModule(LiveModel(), kOldSeg, kTarget, 1, kOldFirmware);
    // Only the target has a device on its port, so a paste that also took over the source's port
    // state would wrongly free the first choice.
    SetPortDevice(1, 7, kTarget);
    ModuleVariablesOld* source = Open();
    ASSERT_NE(source, nullptr);
    // Set in the view and never saved, so the 16 that arrives in the target shows that Copy takes
    // what the view displays.
    source->second->SelectValue(16);
    source->Copy();

    auto* target = OpenModuleView<ModuleVariablesOld>(area, kOldSeg, kTarget, kVariablesViewKind);
    ASSERT_NE(target, nullptr);
    target->Paste();
    EXPECT_FALSE(target->first->active());
    EXPECT_EQ(std::string(target->first->label()), GetDeviceCodeName(7));
    // The first choice follows the target's own device and stays locked at 64, while the second
    // takes the copied value.
    EXPECT_EQ(target->first->GetSelectedValue(), 64);
    EXPECT_EQ(target->second->GetSelectedValue(), 16) << "R2Var comes from the copy";
    EXPECT_TRUE(target->changed);
}

}  // namespace
