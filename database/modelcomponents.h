// modelcomponents.h — unprogrammed components, identities, passwords and module texts over the locked model.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "database/allmoduledata.h"
#include "database/moduleusage.h"
#include "platform/localtime.h"

struct Telegram;

// Components, identities, passwords and texts. Serials are the five bytes 1..5 of a
// serial-number answer; the 14-byte answers are laid out like the data of item 0.
// A serial-number answer for an existing module: keeps it as the module's item 0 unless a
// different component answers under the module's id. Both kinds of conflict add the
// double-id records and ask for the investigation, posted after the lock is released.
bool StoreSerialNumberAnswer(AllModuleData& model, int segment, int module, const Telegram& answer);
// Another module of the segment (for -1 of the first segment that has one) whose known item 0
// carries the serial; 255 when none. `received` says whether that item came from the bus.
int FindModuleIdBySerial(AllModuleData& model, int segment, std::span<const std::uint8_t, 5> serial, int skipId,
                         bool& received);
// Components are the same when the answers' bytes 1..6 agree.
bool FindUnprogComponentId(AllModuleData& model, std::span<const std::uint8_t, 14> answer, int segment, int& id);
bool AddUnprogComponent(AllModuleData& model, int segment, int id, std::uint8_t state,
                        std::span<const std::uint8_t, 14> answer);
bool RemoveUnprogComponent(AllModuleData& model, int segment, std::span<const std::uint8_t, 14> answer);
bool GetUnprogComponentUnlocked(const AllModuleData& model, int segment, int index, UnprogComponent& out);
bool GetUnprogComponent(AllModuleData& model, int segment, int index, UnprogComponent& out);
// The last component with the serial wins.
bool FindUnprogComponent(AllModuleData& model, int segment, std::span<const std::uint8_t, 5> serial,
                         UnprogComponent& out);
int IndexOfUnprogComponent(AllModuleData& model, int segment, std::span<const std::uint8_t, 5> serial);
// A copy, so the caller may keep it after the component is gone.
std::optional<UnprogComponent> GetUnprogComponentPtr(AllModuleData& model, int segment,
                                                     std::span<const std::uint8_t, 5> serial);
int CountUnprogComponents(AllModuleData& model, int segment);
// The first component under the id whose login waits for a password takes the code for it; its
// login counts as not asked yet. False when no component waits.
bool GiveUnprogComponentPassword(AllModuleData& model, int segment, int id, const ModulePassword& code);
// A placeholder for a module planned offline, with a serial of the day no module or component
// holds (counting down from 0xFFFE); false when the day's serials are used up.
bool CreatePlannedComponent(AllModuleData& model, int segment, UnprogComponent& out, std::uint8_t hardwareType,
                            std::optional<LocalTime> date = std::nullopt);
bool GetDoubleIdRecord(AllModuleData& model, int segment, int index, IdCheckRecord& out);
// A serial-number request to the module got no answer: records waiting for it note that.
void MarkSerialRequestUnanswered(AllModuleData& model, int segment, int module);
IdCheckRecord* GetDoubleIdRecordUnlocked(const AllModuleData& model, int segment, int index);

// Identities are copies: they stay valid whatever happens to the module.
std::optional<ModuleIdentity> GetModuleIdentity(AllModuleData& model, int segment, int module);
// Of the segment's modules in the group, the one with the oldest firmware (the first on a tie).
std::optional<ModuleIdentity> GetGroupLowestFirmware(AllModuleData& model, int segment, int group);
// Distinct effective hardware types of modules, then components, segments and ids ascending.
std::vector<std::uint8_t> GetHardwareTypesInUse(AllModuleData& model, int segment);
// Distinct groups of the segment's modules, ascending.
std::vector<std::uint8_t> GetSegmentGroups(AllModuleData& model, int segment);
std::vector<int> GetGroupMembersUnlocked(const AllModuleData& model, int segment, int group);
// Group 5..254 -> ids of the modules that list it.
std::map<int, std::set<int>> GetSegmentGroupMapUnlocked(const AllModuleData& model, int segment);
// All zero for a missing module.
ModuleUsageSummary GetModuleUsageSummary(AllModuleData& model, int segment, int module);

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

// A missing module reads as an empty text (true), except for change stamps (false).
bool GetModuleName(AllModuleData& model, int segment, int module, std::string& utf8);
void SetModuleName(AllModuleData& model, int segment, int module, const std::string& utf8);
bool GetModuleComment(AllModuleData& model, int segment, int module, std::string& utf8);
void SetModuleComment(AllModuleData& model, int segment, int module, const std::string& utf8);
bool GetChangeStampText(AllModuleData& model, int segment, int module, ModuleData::StampKind which, std::string& text,
                        bool withLabel);
void SetChangeStamp(AllModuleData& model, int segment, int module, bool clear);
// The name of the segment's coupler module; false when its name items are not all known.
bool GetSegmentName(AllModuleData& model, int segment, std::string& utf8);
