// errormessage.h — one error, warning or notice: when it happened, how bad it is, and its texts.
#pragma once

#include <string>
#include <string_view>

#include "platform/localtime.h"

inline constexpr int kInformation = 1;
inline constexpr int kWarning = 2;
inline constexpr int kError = 3;
inline constexpr int kSevere = 4;

// Categories name the area of a fault; each has its own table of codes.
inline constexpr int kInternalCategory = 11;     // memory, files
inline constexpr int kSessionCategory = 201;     // bus session and telegrams
inline constexpr int kAckCategory = 202;         // acknowledgement codes of bus answers
inline constexpr int kDeviceCategory = 203;      // I-Port devices
inline constexpr int kConnectionCategory = 1001; // TCP connection
inline constexpr int kAdapterCategory = 1002;    // USB adapter
inline constexpr int kLoginCategory = 2001;      // secure gateway login
inline constexpr int kSecurityCategory = 3001;   // security manager of the secure login

// Worded in the user's language when made, and appended at once to "LogWarning.txt"
// (severity 2) or "LogError.txt" (3 and 4) in the program's per-user folder.
class ErrorMessage {
public:
    // `extra` (empty for none) is added to the detail by the codes that take one;
    // `value` is a driver, socket or file error number, a port, a line or 0.
    ErrorMessage(int severity, int category, int code, std::string_view extra, int value);
    virtual ~ErrorMessage() = default;

    // The message as one line: with the full stamp for the log files, else for the messages
    // tab, where the date is shown only when it differs from the last message shown there.
    // The tab form is for the user-interface thread only.
    std::string FormatText(bool fullStamp) const;

    int Severity() const { return severity_; }
    const LocalTime& Time() const { return time_; }
    const std::string& Heading() const { return heading_; }
    const std::string& Detail() const { return detail_; }

private:
    void SetTexts(int category, int code, int value, std::string_view extra);
    void WriteLogFile();

    int severity_ = kInformation;
    LocalTime time_;
    std::string heading_;
    std::string detail_;
};
