// errorlogpruning.cpp — drops entries older than the retention time from the error log.
#include "common/errorlogpruning.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "common/logging.h"
#include "platform/filesync.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Stamp {
    int day, month, year;
};

std::optional<Stamp> ReadStamp(const std::string& line)
{
    unsigned short day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(line.c_str(), "%2hu.%2hu.%4hu %2hu:%2hu:%2hu", &day, &month, &year, &hour, &minute, &second) != 6)
        return std::nullopt;
    return Stamp{day, month, year};
}

bool Replace(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".tmp";
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(temporary.c_str(), "wb"), std::fclose);
        if (!file)
            return false;
        const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() &&
                             FlushFileToDisk(file.get());
        if (std::fclose(file.release()) != 0 || !written) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool PruneErrorLog(const std::string& path, int retentionDays, const LocalTime& today)
{
    static auto log = FileLogger("errorlogpruning");
    if (retentionDays == 0)
        return true;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::string kept;
    std::string_view rest(text);
    if (rest.starts_with(kByteOrderMark)) {
        kept += kByteOrderMark;
        rest.remove_prefix(kByteOrderMark.size());
    }
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (const std::optional<Stamp> stamp = ReadStamp(line)) {
            const int age = (today.year - stamp->year) * 365 + (today.month - stamp->month) * 30 + (today.day - stamp->day);
            if (age > retentionDays)
                continue;
        }
        kept += line;
        kept += '\n';
    }
    if (kept == text)
        return true;
    if (!Replace(path, kept)) {
        log->warn("The error log {} could not be rewritten", path);
        return false;
    }
    return true;
}
