// modulelogin.cpp — module passwords and the login of password-protected modules.
#include "database/modulelogin.h"

#include "common/mailboxes.h"
#include "database/allmoduledata.h"

namespace {

// A module leaves programming mode on its own this long after it took the password.
constexpr std::uint32_t kLoginTimeMs = 480000;

// Only the first byte tells whether a password is set, so this value counts as none wherever IsSet
// is asked.
constexpr ModulePassword kNoPassword = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

bool IsSet(const ModulePassword& password)
{
    return password[0] != 0xFF;
}

}  // namespace

bool ModuleData::IsLoginCurrent() const
{
    // Expiry clears no flag here, so kLoggedIn may outlast the login; the timer test is what ends
    // it after 480 s.
    return loginTimer.IsActive() && !loginTimer.IsExpired() &&
           (flags & (ModuleFlag::kLoggedIn | ModuleFlag::kLoginAsked)) != 0;
}

bool GetModulePassword(AllModuleData& model, int segment, int module, ModulePassword& out,
                       ModuleData::PasswordKind which)
{
    auto lock = model.Lock();
    const ModuleData* record = model.GetModuleUnlocked(segment, module);
    if (!record)
        return false;
    out = which == ModuleData::PasswordKind::Current ? record->password : record->newPassword;
    return true;
}

void SetModulePassword(AllModuleData& model, int segment, int module, const ModulePassword& value,
                       ModuleData::PasswordKind which)
{
    auto lock = model.Lock();
    // Segment -1 is tested first and makes the module number irrelevant. A segment or module that
    // does not exist changes nothing.
    if (segment == -1) {
        for (const auto& seg : model.SegmentsUnlocked())
            if (seg)
                seg->SetPasswords(value, which);
    } else if (module == -1) {
        if (SegmentData* seg = model.GetSegmentUnlocked(segment))
            seg->SetPasswords(value, which);
    } else if (ModuleData* record = model.GetModuleUnlocked(segment, module)) {
        record->SetPassword(value, which);
    }
}

void SetPasswordForAll(AllModuleData& model, const ModulePassword& value)
{
    auto lock = model.Lock();
    model.SetPasswordForAllUnlocked(value);
}

void ClearPasswordForAll(AllModuleData& model)
{
    auto lock = model.Lock();
    model.SetPasswordForAllUnlocked(kNoPassword);
}

bool RegisterPasswordQuery(AllModuleData& model, int segment, int module, int& pendingAction)
{
    auto lock = model.Lock();
    ModuleData* record = model.GetModuleUnlocked(segment, module);
    if (!record)
        return true;
    // Handed out but left in the record, because AcceptModuleLogin takes it from there once the
    // password is accepted.
    pendingAction = record->pendingAction;
    const std::uint32_t before = record->flags;
    const bool queriedBefore = (before & ModuleFlag::kPasswordQueried) != 0;
    // The first query tries the password for all modules, the second the module's own.
    std::uint32_t flags = (before | ModuleFlag::kPasswordQueried) & ~ModuleFlag::kLoginAsked;
    flags = queriedBefore ? flags & ~ModuleFlag::kUseCommonPassword : flags | ModuleFlag::kUseCommonPassword;
    record->flags = flags;
    // Judged by the flags before this call. Starting with neither bit set, the first query sets
    // both and returns false, the second drops kUseCommonPassword and returns false, and the third
    // finds only kPasswordQueried and returns true.
    return queriedBefore && !(before & ModuleFlag::kUseCommonPassword);
}

void AcceptModuleLogin(AllModuleData& model, int segment, int module)
{
    // Declared outside the locked block so that the action can be posted after the lock is
    // released.
    std::optional<SendRequestItem> waiting;
    {
        auto lock = model.Lock();
        ModuleData* record = model.GetModuleUnlocked(segment, module);
        if (!record)
            return;
        record->loginTimer.Start(kLoginTimeMs);
        // If the common password was the one in use, it becomes the module's own, so later logins
        // work once the flag is cleared below. The IsSet test keeps an unset common password from
        // overwriting the stored one.
        if ((record->flags & ModuleFlag::kUseCommonPassword) && IsSet(model.PasswordForAllUnlocked()))
            record->password = model.PasswordForAllUnlocked();
        record->flags = (record->flags & ~(ModuleFlag::kLoginAsked | ModuleFlag::kUseCommonPassword)) |
                        ModuleFlag::kLoggedIn;
        waiting = record->TakePendingAction();
    }
    if (waiting)
        SendRequestMailbox.TryPush(*waiting);
}

ProgModeLogin BeginProgModeLogin(AllModuleData& model, int segment, int module, int pendingAction,
                                 ModulePassword& password)
{
    std::optional<SendRequestItem> waiting;
    {
        auto lock = model.Lock();
        ModuleData* record = model.GetModuleUnlocked(segment, module);
        if (!record)
            return ProgModeLogin::NoModule;
        // Stored before the login check because both outcomes need it: a current login takes it
        // back out below, otherwise it waits in the record for AcceptModuleLogin. It replaces an
        // action that was already waiting.
        record->pendingAction = pendingAction;
        if (!record->IsLoginCurrent()) {
            record->flags |= ModuleFlag::kLoginAsked;
            // RegisterPasswordQuery sets and clears the flag that chooses here, so a repeated
            // query changes which password is sent. The caller's password is written on this path
            // only.
            password = (record->flags & ModuleFlag::kUseCommonPassword) ? model.PasswordForAllUnlocked() : record->password;
            return ProgModeLogin::SendPassword;
        }
        waiting = record->TakePendingAction();
    }
    if (waiting)
        SendRequestMailbox.TryPush(*waiting);
    return ProgModeLogin::LoggedIn;
}

void ClearModuleLogin(AllModuleData& model, int segment, int module)
{
    auto lock = model.Lock();
    if (ModuleData* record = model.GetModuleUnlocked(segment, module)) {
        // The waiting action is dropped with the login, so a later login does not run it. The
        // stored password and the query marks stay.
        record->pendingAction = 0;
        record->loginTimer = {};
        record->flags &= ~ModuleFlag::kLoggedIn;
    }
}
