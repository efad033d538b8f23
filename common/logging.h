// logging.h — one spdlog logger per source file, all appending to "log_info.txt".
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <spdlog/spdlog.h>

// The program's application-data folder: AppDataBaseFolder() / "KIV-VEK+".
std::filesystem::path ProgramDataFolder();

// A file of the program's own (the error logs, the translators' list of missing texts) in that
// folder, beside the settings file; the folder is made when it is missing. Never the working folder.
std::filesystem::path ProgramDataFile(std::string_view name);

// The logger named after a source file, created on first use; flushed at every message.
// Usage: static auto log = FileLogger("mailbox");
std::shared_ptr<spdlog::logger> FileLogger(const std::string& name);

// A source file's name without its folder and extension: "buscommunication/mailbox.cpp" gives "mailbox".
std::string SourceFileStem(const char* path);

// The logger of the source file it is written in, named after that file: FILE_LOG->info("...").
// A macro, so each file keeps its own logger when a unity build compiles several files as one,
// and no file needs a file-local helper whose name would collide there.
#define FILE_LOG                                                                                  \
    ([]() -> const std::shared_ptr<spdlog::logger>& {                                              \
        static const std::shared_ptr<spdlog::logger> fileLog = FileLogger(SourceFileStem(__FILE__)); \
        return fileLog;                                                                            \
    }())

// Sets the program's line pattern on every logger, present and future; called once at start-up.
void ApplyLogPattern();

// The line pattern of the program's log.
inline constexpr const char* kLogPattern = "[%H:%M:%S:%e] [%-30!n] [%^%l%$] [thread %t] %v";
