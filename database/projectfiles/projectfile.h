// projectfile.h — the header of project and template files, and the project file written under the held lock.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class AllModuleData;
class ProjectFileWriter;
struct SegmentData;

inline constexpr int kProjectHeaderSize = 56;
// The unprogrammed components a segment may hold in a file; the writer keeps to it too.
inline constexpr std::uint32_t kMaxSegmentComponents = 250;

// Format bytes, the local time of saving, the user name (at most 34 characters, cut beyond),
// the first-segment offset and the item id count. The caller fills the segment count and the
// project options (bytes 44..47). Returns the byte size of the id table.
int BuildProjectFileHeader(std::span<std::uint8_t, kProjectHeaderSize> header, const std::string& userName);
// Writes the project file with the mutex held (Lock or TryLock); shows nothing and leaves the
// flags alone. False with the failed step's errno in `error`.
bool WriteProjectFileUnlocked(AllModuleData& model, const std::string& path, const std::string& userName, int& error);
// The header, project block and item id table that open every project file.
void WriteProjectPrologue(ProjectFileWriter& out, const std::string& userName, int segmentCount);
// One segment: its id (with the own-segment mark), size, unprogrammed components and module
// entries; false when a module entry disagrees with its announced size. Mutex held.
bool WriteSegmentEntry(ProjectFileWriter& out, const SegmentData& segment, int ownSegment, bool lastOfFile);
