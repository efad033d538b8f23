// transponderlearn.cpp — the learn buffer between the receive thread and the transponder view, under its own mutex.
#include "database/transponderlearn.h"

#include "database/allmoduledata.h"

namespace {

constexpr std::size_t kLearnTelegramBytes = 12;
constexpr std::size_t kLearnLongCodeFlag = 6;
constexpr std::size_t kLearnLongCodeStart = 8;
constexpr std::size_t kLearnShortCodeStart = 9;

// The own segment's id reads atomically: the receive thread takes no model lock here.
int LearnSegmentId(int segment) { return LiveModel().ResolveSegment(segment); }

}  // namespace

// A second call replaces the view that was learning before.
void TransponderLearnBuffer::Arm(int segment, int module)
{
    std::lock_guard lock(mutex_);
    armed_ = true;
    // Stored resolved, so segment 0 and the own segment's id compare equal in the other methods.
    segment_ = LearnSegmentId(segment);
    module_ = module;
    code_ = {};
}

void TransponderLearnBuffer::Clear()
{
    std::lock_guard lock(mutex_);
    armed_ = false;
    code_ = {};
}

void TransponderLearnBuffer::ClearFor(int segment, int module)
{
    std::lock_guard lock(mutex_);
    // Test and reset share one lock, so no other view can arm in between.
    if (armed_ && segment_ == LearnSegmentId(segment) && module_ == module) {
        armed_ = false;
        code_ = {};
    }
}

bool TransponderLearnBuffer::IsArmedFor(int segment, int module) const
{
    std::lock_guard lock(mutex_);
    return armed_ && segment_ == LearnSegmentId(segment) && module_ == module;
}

bool TransponderLearnBuffer::Offer(int segment, int module, std::span<const std::uint8_t> telegram)
{
    // The highest byte read below is 11, in both code forms, so twelve bytes are enough.
    if (telegram.size() < kLearnTelegramBytes)
        return false;
    const int resolved = LearnSegmentId(segment);
    std::lock_guard lock(mutex_);
    if (!armed_ || resolved != segment_ || module != module_)
        return false;
    LearntTransponderCode code;
    code.length = telegram[kLearnLongCodeFlag] != 0 ? 4 : 3;
    // Both forms end at byte 11: four bytes from 8, or three from 9, where the fourth code byte
    // stays 0.
    const std::size_t start = code.length == 4 ? kLearnLongCodeStart : kLearnShortCodeStart;
    for (int i = 0; i < code.length; ++i)
        code.bytes[static_cast<std::size_t>(i)] = telegram[start + static_cast<std::size_t>(i)];
    // The buffer stays armed, so a further telegram before Take overwrites this code.
    code_ = code;
    return true;
}

std::optional<LearntTransponderCode> TransponderLearnBuffer::Take()
{
    std::lock_guard lock(mutex_);
    // Length 0 means that no code has arrived yet; the view stays armed and can ask again.
    if (!armed_ || code_.length == 0)
        return std::nullopt;
    // Copied before the reset below clears it.
    const LearntTransponderCode code = code_;
    armed_ = false;
    code_ = {};
    return code;
}

TransponderLearnBuffer& TransponderLearning()
{
    // Built on the first call; C++ makes that initialisation thread-safe, so both threads get the
    // same buffer.
    static TransponderLearnBuffer buffer;
    return buffer;
}
