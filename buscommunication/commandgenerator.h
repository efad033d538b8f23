// commandgenerator.h — command builders: fill bus telegrams for one action and hand them to the request queue.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/modulepassword.h"
#include "protocol/telegram.h"

// Identity bytes 1..6 of a component's serial-number answer.
using ModuleSerial = std::array<std::uint8_t, 6>;

// Builders are stateless and run on any bus or user-interface thread. They take the model
// mutex only for short reads and flag changes and never hold it across a queue call. Those
// that wait for their keyed sequence block their caller and never run on the session thread.
// A segment argument of 0 or the own segment id addresses the own segment.

// ---- Plain fillers for the command editor: fill and finalise, the caller queues.
// acknowledge: any non-zero value asks for an acknowledgement.
void FillTelegram8(Telegram& t, int segment, int module, int source, int command, int byte6, int byte7,
                   int acknowledge);
void FillGroupTelegram8(Telegram& t, int segment, int group, int source, int command, int byte6, int byte7,
                        int acknowledge);
void FillTelegram12(Telegram& t, int segment, int module, int source, int command, int byte6,
                    std::span<const std::uint8_t, 5> bytes7to11, int acknowledge);
void FillGroupTelegram12(Telegram& t, int segment, int group, int source, int command, int byte6,
                         std::span<const std::uint8_t, 5> bytes7to11, int acknowledge);
void FillTelegram20(Telegram& t, int segment, int module, int source, int command, int byte6, int byte7,
                    std::span<const std::uint8_t, 12> bytes8to19, int acknowledge);
void FillGroupTelegram20(Telegram& t, int segment, int group, int source, int command, int byte6, int byte7,
                         std::span<const std::uint8_t, 12> bytes8to19, int acknowledge);

// ---- Programming mode
// The check byte a module expects after its password: a sum whose carries are folded back in.
std::uint8_t PasswordChecksum(const ModulePasswordBytes& password);
// 78 + serial: programming mode of a component without password.
void FillProgModeTelegram(Telegram& t, int segment, int module, int source, const ModuleSerial& serial);
// 7F, n + 1, serial, password, check byte, 0: n = 0 enters programming mode, n = 1 sets the password.
void FillProgModePasswordTelegram(Telegram& t, int segment, int module, int source, const ModuleSerial& serial,
                                  const ModulePasswordBytes& password, int n);
void FillLeaveProgModeTelegram(Telegram& t, int segment, int module, const ModuleSerial& serial);
// Without password (first byte 0xFF) or with it. reason 1 lets an equal telegram be queued again.
// Deferred: a priority entry of the deferred list, sent at once and never answered.
void SendProgModeTelegram(int segment, int module, const ModuleSerial& serial, const ModulePasswordBytes& password,
                          int reason, bool deferred);
// Keeps the action to run once the module is in programming mode; a login still current runs it
// at once, otherwise the programming-mode telegram goes out (for a module whose identity is known).
void SendEnterProgMode(int segment, int module, int pendingAction, bool deferred);
void SendLeaveProgMode(int segment, int module, bool withSerial);

// ---- Module management
// identitySource: 0 the old module, 5..254 that module, from 1000 on the segment's unprogrammed
// component number identitySource - 1000. mode 1 moves the record to the new id, mode 2 deletes it.
void SendChangeId(int segment, int oldId, int identitySource, int newId, int mode);
// answer: the 14 bytes of the component's serial-number answer (serial at bytes 1..6).
void SendNewId(int segment, int currentId, int newId, std::span<const std::uint8_t, 14> answer,
               const ModulePasswordBytes& password);
void SendDeleteModuleTelegrams(int segment, int module, bool noFollowUp, bool wait);
void SendRebootModule(int segment, int module);
void SendClearModule(int segment, int module);
void SendChangePassword(int segment, int module);
void SendRequestIPortList(int segment, int module);
void SendStatusControlEnd(int segment, int module, int flagByte);
// selector -1 both requests, 0 the main status, 1 the extended diagnosis.
void SendDiagnosticRequest(int segment, int module, int selector);
// Sends the commands of one key's action (0 short, 1 long, 2 release) to their targets.
void SendTestKey(int segment, int module, int table, int key, int action);

// A bus operation took the module out of the model: its tree item goes too (the user interface
// hands the removal to its own thread).
void NotifyModuleRemoved(int segment, int module);
