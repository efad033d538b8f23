// unusableanswers.cpp — the modules whose answers a read could not use, so each is reported once a read.
#include "buscommunication/unusableanswers.h"

#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "buscommunication/interpretsteps.h"
#include "common/errormessage.h"
#include "common/errorpost.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"

namespace {

// Remembers which modules gave unusable answers, by cause, and turns the wrong-length ones into
// one message per module. NoteUnusableAnswer tells its caller whether the note is new,
// ReportWrongLengthAnswers takes its notes out as it reports them, and ForgetUnusableAnswers drops
// the rest. The shared set is accessed under noteMutex.
constexpr int kWrongLengthCode = 232;

std::mutex noteMutex;
std::set<std::tuple<int, int, UnusableCause>> noted;

// "1, 57-60, 220-224": runs of neighbours as one range.
std::string ItemRanges(const std::vector<int>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size();) {
        // Only ascending neighbours join: 3, 4, 6 becomes "3-4, 6", while 4, 3 stays "4, 3".
        std::size_t last = i;
        while (last + 1 < items.size() && items[last + 1] == items[last] + 1)
            ++last;
        if (!text.empty())
            text += ", ";
        text += last == i ? fmt::format("{}", items[i]) : fmt::format("{}-{}", items[i], items[last]);
        i = last + 1;
    }
    return text;
}

}  // namespace

bool NoteUnusableAnswer(int segment, int module, UnusableCause cause)
{
    std::lock_guard lock(noteMutex);
    return noted.emplace(segment, module, cause).second;
}

void ForgetUnusableAnswers()
{
    std::lock_guard lock(noteMutex);
    noted.clear();
}

void ReportWrongLengthAnswers()
{
    std::vector<std::pair<int, int>> modules;
    {
        // The lock covers only the collecting, so noteMutex is not held while the model is read
        // and messages are posted.
        std::lock_guard lock(noteMutex);
        for (auto it = noted.begin(); it != noted.end();) {
            const auto& [segment, module, cause] = *it;
            if (cause != UnusableCause::WrongLength) {
                ++it;
                continue;
            }
            // Copied before the erase, because segment and module refer into the element being
            // removed.
            modules.emplace_back(segment, module);
            it = noted.erase(it);
        }
    }
    for (const auto& [segment, module] : modules) {
        const std::vector<int> notRead = ItemsNotRead(LiveModel(), segment, module);
        PostErrorMessageWithText(kError, kSessionCategory, kWrongLengthCode,
                                 fmt::format("{}M{}: {}", SegmentText(segment), module, ItemRanges(notRead)), 0);
    }
}
