// logging.cpp — file loggers sharing one sink on "log_info.txt" in the application-data folder.
#include "common/logging.h"

#include <mutex>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/null_sink.h>

#include "platform/userfolders.h"

namespace {

std::mutex sinkMutex;
std::shared_ptr<spdlog::sinks::sink> sharedSink;

// All loggers write through one sink so their lines never interleave inside the file.
std::shared_ptr<spdlog::sinks::sink> LogSink()
{
    std::lock_guard lock(sinkMutex);
    if (sharedSink)
        return sharedSink;
    std::error_code ec;
    const std::filesystem::path folder = ProgramDataFolder();
    std::filesystem::create_directories(folder, ec);
    try {
        sharedSink = std::make_shared<spdlog::sinks::basic_file_sink_mt>((folder / "log_info.txt").string());
    } catch (const spdlog::spdlog_ex&) {
        // A log that cannot be opened must not stop the program.
        sharedSink = std::make_shared<spdlog::sinks::null_sink_mt>();
    }
    return sharedSink;
}

}  // namespace

std::filesystem::path ProgramDataFolder()
{
    return AppDataBaseFolder() / "KIV-VEK+";
}

std::filesystem::path ProgramDataFile(std::string_view name)
{
    const std::filesystem::path folder = ProgramDataFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder / name;
}

std::shared_ptr<spdlog::logger> FileLogger(const std::string& name)
{
    if (auto existing = spdlog::get(name))
        return existing;
    auto logger = std::make_shared<spdlog::logger>(name, LogSink());
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::trace);
    try {
        spdlog::initialize_logger(logger);
    } catch (const spdlog::spdlog_ex&) {
        // Another thread registered the same name first: use that one.
        if (auto existing = spdlog::get(name))
            return existing;
    }
    return logger;
}

std::string SourceFileStem(const char* path)
{
    return std::filesystem::path(path).stem().string();
}

void ApplyLogPattern()
{
    spdlog::set_pattern(kLogPattern);
}
