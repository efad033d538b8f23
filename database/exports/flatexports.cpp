// flatexports.cpp — the module list as a semicolon-separated text file and as dBase III tables.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "common/csvfield.h"
#include "common/fileerrorbox.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/exports/flatexports.h"
#include "platform/durablefile.h"
#include "platform/localtime.h"
#include "telegramtexts/identitytext.h"
#include "telegramtexts/nametables.h"

namespace {

// Turns the module list into text or table bytes in memory and writes them to disk only when they
// are complete. Both exports walk the segments in id order, take the model mutex anew for each one
// and look the segment up again under it. The CSV export makes a single file with a line per
// component and module, while the dBase export makes one pass and one table per hardware type, or
// a single pass for a module id. Cancelling is checked between segments for CSV and between passes
// for dBase, before any file is touched.
constexpr int kCsvHeaderTexts[] = {Text::kSegment, Text::kModule, Text::kSerialNumber, Text::kFirmware, Text::kName, Text::kComment, Text::kIPort};

void EndCsvLine(std::string& out) { out += "\r\n"; }

std::string PeripheryText(const ModuleData& module)
{
    std::string text;
    for (const auto& device : module.devices) {
        // Types 0 and 255 name no device, so they leave no entry and no stray comma.
        if (!device || device->type == 0 || device->type == 255)
            continue;
        if (!text.empty())
            text += ", ";
        text += GetPeripheryName(device->type, 0);
    }
    return text;
}

void AppendModuleLine(std::string& out, int segment, int id, ModuleData& module)
{
    const ModuleIdentity& identity = *module.GetIdentity();
    std::string name;
    std::string comment;
    module.GetName(name);
    module.GetComment(comment);
    std::string line = fmt::format("{};{};", segment, id);
    AppendCsvField(line, FormatSerialNumber(identity.serial));
    AppendCsvField(line, FormatFirmwareDate(identity.firmwareDate));
    AppendCsvField(line, name);
    AppendCsvField(line, comment);
    AppendCsvField(line, PeripheryText(module));
    out += line;
    EndCsvLine(out);
}

// dBase III layout: a 161-byte header with four field descriptors, then 26-byte records.
constexpr std::size_t kDbfHeaderLength = 161;
// One leading byte and the four fields of kDbfFields: 1 + 3 + 5 + 11 + 6 = 26. A changed field
// length must be carried over here and into AppendDbfRecord.
constexpr std::size_t kDbfRecordLength = 26;
constexpr std::uint8_t kDbfEndOfFile = 0x1A;

struct DbfField {
    const char* name;
    char type;
    std::uint8_t length;
};
constexpr DbfField kDbfFields[] = {{"ID", 'N', 3}, {"TYP", 'C', 5}, {"SERNO", 'C', 11}, {"SSN", 'C', 6}};

// Low byte first: 161 is stored as A1 00. The two bytes must already exist in `out`.
void PutLe16(std::string& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

std::string DbfHeader(const LocalTime& date)
{
    std::string header(kDbfHeaderLength, '\0');
    header[0] = 3;
    // The year is kept as one byte counted from 1900, so 2024 becomes 124.
    header[1] = static_cast<char>((date.year - 1900) & 0xFF);
    header[2] = static_cast<char>(date.month);
    header[3] = static_cast<char>(date.day);
    PutLe16(header, 8, kDbfHeaderLength);
    PutLe16(header, 10, kDbfRecordLength);
    // The descriptors start at byte 32 and take 32 bytes each, so the fourth ends at 159 and the
    // closing 0x0D falls on byte 160, the last of the header.
    std::size_t at = 32;
    for (const DbfField& field : kDbfFields) {
        std::memcpy(header.data() + at, field.name, std::strlen(field.name));
        header[at + 11] = field.type;
        header[at + 16] = static_cast<char>(field.length);
        at += 32;
    }
    header[160] = 0x0D;
    return header;
}

// Exactly `width` characters: padded with blanks, a longer text cut.
std::string FixedWidth(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

void AppendDbfRecord(std::string& out, int id, std::string_view typeName, const ModuleIdentity& identity)
{
    std::string record(1, '\0');
    record += FixedWidth(fmt::format("{:3d}", id), 3);
    record += FixedWidth(std::string(typeName), 5);
    const auto& s = identity.serial;
    // Five bytes as ten hex digits and a blank fill the 11 characters of SERNO.
    record += fmt::format("{:02X}{:02X}{:02X}{:02X}{:02X} ", s[0], s[1], s[2], s[3], s[4]);
    record += FixedWidth(fmt::format("{:06X}", identity.firmwareDate & 0xFFFFFF), 6);
    out += record;
}

}  // namespace

bool WriteCsvExport(AllModuleData& model, const std::string& path, JobProgress& progress, int& error)
{
    // The UTF-8 byte order mark, which lets a spreadsheet recognise the encoding.
    std::string out = "\xEF\xBB\xBF";
    std::string header;
    for (int text : kCsvHeaderTexts)
        AppendCsvField(header, LangText(text));
    out += header;
    EndCsvLine(out);
    // One segment under the lock at a time, so the screen never waits for the whole project.
    progress.total.store(kLastSegmentId - kFirstSegmentId + 1);
    for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id) {
        if (progress.cancelled.load()) {
            // Error 0 tells the caller that the job was cancelled and no write failed.
            error = 0;
            return false;
        }
        progress.done.store(id - kFirstSegmentId);
        auto lock = model.Lock();
        const SegmentData* seg = model.GetSegmentUnlocked(id);
        if (!seg)
            continue;
        // Only components whose module id is 255 get a line here; the others are passed over.
        for (const UnprogComponent& component : seg->components) {
            if (component.ModuleId() != 255)
                continue;
            ModuleIdentity identity;
            identity.Decode(component.Answer());
            std::string line = fmt::format("{};?;", id);
            AppendCsvField(line, FormatSerialNumber(identity.serial));
            // Segment, question mark and serial number are three columns; four empty ones bring
            // the line to the seven of the header.
            for (int i = 0; i < 4; ++i)
                AppendCsvField(line, "");
            out += line;
            EndCsvLine(out);
        }
        // This loop runs up to kPlaceholderId, whereas the dBase export stops at kLastModuleId.
        for (int module = kFirstModuleId; module <= kPlaceholderId; ++module)
            if (ModuleData* record = seg->Module(module))
                AppendModuleLine(out, id, module, *record);
    }
    if (WriteFileDurably(path, out))
        return true;
    // Saved at once, because logging may change errno.
    error = errno;
    FILE_LOG->warn("ExportCsv {} failed: {}", path, std::strerror(error));
    return false;
}

bool ExportCsv(AllModuleData& model, const std::string& path)
{
    JobProgress progress;
    int error = 0;
    if (WriteCsvExport(model, path, progress, error))
        return true;
    // WriteCsvExport has released the mutex by now, so the box does not hold up the model. The job
    // cannot be cancelled here, as its progress is local.
    ShowFileWriteError(path, error);
    return false;
}

bool ExportDbfFiles(AllModuleData& model, int segment, int module, const std::string& basePath,
                    std::vector<std::string>* written, std::string* why, JobProgress* progress)
{
    const std::string header = DbfHeader(GetLocalTime());
    std::vector<int> passes;
    if (module == -1) {
        for (std::uint8_t type : GetHardwareTypesInUse(model, segment))
            passes.push_back(type);
    } else {
        // A single pass; its type -1 is never compared, since the filter below then goes by module
        // id.
        passes.push_back(-1);
    }
    // Every table is made before the first is written, so a cancel leaves every file as it was.
    std::vector<std::pair<std::string, std::string>> tables;
    if (progress != nullptr)
        progress->total.store(static_cast<long>(passes.size()));
    for (int type : passes) {
        if (progress != nullptr && progress->cancelled.load())
            return false;
        if (progress != nullptr)
            progress->done.store(static_cast<long>(tables.size()));
        std::string out;
        std::string path;
        std::uint32_t count = 0;
        for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id) {
            // One segment under the lock at a time, so the screen never waits for the whole project.
            auto lock = model.Lock();
            const SegmentData* seg = model.GetSegmentUnlocked(id);
            if (!seg || (segment != -1 && id != segment))
                continue;
            for (int moduleId = kFirstModuleId; moduleId <= kLastModuleId; ++moduleId) {
                ModuleData* record = seg->Module(moduleId);
                if (!record)
                    continue;
                const ModuleIdentity& identity = *record->GetIdentity();
                const std::uint8_t effective = identity.GetEffectiveHardwareType();
                // With module -1 the hardware type of the pass decides, otherwise the id, which
                // can match one module in each segment.
                if (module == -1 ? effective != type : moduleId != module)
                    continue;
                const std::string_view typeName = GetModuleTypeName(effective, false);
                // The first match names the file and brings in the header, so a pass without a
                // match leaves no empty table. In a search by id the type of that first module
                // names the table.
                if (count == 0) {
                    path = fmt::format("{}_{}.dbf", basePath, typeName);
                    out = header;
                }
                AppendDbfRecord(out, moduleId, typeName, identity);
                ++count;
            }
        }
        if (count == 0)
            continue;   // no module of this pass: no table
        out += static_cast<char>(kDbfEndOfFile);
        // The count is known only now and is filled into bytes 4 to 7 of the copied header. 70000
        // is 0x11170: 0x1170 goes to byte 4 and 1 to byte 6.
        PutLe16(out, 4, count & 0xFFFF);
        PutLe16(out, 6, count >> 16);
        tables.emplace_back(std::move(path), std::move(out));
    }
    for (const auto& [path, out] : tables) {
        if (!WriteFileDurably(path, out)) {
            // Kept before logging, which may change errno; the reason text below needs the same
            // value.
            const int error = errno;
            FILE_LOG->warn("ExportDbfFiles {} failed: {}", path, std::strerror(error));
            if (why != nullptr)
                *why = FileWriteErrorText(path, error);
            return false;
        }
        if (written != nullptr)
            written->push_back(path);
    }
    return true;
}
