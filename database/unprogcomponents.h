// unprogcomponents.h — the unprogrammed components of a segment and its double-id records, over the locked model.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/modulepassword.h"

class AllModuleData;
struct IdCheckRecord;
struct UnprogComponent;

// Serials are the five bytes 1..5 of a serial-number answer; the 14-byte answers are laid out
// like the data of item 0.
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
bool GiveUnprogComponentPassword(AllModuleData& model, int segment, int id, const ModulePasswordBytes& code);
bool GetDoubleIdRecord(AllModuleData& model, int segment, int index, IdCheckRecord& out);
IdCheckRecord* GetDoubleIdRecordUnlocked(const AllModuleData& model, int segment, int index);
