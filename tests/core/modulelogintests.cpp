// modulelogintests.cpp — module passwords, the password query state and the login of a module.
#include <gtest/gtest.h>

#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "protocol/sendrequestkind.h"

namespace {

// Five 0xFF bytes stand for "no password"; a new module and a cleared password for all modules
// both read back like this.
constexpr ModulePassword kNone = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr ModulePassword kOwn = {1, 2, 3, 4, 5};
constexpr ModulePassword kCommon = {9, 8, 7, 6, 5};

// The flags that the password exchange moves through. kLoggedIn is left out so that the query
// state can be compared by itself.
constexpr std::uint32_t kQueryBits =
    ModuleFlag::kLoginAsked | ModuleFlag::kPasswordQueried | ModuleFlag::kUseCommonPassword;

struct Login : ::testing::Test {
    AllModuleData model;

    void SetUp() override
    {
        // The mailbox is shared by all tests and outlives the fixture. It is emptied here because
        // several checks expect exactly one request, or none, to be waiting.
        SendRequestMailbox.Clear();
        SendRequestItem item;
        while (SendRequestMailbox.TryPop(item)) {
        }
        ASSERT_TRUE(model.CreateSegment(7, 20));
        ASSERT_TRUE(model.CreateModule(7, 30));
    }
    // The module must exist, as the pointer is dereferenced directly. The lock ends on return, so
    // callers can go on to functions that work on the same model while this helper is in use.
    ModuleData& Module(int segment = 7, int id = 30)
    {
        auto lock = model.Lock();
        return *model.GetModuleUnlocked(segment, id);
    }
};

TEST_F(Login, QueryStateFollowsTheModulesRequests)
{
    // The waiting action has to survive all the queries and be handed out through the output
    // argument each time.
    Module().pendingAction = 11;
    Module().flags = ModuleFlag::kLoginAsked;
    // First query: the password for all modules is tried next; second: the module's own; a third
    // query means the stored password failed as well.
    const struct {
        bool result;
        std::uint32_t flags;
    } steps[] = {
        {false, ModuleFlag::kPasswordQueried | ModuleFlag::kUseCommonPassword},
        {false, ModuleFlag::kPasswordQueried},
        {true, ModuleFlag::kPasswordQueried},
    };
    // The steps share one module, so each starts from the flags the previous one left. Their order
    // matters.
    for (const auto& step : steps) {
        int action = -1;
        EXPECT_EQ(RegisterPasswordQuery(model, 7, 30, action), step.result);
        EXPECT_EQ(action, 11);
        EXPECT_EQ(Module().flags & kQueryBits, step.flags);
    }
    int action = -1;
    EXPECT_TRUE(RegisterPasswordQuery(model, 7, 31, action)) << "a missing module counts as a failed login";
}

TEST_F(Login, AcceptedLoginRunsTheWaitingActionAfterTheLock)
{
    SetModulePassword(model, 7, 30, kOwn, ModuleData::PasswordKind::Current);
    SetPasswordForAll(model, kCommon);
    // The run with the module's own password must come first: the second run overwrites that
    // password with the common one.
    for (const bool common : {false, true}) {
        SCOPED_TRACE(common);
        ClearModuleLogin(model, 7, 30);
        Module().flags = ModuleFlag::kLoginAsked | ModuleFlag::kPasswordQueried |
                         (common ? ModuleFlag::kUseCommonPassword : 0);
        Module().pendingAction = 10;
        EXPECT_FALSE(Module().IsLoginCurrent());

        AcceptModuleLogin(model, 7, 30);

        // Accepting clears the asked and common-password flags but keeps kPasswordQueried.
        EXPECT_EQ(Module().flags & (kQueryBits | ModuleFlag::kLoggedIn),
                  ModuleFlag::kLoggedIn | ModuleFlag::kPasswordQueried);
        EXPECT_TRUE(Module().IsLoginCurrent());
        // A login lasts 480000 ms, which is eight minutes. The lower limit leaves ten seconds for
        // the test itself to run.
        EXPECT_GT(Module().loginTimer.RemainingMs(), 470000);
        EXPECT_LE(Module().loginTimer.RemainingMs(), 480000);
        ModulePassword password{};
        ASSERT_TRUE(GetModulePassword(model, 7, 30, password, ModuleData::PasswordKind::Current));
        // If the common password was the one that worked, it becomes the module's current
        // password.
        EXPECT_EQ(password, common ? kCommon : kOwn);
        EXPECT_EQ(Module().pendingAction, 0);
        SendRequestItem posted;
        ASSERT_TRUE(SendRequestMailbox.TryPop(posted));
        // Waiting action 10 turns into a reboot request, and the pop after it shows that it is
        // posted only once.
        EXPECT_EQ(posted, (SendRequestItem{SendRequestKind::RebootModule, 7, 30, 0, 0}));
        EXPECT_FALSE(SendRequestMailbox.TryPop(posted));
    }

    // Without a password for all modules the module keeps its own.
    ClearPasswordForAll(model);
    SetModulePassword(model, 7, 30, kOwn, ModuleData::PasswordKind::Current);
    // The flag asks for the common password although there is none now. Without the exception,
    // five 0xFF bytes would replace kOwn.
    Module().flags |= ModuleFlag::kUseCommonPassword;
    AcceptModuleLogin(model, 7, 30);
    EXPECT_EQ(Module().password, kOwn);
    {
        auto lock = model.Lock();
        EXPECT_EQ(model.PasswordForAllUnlocked(), kNone);
    }

    Module().pendingAction = 3;
    // Ending a login also drops the waiting action, so it cannot run after some later login.
    ClearModuleLogin(model, 7, 30);
    EXPECT_EQ(Module().pendingAction, 0);
    EXPECT_FALSE(Module().loginTimer.IsActive());
    EXPECT_FALSE(Module().flags & ModuleFlag::kLoggedIn);
    EXPECT_FALSE(Module().IsLoginCurrent());
    AcceptModuleLogin(model, 7, 31);   // missing: nothing happens
}

TEST_F(Login, ProgrammingModeSendsAPasswordUnlessTheLoginIsCurrent)
{
    using Result = ProgModeLogin;
    SetModulePassword(model, 7, 30, kOwn, ModuleData::PasswordKind::Current);
    SetPasswordForAll(model, kCommon);
    ModulePassword password{};
    EXPECT_EQ(BeginProgModeLogin(model, 7, 31, 2, password), Result::NoModule);

    // While no login is current, the call stores the action in the module, marks the login as
    // asked and returns the password to send.
    EXPECT_EQ(BeginProgModeLogin(model, 7, 30, 2, password), Result::SendPassword);
    EXPECT_EQ(password, kOwn);
    EXPECT_EQ(Module().pendingAction, 2);
    EXPECT_TRUE(Module().flags & ModuleFlag::kLoginAsked);
    // With this flag set, the same call picks the common password in place of the module's own.
    Module().flags |= ModuleFlag::kUseCommonPassword;
    EXPECT_EQ(BeginProgModeLogin(model, 7, 30, 2, password), Result::SendPassword);
    EXPECT_EQ(password, kCommon);
    SendRequestItem posted;
    EXPECT_FALSE(SendRequestMailbox.TryPop(posted)) << "the action waits for the login";

    // Action 2, stored by the calls above, is now released as a SendData request.
    AcceptModuleLogin(model, 7, 30);
    ASSERT_TRUE(SendRequestMailbox.TryPop(posted));
    EXPECT_EQ(posted.kind, SendRequestKind::SendData);
    // Set to a known value to show that the logged-in path leaves the output untouched. In that
    // path the action is posted at once and never becomes pending.
    password = kNone;
    EXPECT_EQ(BeginProgModeLogin(model, 7, 30, 10, password), Result::LoggedIn);
    EXPECT_EQ(password, kNone);
    EXPECT_EQ(Module().pendingAction, 0);
    ASSERT_TRUE(SendRequestMailbox.TryPop(posted));
    EXPECT_EQ(posted.kind, SendRequestKind::RebootModule);

    // A login that ended needs the password again.
    ClearModuleLogin(model, 7, 30);
    EXPECT_EQ(BeginProgModeLogin(model, 7, 30, 10, password), Result::SendPassword);
}

TEST_F(Login, PasswordsReachOneModuleASegmentOrTheWholeProject)
{
    ASSERT_TRUE(model.CreateModule(7, 31));
    ASSERT_TRUE(model.CreateSegment(9, 0));
    ASSERT_TRUE(model.CreateModule(9, 40));
    const auto password = [&](int segment, int id, ModuleData::PasswordKind which) {
        ModulePassword out{};
        EXPECT_TRUE(GetModulePassword(model, segment, id, out, which));
        return out;
    };
    using enum ModuleData::PasswordKind;

    SetModulePassword(model, 7, 30, kOwn, New);
    EXPECT_EQ(password(7, 30, New), kOwn);
    EXPECT_EQ(password(7, 30, Current), kNone);
    EXPECT_EQ(password(7, 31, New), kNone);

    // An id of -1 reaches every module of the segment; module 40 in segment 9 stays without a
    // password.
    SetModulePassword(model, 7, -1, kCommon, Current);
    EXPECT_EQ(password(7, 30, Current), kCommon);
    EXPECT_EQ(password(7, 31, Current), kCommon);
    EXPECT_EQ(password(9, 40, Current), kNone);

    // With -1 for the segment as well, the password reaches the whole project and replaces what
    // the segment call had set.
    SetModulePassword(model, -1, -1, kOwn, Current);
    EXPECT_EQ(password(9, 40, Current), kOwn);
    EXPECT_EQ(password(7, 31, Current), kOwn);

    // Filled beforehand to show that a failed lookup does not write to its output.
    ModulePassword out = kCommon;
    EXPECT_FALSE(GetModulePassword(model, 7, 32, out, Current));
    EXPECT_EQ(out, kCommon);
}

}  // namespace
