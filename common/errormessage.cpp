// errormessage.cpp — wording of error messages by category and code, their line format and log files.
#include "common/errormessage.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <span>

#include <fmt/format.h>

#include "common/ackcodetext.h"
#include "common/coderange.h"
#include "common/commontexts.h"
#include "common/datetimestamp.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/textnumbers.h"

namespace {

// How a code adds the caller's extra text to its detail.
enum class Extra : std::uint8_t {
    None,
    Direct,      // a blank, then the extra text
    Bracketed,   // "\n<" extra ">"
    SourceLine,  // " <" extra "> Line: " value — the source place of a failed allocation
};

struct CodeText {
    int firstCode;
    int lastCode;
    int firstText;  // language text of firstCode; the run counts up from it
    Extra extra = Extra::None;
};

constexpr CodeText kGeneralCodes[] = {
    {21, 23, Text::kOutOfMemory},
    {24, 24, Text::kProgramErrorIn, Extra::SourceLine},
    {25, 25, Text::kInternalError, Extra::Direct},
};

constexpr CodeText kReservedCodes12[] = {{31, 39, Text::kNoAnswerFromModule}};

constexpr CodeText kSessionCodes[] = {
    {211, 214, Text::kGatewayAsksForPlainPasswordIt},
    {215, 216, Text::kNoAnswerAfterAllRepeats, Extra::Direct},
    // Its own text: the shared one titles the question about a component that reported itself.
    {217, 217, Text::kDoubleId, Extra::Direct},
    {218, 218, Text::kDeviceDataCannotBeReadWith, Extra::Direct},
    {219, 219, Text::kNoAnswerFromAnywhereInSegment, Extra::Direct},
    {220, 222, Text::kSensorDetected, Extra::Direct},
    {223, 223, Text::kModuleReportsTeachIn},
    {224, 224, Text::kGatewayOffersOnlyUnencryptedLink},
    {225, 225, Text::kGatewayRefusedKeyOfSecureLink},
    {226, 231, Text::kDataInvalidInModule, Extra::Direct},
    {232, 232, Text::kAnswersOfWrongLengthNotRead, Extra::Direct},
};

constexpr CodeText kDeviceCodeTexts[] = {{240, 249, Text::kIPortDeviceNotFound, Extra::Direct}};

// The codes that name the gateway carry its "host:port" as their extra text.
constexpr CodeText kConnectionCodes[] = {
    {1011, 1013, Text::kNetworkNotAvailable},
    {1014, 1014, Text::kConnectionRefusedBy, Extra::Direct},
    {1015, 1023, Text::kNetworkSocketAddressCannotBeReused},
    {1024, 1026, Text::kConnectionToGatewayFailed, Extra::Direct},
    {1027, 1030, Text::kNoAnswerInTime},
    {1031, 1031, Text::kGatewayAddressNotFound, Extra::Direct},
    {1032, 1040, Text::kGatewayInUseByAnotherProgram},
    {1041, 1041, Text::kGatewayStoppedAnsweringConnectionLost},
    {1042, 1042, Text::kLinkToBusIsBack},
    {1043, 1043, Text::kGatewayDoesNotReturnRoundTrip},
    {1173, 1173, Text::kPortUnusableDefaultPortKept},
};

constexpr CodeText kAdapterCodes[] = {
    {1027, 1027, Text::kNoAnswerInTime},
    {1042, 1042, Text::kLinkToBusIsBack},
    {1071, 1071, Text::kDataTooShort},
    {1072, 1072, Text::kDataTooLong},
    {1073, 1076, Text::kDataBlockMissing},
    {1121, 1124, Text::kReadingLineSettingsOfUSBAdapter},
    {1129, 1132, Text::kUSBAdapterCouldNotBeOpened},
    {1135, 1135, Text::kFileNotFound},
    // Read and write have their own texts: the shared file texts speak of files.
    {1136, 1136, Text::kReadingFromUSBAdapterFailed},
    {1137, 1141, Text::kStateOfUSBAdapterCouldNot},
    {1143, 1143, Text::kWritingToUSBAdapterFailed},
    {1144, 1146, Text::kAccessDenied},
};

constexpr CodeText kReservedCodes1003[] = {
    {1136, 1136, Text::kFileCouldNotBeRead, Extra::Bracketed},
    {1143, 1143, Text::kFileCouldNotBeWritten, Extra::Bracketed},
};

constexpr CodeText kReservedCodes1004[] = {{1211, 1215, Text::kRecordMissing}};

constexpr CodeText kLoginCodes[] = {{2011, 2020, Text::kLoginRejected}};

constexpr CodeText kSecurityCodes[] = {
    {3011, 3026, Text::kKeyExchangeFailed},
    {3027, 3027, Text::kKeyExchangeFailed_234},
    {3061, 3061, Text::kSecurityError_232},
    {3062, 3062, Text::kSecurityError_232},
};

// The bus posts an acknowledgement code c as error 270 + c. A module sends 12 or 13 when it wants
// its password; posted at all, the module refused the password it was sent.
constexpr int kAckCodeBase = 270;
constexpr CodeText kAckCodes[] = {
    {kAckCodeBase + 12, kAckCodeBase + 12, Text::kModuleDidNotAcceptPassword},
    {kAckCodeBase + 13, kAckCodeBase + 13, Text::kModuleDidNotAcceptPassword},
};

template <std::size_t N>
constexpr bool IsCodeTable(const CodeText (&rows)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].lastCode < rows[i].firstCode || (i > 0 && rows[i].firstCode <= rows[i - 1].lastCode))
            return false;
    return true;
}
static_assert(IsCodeTable(kGeneralCodes) && IsCodeTable(kSessionCodes) && IsCodeTable(kConnectionCodes) &&
              IsCodeTable(kAdapterCodes) && IsCodeTable(kReservedCodes1003) && IsCodeTable(kSecurityCodes) && IsCodeTable(kAckCodes));

constexpr int kNoHeading = -1;

struct CategoryText {
    int category;
    int headingText;
    std::span<const CodeText> codes;  // codes without a row use the general table
    bool codeSuffix = true;           // " (Code: value)" behind the detail
};

const CategoryText kCategories[] = {
    {kInternalCategory, 368, {}},
    {12, Text::kReserved, kReservedCodes12},
    {kSessionCategory, kNoHeading, kSessionCodes, false},
    {kAckCategory, 83, kAckCodes},
    {kDeviceCategory, Text::kIPortDevice, kDeviceCodeTexts},
    {kConnectionCategory, Text::kNetworkConnection, kConnectionCodes},
    {kAdapterCategory, Text::kUSBAdapter, kAdapterCodes},
    {1003, Text::kFiles, kReservedCodes1003},
    {1004, Text::kData, kReservedCodes1004},
    {kLoginCategory, Text::kGatewayLogin, kLoginCodes},
    {kSecurityCategory, Text::kSecureLogin, kSecurityCodes},
};

struct SeverityText {
    int severity;
    int labelText;
    const char* logFile;  // nullptr: not logged
};
constexpr SeverityText kSeverities[] = {
    {kWarning, Text::kWarning, "LogWarning.txt"},
    {kError, Text::kError, "LogError.txt"},
    {kSevere, Text::kFatalError, "LogError.txt"},
};
constexpr SeverityText kInformationSeverity = {kInformation, Text::kInformation, nullptr};

const SeverityText& SeverityOf(int severity)
{
    const auto it = std::ranges::find(kSeverities, severity, &SeverityText::severity);
    return it != std::end(kSeverities) ? *it : kInformationSeverity;
}

std::string ExtraText(Extra kind, std::string_view extra, int value)
{
    if (extra.empty())
        return {};  // a code that takes an extra text, posted without one, adds nothing
    switch (kind) {
    case Extra::None:
        return {};
    case Extra::Direct:
        return fmt::format(" {}", extra);   // the text and what it names read as two words
    case Extra::Bracketed:
        return fmt::format("\n<{}>", extra);
    case Extra::SourceLine:
        return fmt::format(" <{}> Line: {}", extra, value);
    }
    return {};
}

// What the module's acknowledgement says, then the module it came from.
std::string AckDetail(int code, std::string_view module)
{
    std::string detail;
    if (const CodeText* row = FindCodeRange<CodeText>(kAckCodes, code))
        detail = LangText(TextNumberOf(*row, code));
    else if (const std::optional<std::string> ack = GetAckCodeText(code - kAckCodeBase))
        detail = *ack;
    else
        detail = LangText(Text::kUnknownError);
    if (!module.empty())
        detail += fmt::format(": {}", module);
    return detail;
}

std::string CodeDetail(std::span<const CodeText> codes, int code, std::string_view extra, int value)
{
    if (const CodeText* row = FindCodeRange(codes, code))
        return LangText(TextNumberOf(*row, code)) + ExtraText(row->extra, extra, value);
    if (const CodeText* row = FindCodeRange<CodeText>(kGeneralCodes, code))
        return LangText(TextNumberOf(*row, code)) + ExtraText(row->extra, extra, value);
    return LangText(Text::kUnknownError);
}

constexpr std::size_t kTimePartOfStamp = 11;

// The date last shown in the messages tab; only the user-interface thread formats for it.
struct ShownDate {
    std::uint16_t day = 0, month = 0, year = 0;
    friend bool operator==(const ShownDate&, const ShownDate&) = default;
};
ShownDate lastShownDate;

// Two threads may log at once; each line goes out whole and the byte-order mark only once.
std::mutex logFileMutex;

}  // namespace

ErrorMessage::ErrorMessage(int severity, int category, int code, std::string_view extra, int value)
    : severity_(severity)
{
    SetTexts(category, code, value, extra);
    WriteLogFile();
}

void ErrorMessage::SetTexts(int category, int code, int value, std::string_view extra)
{
    heading_.clear();
    detail_.clear();
    const auto it = std::ranges::find(kCategories, category, &CategoryText::category);
    if (it == std::end(kCategories)) {
        heading_ = LangText(Text::kProgramError);
        detail_ = fmt::format(" (Code: {})", value);
        return;
    }
    if (it->headingText != kNoHeading)
        heading_ = LangText(it->headingText);
    if (category == kAckCategory) {
        detail_ = AckDetail(code, extra);
    } else {
        detail_ = CodeDetail(it->codes, code, extra, value);
    }
    if (it->codeSuffix)
        detail_ += fmt::format(" (Code: {})", value);
}

void ErrorMessage::WriteLogFile()
{
    time_ = GetLocalTime();
    const char* name = SeverityOf(severity_).logFile;
    if (!name)
        return;
    const std::string line = FormatText(true);
    std::lock_guard lock(logFileMutex);
    std::ofstream file(ProgramDataFile(name), std::ios::binary | std::ios::app);
    if (!file)
        return;
    if (file.tellp() == 0)
        file << "\xEF\xBB\xBF";
    file << line;
}

std::string ErrorMessage::FormatText(bool fullStamp) const
{
    const std::string stamp = FormatDateTimeStamp(time_);
    std::string text;
    if (fullStamp) {
        text = stamp;
    } else {
        const ShownDate date{time_.day, time_.month, time_.year};
        const std::string time = stamp.substr(kTimePartOfStamp);
        if (date == lastShownDate) {
            text = time;
        } else {
            lastShownDate = date;
            text = stamp.substr(0, kTimePartOfStamp) + "\n" + time;
        }
    }
    text += LangText(SeverityOf(severity_).labelText);
    text += ": ";
    if (!heading_.empty()) {
        text += heading_;
        text += ". ";
    }
    text += detail_;
    text += '\n';
    return text;
}
