// addresstext.h — the target of a stored bus command as text ("S7 M12 Kitchen", "G3", "VRTK").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The 3-byte target of a stored command.
struct CommandTarget {
    std::uint8_t groupFlag = 0;   // non-zero: id is a group
    std::uint8_t segment = 0xFF;  // 0 = the segment of the command's source, 255 = no target
    std::uint8_t id = 0xFF;       // module or group; 0 = the source module itself, 255 = no target
};

// Fields of more than this many bytes also show the module's name.
inline constexpr std::size_t kAddressFieldWithoutName = 70;

// The target of a command held by module (sourceSegment, sourceModule), for a field of `size`
// bytes (terminating zero counted): the text never grows beyond size - 1 bytes. Ids 2 and 4
// are named "QXW" and "VRTK". Empty for no target. Names and the segment count are read
// under the model lock: callers must not hold it.
std::string FormatTargetAddressText(int sourceSegment, int sourceModule, const CommandTarget& target,
                                    std::size_t size);

// The same for captions and the key and command views: every id is a module number, a
// segment-0 target shows the source segment, and a module target always shows the name.
std::string FormatModuleAddressText(int sourceSegment, int sourceModule, const CommandTarget& target,
                                    std::size_t size);
