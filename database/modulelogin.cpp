// modulelogin.cpp — module passwords and the login of password-protected modules.
#include "common/mailboxes.h"
#include "database/allmoduledata.h"

namespace {

// A module leaves programming mode on its own this long after it took the password.
constexpr std::uint32_t kLoginTimeMs = 480000;

constexpr ModulePassword kNoPassword = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

bool IsSet(const ModulePassword& password)
{
    return password[0] != 0xFF;
}

}  // namespace

bool ModuleData::IsLoginCurrent() const
{
    return loginTimer.IsActive() && !loginTimer.IsExpired() &&
           (flags & (ModuleFlag::kLoggedIn | ModuleFlag::kLoginAsked)) != 0;
}

bool AllModuleData::GetModulePassword(int segment, int module, ModulePassword& out, ModuleData::PasswordKind which)
{
    std::lock_guard lock(mutex_);
    const ModuleData* record = GetModuleUnlocked(segment, module);
    if (!record)
        return false;
    out = which == ModuleData::PasswordKind::Current ? record->password : record->newPassword;
    return true;
}

void AllModuleData::SetModulePassword(int segment, int module, const ModulePassword& value, ModuleData::PasswordKind which)
{
    std::lock_guard lock(mutex_);
    if (segment == -1) {
        for (const auto& seg : segments_)
            if (seg)
                seg->SetPasswords(value, which);
    } else if (module == -1) {
        if (SegmentData* seg = GetSegmentUnlocked(segment))
            seg->SetPasswords(value, which);
    } else if (ModuleData* record = GetModuleUnlocked(segment, module)) {
        record->SetPassword(value, which);
    }
}

void AllModuleData::SetPasswordForAll(const ModulePassword& value)
{
    std::lock_guard lock(mutex_);
    passwordForAll_ = value;
}

void AllModuleData::ClearPasswordForAll()
{
    std::lock_guard lock(mutex_);
    passwordForAll_ = kNoPassword;
}

bool AllModuleData::RegisterPasswordQuery(int segment, int module, int& pendingAction)
{
    std::lock_guard lock(mutex_);
    ModuleData* record = GetModuleUnlocked(segment, module);
    if (!record)
        return true;
    pendingAction = record->pendingAction;
    const std::uint32_t before = record->flags;
    const bool queriedBefore = (before & ModuleFlag::kPasswordQueried) != 0;
    // The first query tries the password for all modules, the second the module's own.
    std::uint32_t flags = (before | ModuleFlag::kPasswordQueried) & ~ModuleFlag::kLoginAsked;
    flags = queriedBefore ? flags & ~ModuleFlag::kUseCommonPassword : flags | ModuleFlag::kUseCommonPassword;
    record->flags = flags;
    return queriedBefore && !(before & ModuleFlag::kUseCommonPassword);
}

void AllModuleData::AcceptModuleLogin(int segment, int module)
{
    std::optional<SendRequestItem> waiting;
    {
        std::lock_guard lock(mutex_);
        ModuleData* record = GetModuleUnlocked(segment, module);
        if (!record)
            return;
        record->loginTimer.Start(kLoginTimeMs);
        if ((record->flags & ModuleFlag::kUseCommonPassword) && IsSet(passwordForAll_))
            record->password = passwordForAll_;
        record->flags = (record->flags & ~(ModuleFlag::kLoginAsked | ModuleFlag::kUseCommonPassword)) |
                        ModuleFlag::kLoggedIn;
        waiting = record->TakePendingAction();
    }
    if (waiting)
        SendRequestMailbox.TryPush(*waiting);
}

AllModuleData::ProgModeLogin AllModuleData::BeginProgModeLogin(int segment, int module, int pendingAction,
                                                              ModulePassword& password)
{
    std::optional<SendRequestItem> waiting;
    {
        std::lock_guard lock(mutex_);
        ModuleData* record = GetModuleUnlocked(segment, module);
        if (!record)
            return ProgModeLogin::NoModule;
        record->pendingAction = pendingAction;
        if (!record->IsLoginCurrent()) {
            record->flags |= ModuleFlag::kLoginAsked;
            password = (record->flags & ModuleFlag::kUseCommonPassword) ? passwordForAll_ : record->password;
            return ProgModeLogin::SendPassword;
        }
        waiting = record->TakePendingAction();
    }
    if (waiting)
        SendRequestMailbox.TryPush(*waiting);
    return ProgModeLogin::LoggedIn;
}

void AllModuleData::ClearModuleLogin(int segment, int module)
{
    std::lock_guard lock(mutex_);
    if (ModuleData* record = GetModuleUnlocked(segment, module)) {
        record->pendingAction = 0;
        record->loginTimer = {};
        record->flags &= ~ModuleFlag::kLoggedIn;
    }
}
