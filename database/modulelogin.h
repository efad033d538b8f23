// modulelogin.h — module passwords, logins and the start of programming mode, over the locked model.
#pragma once

#include "database/moduledata.h"

class AllModuleData;

// Passwords live in memory only: nothing writes them to a log, a monitor record or a file.
bool GetModulePassword(AllModuleData& model, int segment, int module, ModulePassword& out,
                       ModuleData::PasswordKind which);
// Segment -1: every module of every segment; module -1: every module of the segment.
void SetModulePassword(AllModuleData& model, int segment, int module, const ModulePassword& value,
                       ModuleData::PasswordKind which);
// The password entered once for all modules; first byte 0xFF = none.
void SetPasswordForAll(AllModuleData& model, const ModulePassword& value);
void ClearPasswordForAll(AllModuleData& model);
// The module asked for its password. True when it asks again after the stored password was
// tried (and for a missing module); `pendingAction` is the action that waits for the login.
bool RegisterPasswordQuery(AllModuleData& model, int segment, int module, int& pendingAction);
// The module took a password: logged in for 480 s, and the waiting action is posted.
void AcceptModuleLogin(AllModuleData& model, int segment, int module);
void ClearModuleLogin(AllModuleData& model, int segment, int module);
// The model's part of entering programming mode: the action to run once the module is in
// programming mode is kept; a login still current runs it at once (posted after the lock is
// released), otherwise the login counts as asked and `password` is the one to send.
enum class ProgModeLogin { NoModule, LoggedIn, SendPassword };
ProgModeLogin BeginProgModeLogin(AllModuleData& model, int segment, int module, int pendingAction,
                                 ModulePassword& password);
