// dimmingcurves.cpp — the built-in dimming curves and the curve files.
#include "common/dimmingcurves.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/logging.h"
#include "platform/durablefile.h"

namespace {

// The 26 points make 25 steps of 255 / 25 = 10.2, rounded: point 3 is 30.6 and becomes 31.
constexpr DimmingCurve kLinearCurve = {0,   10,  20,  31,  41,  51,  61,  71,  82,  92,  102, 112, 122,
                                       133, 143, 153, 163, 173, 184, 194, 204, 214, 224, 235, 245, 255};
// This curve rises faster than the linear one and the halogen curve slower: point 13 is 182 here,
// 133 in the linear and 56 in the halogen curve.
constexpr DimmingCurve kLedCurve = {0,   20,  41,  61,  77,  92,  107, 122, 133, 143, 153, 161, 169,
                                    182, 190, 198, 204, 210, 216, 222, 227, 233, 238, 243, 248, 255};
constexpr DimmingCurve kHalogenCurve = {0,  4,  8,  12, 14, 18,  22,  27,  31,  36,  41,  46,  51,
                                        56, 63, 70, 78, 85, 92, 102, 112, 122, 138, 163, 194, 255};

// The count and 26 points of four bytes each make 108 bytes.
constexpr std::size_t kCurveFileBytes = 4 + 4 * kCurvePoints;

std::int32_t ReadCurveWord(const std::uint8_t* bytes)
{
    // The bytes are widened to unsigned before the shift, since a high byte of 0x80 or more would
    // not fit a signed int when shifted by 24.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The counterpart of ReadCurveWord, low byte first: 26 becomes 1A 00 00 00.
void AppendCurveWord(std::vector<std::uint8_t>& out, std::int32_t value)
{
    const auto word = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(word >> shift));
}

}  // namespace

// The user and file kinds have no points here and fall back to the linear curve. The tables are
// constants, so the reference stays valid.
const DimmingCurve& BuiltInDimmingCurve(int kind)
{
    switch (kind) {
    case kLedDimmingCurve: return kLedCurve;
    case kHalogenDimmingCurve: return kHalogenCurve;
    default: return kLinearCurve;
    }
}

const char* BuiltInDimmingCurveName(int kind)
{
    switch (kind) {
    case kLinearDimmingCurve: return "Linear";
    case kLedDimmingCurve: return "FL / LED";
    case kHalogenDimmingCurve: return "Halogen";
    default: return "";
    }
}

int ReadDimmingCurveFile(const std::string& path, DimmingCurve& curve)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return errno;
    // The one spare byte exposes a longer file: it reads as 109 bytes and is refused instead of
    // being cut to 108.
    std::array<std::uint8_t, kCurveFileBytes + 1> bytes{};
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    // The error flag must be read before the file is closed. A short read without an error is left
    // to the size check.
    const int error = std::ferror(file) != 0 ? EIO : 0;
    std::fclose(file);
    if (error != 0)
        return error;
    if (read != kCurveFileBytes || ReadCurveWord(bytes.data()) != kCurvePoints) {
        FILE_LOG->warn("ReadDimmingCurveFile: {} holds {} bytes, no curve of {} points", path, read, kCurvePoints);
        return EINVAL;
    }
    // The curve is written only after every check has passed, so a failed read leaves the caller's
    // points as they were. A stored 300 becomes 255 and a -5 becomes 0.
    for (std::size_t i = 0; i < curve.size(); ++i)
        curve[i] = static_cast<std::uint8_t>(std::clamp(ReadCurveWord(bytes.data() + 4 + 4 * i), 0, 255));
    return 0;
}

// Any number of points is written with its count, but ReadDimmingCurveFile accepts only 26.
int WriteDimmingCurveFile(const std::string& path, std::span<const int> points)
{
    std::vector<std::uint8_t> bytes;
    AppendCurveWord(bytes, static_cast<std::int32_t>(points.size()));
    for (int point : points)
        AppendCurveWord(bytes, point);
    // Durably, so a failed save keeps the user's earlier curve instead of deleting it.
    if (!WriteFileDurably(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return errno != 0 ? errno : EIO;
    return 0;
}
