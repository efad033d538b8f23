// coupleroverviewtests.cpp — the coupler and interface overviews as the frame opens them for such modules: settings, own-id box, stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Window.H>

#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/fakeview.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/uievents.h"
#include "ui/views/coupleroverviews.h"
#include "ui/moduleviews.h"

namespace {

constexpr int kVhSeg = 5;

bool HasChoiceValue(const KIVIndexChoice& choice, int value)
{
    const auto end = choice.values.begin() + (choice.size() - 1);
    return std::find(choice.values.begin(), end, value) != end;
}

class CouplerOverviews : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        RegisterFakeViews();
        RegisterModuleViews();
        SetModelQueries({[] { return false; }, nullptr});
        shown = std::make_unique<ModuleAreaWindow>(1000, 800);
        area = shown->area;
        LiveModel().Clear();
    }
    void TearDown() override { CloseModuleArea(shown); }

    // Opened the way a click on the module's row asks for it: as its overview.
    PoolGroup* Open(int module, std::uint8_t type, std::int32_t firmware)
    {
        AddKnownModule(LiveModel(), kVhSeg, module, type, firmware);
        OpenAllocPoolGroup(kVhSeg, module, kOverviewViewKind, 0, 0, area, 0);
        return ViewPool().empty() ? nullptr : ViewPool().front().view;
    }
    ModuleVhOverview* OpenCoupler(int module, std::int32_t firmware, const CouplerSettings* settings = nullptr,
                                  std::uint8_t type = 12)
    {
        AddKnownModule(LiveModel(), kVhSeg, module, type, firmware);
        if (settings != nullptr)
            SetSegmentCouplerSettings(LiveModel(), kVhSeg, module, *settings);
        OpenAllocPoolGroup(kVhSeg, module, kOverviewViewKind, 0, 0, area, 0);
        return ViewPool().empty() ? nullptr : dynamic_cast<ModuleVhOverview*>(ViewPool().front().view);
    }
    void ForgetWrites(int module)
    {
        auto lock = LiveModel().Lock();
        LiveModel().GetModuleUnlocked(kVhSeg, module)->flags &= ~ModuleFlag::kEditMarks;
    }
    bool Written(int module)
    {
        auto lock = LiveModel().Lock();
        return (LiveModel().GetModuleUnlocked(kVhSeg, module)->flags & ModuleFlag::kEditMarks) != 0;
    }

    std::unique_ptr<ModuleAreaWindow> shown;
    KIVTabs* area = nullptr;
};

TEST_F(CouplerOverviews, OlderAndNewerCouplersOfferTheirOwnFields)
{
    struct Case {
        std::int32_t firmware;
        bool older;
    };
    int id = 20;
    for (const Case& c : {Case{0x210B01, true}, Case{0x210B02, false}}) {
        SCOPED_TRACE(c.firmware);
        ModuleVhOverview* view = OpenCoupler(id, c.firmware);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(ViewPool().front().key, MakePoolKey(kVhSeg, id, kCouplerOverviewViewKind, 0));
        EXPECT_EQ(view->title, "M " + std::to_string(id) + " T1938");
        EXPECT_EQ(view->ownIdOption->visible() != 0, c.older);
        EXPECT_EQ(view->activeOption->active() != 0, !c.older);
        EXPECT_EQ(HasChoiceValue(*view->behaviourChoice, 6), !c.older) << "the locked behaviour";
        view->Load(kVhSeg, id, 0, 0);
        EXPECT_EQ(view->behaviourChoice->size() - 1, c.older ? 5 : 6) << "a reload removes nothing more";
        ++id;
    }
}

TEST_F(CouplerOverviews, SettingsLoadAndAnUnchangedSaveWritesNothing)
{
    const CouplerSettings settings{1, 17, 2, 3, 2, 1};
    ModuleVhOverview* view = OpenCoupler(20, 0x210B02, &settings);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->segmentId->value(), "17");
    EXPECT_TRUE(view->segmentId->active());
    EXPECT_FALSE(view->couplingOffOption->value());
    EXPECT_EQ(view->behaviourChoice->GetSelectedValue(), 2);
    EXPECT_EQ(view->functionChoice->GetSelectedValue(), 3);
    EXPECT_EQ(view->modeChoice->GetSelectedValue(), 2);
    EXPECT_TRUE(view->activeOption->value());
    EXPECT_STREQ(view->password->value(), "");
    EXPECT_FALSE(view->changed);

    ModulePassword secret{'a', 'b', ' ', ' ', ' '};
    SetModulePassword(LiveModel(), kVhSeg, 20, secret, ModuleData::PasswordKind::Current);
    view->Load(kVhSeg, 20, 0, 0);
    EXPECT_STREQ(view->password->value(), "*****");

    ForgetWrites(20);
    view->SaveContent(false);
    EXPECT_FALSE(Written(20)) << "an unchanged save wrote the coupler";

    view->segmentId->value("");
    view->segmentId->do_callback();
    EXPECT_TRUE(view->changed);
    view->SaveContent(false);
    CouplerSettings stored;
    ASSERT_TRUE(GetSegmentCouplerSettings(LiveModel(), kVhSeg, 20, stored));
    EXPECT_EQ(stored.couplerId, 20) << "an empty segment id is the coupler's own";
    EXPECT_EQ(stored.flag5, 1);
    EXPECT_FALSE(view->changed);

    // Switched off, the coupler keeps no segment id: coming back on, it takes its own again.
    view->couplingOffOption->value(1);
    view->couplingOffOption->do_callback();
    view->SaveContent(false);
    ASSERT_TRUE(GetSegmentCouplerSettings(LiveModel(), kVhSeg, 20, stored));
    EXPECT_EQ(stored.enabled, 0);
    view->Load(kVhSeg, 20, 0, 0);
    EXPECT_STREQ(view->segmentId->value(), "") << "no segment id to edit";
    EXPECT_FALSE(view->segmentId->active()) << "a switched-off coupling takes no segment id";
    ForgetWrites(20);
    view->SaveContent(false);
    EXPECT_FALSE(Written(20)) << "an unchanged save of a switched-off coupler wrote it";
    view->couplingOffOption->value(0);
    view->SaveContent(false);
    ASSERT_TRUE(GetSegmentCouplerSettings(LiveModel(), kVhSeg, 20, stored));
    EXPECT_EQ(stored.enabled, 1);
    EXPECT_EQ(stored.couplerId, 20);
}

TEST_F(CouplerOverviews, OwnIdBoxRefusesIdsAbove127AndOlderCouplersKeepTheirLastByte)
{
    const CouplerSettings settings{1, 255, 0, 0, 0, 1};
    ModuleVhOverview* high = OpenCoupler(128, 0x210B01, &settings);
    ASSERT_NE(high, nullptr);
    EXPECT_TRUE(high->ownIdOption->value()) << "the own id sets the box";
    EXPECT_FALSE(high->segmentId->active());
    high->ownIdOption->value(0);
    high->ownIdOption->do_callback();
    EXPECT_STREQ(high->segmentId->value(), "128");
    EXPECT_TRUE(high->segmentId->active());
    high->SetChanged(false);
    bool seen = false;
    {
        ModalRobot robot({[&seen](Fl_Window& window) {
            seen = FindByLabel(window, "T2034") != nullptr;
            Click("OK")(window);
        }});
        high->ownIdOption->value(1);
        high->ownIdOption->do_callback();
    }
    EXPECT_TRUE(seen);
    EXPECT_FALSE(high->ownIdOption->value());
    EXPECT_FALSE(high->changed) << "a refused box leaves the view unchanged";

    const CouplerSettings older{1, 40, 0, 0, 0, 1};
    ModuleVhOverview* view = OpenCoupler(21, 0x210B01, &older);
    ASSERT_NE(view, nullptr);
    view->ownIdOption->value(1);
    view->ownIdOption->do_callback();
    EXPECT_FALSE(view->segmentId->active());
    view->SaveContent(false);
    CouplerSettings stored;
    ASSERT_TRUE(GetSegmentCouplerSettings(LiveModel(), kVhSeg, 21, stored));
    EXPECT_EQ(stored.couplerId, 21) << "the own id reads back as the module id";
    EXPECT_EQ(stored.flag5, 1) << "the hidden byte goes back as it was read";
    ForgetWrites(21);
    view->Load(kVhSeg, 21, 0, 0);
    EXPECT_TRUE(view->ownIdOption->value());
    view->SaveContent(false);
    EXPECT_FALSE(Written(21)) << "an unchanged own id was written again";
}

// The "active" box is inactive on every coupler older than the newer firmware, not only on type 12:
// the byte it would show is the module's, whatever the box last showed.
TEST_F(CouplerOverviews, AnyOlderCouplerKeepsTheActiveByteItDoesNotShow)
{
    const CouplerSettings settings{1, 40, 0, 0, 0, 1};
    ModuleVhOverview* view = OpenCoupler(22, 0x210B01, &settings, 212);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->activeOption->active());
    EXPECT_FALSE(view->ownIdOption->visible());
    ForgetWrites(22);
    view->SaveContent(false);
    EXPECT_FALSE(Written(22)) << "an unchanged save wrote the byte the view does not show";
    view->segmentId->value("41");
    view->SaveContent(false);
    CouplerSettings stored;
    ASSERT_TRUE(GetSegmentCouplerSettings(LiveModel(), kVhSeg, 22, stored));
    EXPECT_EQ(stored.couplerId, 41);
    EXPECT_EQ(stored.flag5, 1);
}

TEST_F(CouplerOverviews, InterfaceOverviewShowsTheSegmentOnlyAmongSeveral)
{
    auto* view = dynamic_cast<ModuleInterfaceOverview*>(Open(12, 16, 0x210101));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->kind, kInterfaceOverviewViewKind);
    EXPECT_EQ(view->title, "M 12 T1938");
    ASSERT_NE(view->SegmentField(), nullptr);
    EXPECT_FALSE(view->SegmentField()->visible());

    AddKnownModule(LiveModel(), 6, 30, 1, 0x160901);
    view->Load(kVhSeg, 12, 0, 0);
    EXPECT_TRUE(view->SegmentField()->visible());
    EXPECT_STREQ(view->SegmentField()->value(), "5");
    view->name->value("Schnittstelle");
    view->SetChanged(true);
    view->SaveContent(false);
    std::string stored;
    GetModuleName(LiveModel(), kVhSeg, 12, stored);
    EXPECT_EQ(stored, "Schnittstelle");
    EXPECT_FALSE(view->changed);
}

}  // namespace
