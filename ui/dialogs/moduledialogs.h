// moduledialogs.h — the dialogs that name a module or a segment: properties and new id, a new segment, a module planned offline.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/localtime.h"
#include "telegramtexts/moduleidentity.h"

class Fl_Widget;

// A module type that can be created without the bus, and the firmware dates it may carry
// (seconds since 1970, UTC).
struct ModuleTypeRecord {
    std::uint8_t type;
    char name[7];
    std::int64_t earliest;
    std::int64_t latest;
};
extern const std::array<ModuleTypeRecord, 26> ModuleTypeTable;
const ModuleTypeRecord* FindModuleType(int type);

inline constexpr int kNameChars = 20;
inline constexpr int kCommentChars = 36;

// The text as it fits a module's store: at most n characters; once cut, every character
// without a Windows-1252 code reads "_".
std::string LimitText(const std::string& utf8, int n);
// Change callback of a name or comment field; the limit n is the user data.
void LimitFieldLength(Fl_Widget* field, void* n);

// The ids offered for a module of the segment: 5 up to 254 (127 for a segment coupler that
// cannot address modules beyond it); the module's own id, occupied ids and, for such a coupler
// in a project of several segments, ids of segments are offered only when they equal newId.
std::vector<int> ModuleIdChoices(const ModuleIdentity& identity, int segment, int moduleId, int newId);
// Segment ids 5..127 the project does not use.
std::vector<int> FreeSegmentIds();

// The local moment of the date clamped to the type's firmware range and to now.
LocalTime ClampFirmwareDate(int type, const LocalTime& date, std::int64_t now);
// The firmware date printed in a module's identity string (16 hexadecimal digits: firmware date,
// then serial); none when the text holds no decodable identity of that type.
std::optional<LocalTime> FirmwareDateOfIdentityText(const std::string& text, int type);

// True on OK; then the buffers hold the fields' texts and newId the chosen id.
bool EditModuleProperties(const ModuleIdentity& identity, int segment, int moduleId, std::uint8_t& newId,
                          std::string& name, std::string& comment);
bool AddSegmentDialog(std::uint8_t& segment, std::string& name, std::string& comment);
// type and date are in and out; check receives the state of the check button.
bool AddModuleDialog(std::uint8_t& type, LocalTime& date, bool& check);
