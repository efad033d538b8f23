// viewstoretests.cpp — the store path of every module view: into the own module only what differs
// there and the view unchanged after, or everything into the clipboard module with the mark kept.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "database/allmoduledata.h"
#include "database/comments/commentlines.h"
#include "database/itemtable.h"
#include "database/comments/commentaccess.h"
#include "database/access/parameteraccess.h"
#include "database/segmentdata.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewstore.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/moduleareawindow.h"

namespace {

constexpr int kStoreSeg = 5;
constexpr int kStoreMod = 20;
constexpr std::int32_t kStoreFirmware = 0x200515;
constexpr TimerRecord kHeldTimer{1, 2, 5, 0, 12'300};
constexpr TimerRecord kOtherTimer{1, 0, 3, 0, 4'000};

// A view that stores one record and one comment the way every module view does.
class TimerStoreView : public PoolGroup {
public:
    TimerStoreView() : PoolGroup(0, 0, 10, 10) { end(); }
    void SaveContent(bool toClipboard) override
    {
        ViewStore store(*this, toClipboard);
        written = store.Put(record, GetTimer, SetTimer);
        store.Comment(CommentKind::kSum, 2, 0, comment);
        store.Finish();
    }
    TimerRecord record{};
    std::string comment;
    bool written = false;
};

TimerRecord TimerOf(int segment, int module)
{
    TimerRecord record;
    GetTimer(LiveModel(), segment, module, record);
    return record;
}

std::string SumCommentOf(int segment, int module)
{
    std::string text;
    GetElementComment(LiveModel(), segment, module, CommentKind::kSum, 2, 0, text);
    return text;
}

class ViewStoreTest : public ModuleViewTest {
protected:
    void SetUp() override
    {
        ModuleViewTest::SetUp();
        AddKnownModule(LiveModel(), kStoreSeg, kStoreMod, 1, kStoreFirmware);
        SetTimer(LiveModel(), kStoreSeg, kStoreMod, kHeldTimer);
        SetElementComment(LiveModel(), kStoreSeg, kStoreMod, CommentKind::kSum, 2, 0, "held");
        SetTimer(LiveModel(), kPseudoSegmentId, kViewClipboardModuleId, kOtherTimer);
        SetElementComment(LiveModel(), kPseudoSegmentId, kViewClipboardModuleId, CommentKind::kSum, 2, 0, "");
        ForgetModuleEdits(LiveModel(), kStoreSeg, kStoreMod);
        view = std::make_unique<TimerStoreView>();
        view->Load(kStoreSeg, kStoreMod, 0, 0);
        view->comment = "edited";
        view->SetChanged(true);
    }
    void TearDown() override
    {
        view.reset();
        ModuleViewTest::TearDown();
    }
    std::unique_ptr<TimerStoreView> view;
};

TEST_F(ViewStoreTest, OwnModuleTakesOnlyARecordThatDiffersAndTheViewEndsUnchanged)
{
    struct Case {
        TimerRecord record;
        bool written;
    };
    for (const Case& c : {Case{kHeldTimer, false}, Case{kOtherTimer, true}}) {
        ForgetModuleEdits(LiveModel(), kStoreSeg, kStoreMod);
        view->SetChanged(true);
        view->record = c.record;
        view->SaveContent(false);
        EXPECT_EQ(view->written, c.written);
        EXPECT_EQ(ModuleEdited(LiveModel(), kStoreSeg, kStoreMod), c.written) << "the module's record was written";
        EXPECT_TRUE(SameRecord(TimerOf(kStoreSeg, kStoreMod), c.record));
        EXPECT_FALSE(view->changed);
    }
    EXPECT_EQ(SumCommentOf(kStoreSeg, kStoreMod), "held") << "the module's comments were stored when edited";
    EXPECT_TRUE(SameRecord(TimerOf(kPseudoSegmentId, kViewClipboardModuleId), kOtherTimer))
        << "the clipboard stays as it was";
    EXPECT_EQ(SumCommentOf(kPseudoSegmentId, kViewClipboardModuleId), "");
}

TEST_F(ViewStoreTest, ClipboardTakesEveryRecordAndCommentAndTheViewStaysChanged)
{
    view->record = kHeldTimer;
    view->SaveContent(true);
    EXPECT_TRUE(view->written) << "a record the module already holds still goes into the clipboard";
    EXPECT_TRUE(SameRecord(TimerOf(kPseudoSegmentId, kViewClipboardModuleId), kHeldTimer));
    EXPECT_EQ(SumCommentOf(kPseudoSegmentId, kViewClipboardModuleId), "edited");
    EXPECT_FALSE(ModuleEdited(LiveModel(), kStoreSeg, kStoreMod));
    EXPECT_EQ(SumCommentOf(kStoreSeg, kStoreMod), "held");
    EXPECT_TRUE(view->changed) << "a copy keeps the edits unstored";
}

TEST_F(ViewStoreTest, ARecordThatCannotBeReadIsWritten)
{
    {
        auto lock = LiveModel().Lock();
        LiveModel().GetModuleUnlocked(kStoreSeg, kStoreMod)->items[Item::kTimer].status = 0;
    }
    view->record = kHeldTimer;
    view->SaveContent(false);
    EXPECT_TRUE(view->written);
    EXPECT_TRUE(ModuleEdited(LiveModel(), kStoreSeg, kStoreMod));
}

}  // namespace
