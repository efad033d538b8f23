// errorlogpruning.cpp — drops entries older than the retention time from the error log.
#include "common/errorlogpruning.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include "common/logging.h"
#include "platform/durablefile.h"

namespace {

// Reads the whole log into memory, copies the lines worth keeping into a second string and writes
// that back only if something was dropped. ReadStamp finds the date a line begins with, and
// PruneErrorLog weighs it against the caller's date. Lines without a readable stamp pass through
// unchanged.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

struct Stamp {
    int day, month, year;
};

std::optional<Stamp> ReadStamp(const std::string& line)
{
    unsigned short day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    // All six fields must convert, so a line holding a date but no time counts as unstamped.
    if (std::sscanf(line.c_str(), "%2hu.%2hu.%4hu %2hu:%2hu:%2hu", &day, &month, &year, &hour, &minute, &second) != 6)
        return std::nullopt;
    return Stamp{day, month, year};
}

}  // namespace

bool PruneErrorLog(const std::string& path, int retentionDays, const LocalTime& today)
{
    static auto log = FileLogger("errorlogpruning");
    if (retentionDays <= 0)
        return true;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::string kept;
    std::string_view rest(text);
    // Left in place, the mark would stop the first line's stamp from reading, and that line would
    // never expire.
    if (rest.starts_with(kUtf8Mark)) {
        kept += kUtf8Mark;
        rest.remove_prefix(kUtf8Mark.size());
    }
    while (!rest.empty()) {
        // A kept line keeps its own ending: a last line without one (still being written) gets none.
        const std::size_t end = rest.find('\n');
        const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
        const std::string_view line = rest.substr(0, length);
        rest.remove_prefix(length);
        if (const std::optional<Stamp> stamp = ReadStamp(std::string(line))) {
            // Stamp 28.02.2024 seen on 05.03.2024 gives 0 + 30 - 23 = 7: kept with a retention of
            // 7, dropped with 6. A future date gives a negative age and stays.
            const int age = (today.year - stamp->year) * 365 + (today.month - stamp->month) * 30 + (today.day - stamp->day);
            if (age > retentionDays)
                continue;
        }
        kept += line;
    }
    if (kept == text)
        return true;
    if (!WriteFileDurably(path, kept)) {
        log->warn("The error log {} could not be rewritten", path);
        return false;
    }
    return true;
}
