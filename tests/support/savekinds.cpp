// savekinds.cpp — the program's own saves of each file kind, large enough that a kill can land inside one.
#include "tests/support/savekinds.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include <zip.h>

#include "common/dimmingcurves.h"
#include "common/settingsinifile.h"
#include "common/ziparchive.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/projectfile.h"
#include "database/segmentdata.h"
#include "platform/durablefile.h"
#include "tests/support/filetext.h"
#include "tests/support/modelfixture.h"

namespace {

// Both versions of a project or template are built from these same values, so they differ by the
// user name and not by their modules.
constexpr int kSegment = 7;
constexpr int kModules = 200;
constexpr std::uint8_t kModuleType = 20;
constexpr std::int32_t kFirmware = 0x210101;
// 4,194,304 bytes, the exact length that a text must have to count as whole.
constexpr std::size_t kTextBytes = 4 << 20;
constexpr std::size_t kUserNameOffset = 9;   // where the header keeps the user name

// The saving user's name tells the versions of a project or template apart; the header's time does not.
std::string UserName(int version) { return "v" + std::to_string(version); }

// Expects the letter v at byte 9 and the digit at byte 10, so a header with "v1" gives 1. Anything
// else, a file shorter than the header included, gives -1.
int VersionInHeader(const std::string& path)
{
    const std::string bytes = ReadFileText(path);
    if (bytes.size() < kProjectHeaderSize || bytes[kUserNameOffset] != 'v')
        return -1;
    const char digit = bytes[kUserNameOffset + 1];
    return digit == '0' || digit == '1' ? digit - '0' : -1;
}

// Adds 200 modules with consecutive numbers from kFirstModuleId, which makes the file large and
// gives SaveTemplate the module it names.
void FillProject(AllModuleData& model)
{
    for (int module = kFirstModuleId; module < kFirstModuleId + kModules; ++module)
        AddKnownModule(model, kSegment, module, kModuleType, kFirmware);
}

bool SaveProject(const std::string& path, int version)
{
    AllModuleData model;
    FillProject(model);
    return model.SaveProjectFile(path, UserName(version));
}

int ProjectVersion(const std::string& path)
{
    AllModuleData model;
    // A good header alone is not enough: the whole file has to load before its version counts.
    return model.LoadProjectFile(path) ? VersionInHeader(path) : -1;
}

bool SaveTemplate(const std::string& path, int version)
{
    AllModuleData model;
    FillProject(model);
    return model.SaveTemplateFile(path, UserName(version), kSegment, kFirstModuleId);
}

int TemplateVersion(const std::string& path)
{
    AllModuleData model;
    return model.LoadTemplateFile(path) ? VersionInHeader(path) : -1;
}

// The settings in two languages; a whole file is exactly the text one of them writes.
bool SaveSettings(const std::string& path, int version)
{
    SettingsIniFile settings;
    settings.SetPath(path);
    settings.language = version ? "ENG" : "GER";
    return settings.Write();
}

int SettingsVersion(const std::string& path)
{
    // Made once, at the first call, by saving both versions to a file beside the given path. Later
    // calls compare with these texts even for another path, so the written text must not depend on
    // the path.
    static const std::array<std::string, 2> images = [&path] {
        std::array<std::string, 2> written;
        for (int version : {0, 1})
            if (SaveSettings(path + ".image", version))
                written[version] = ReadFileText(path + ".image");
        return written;
    }();
    const std::string text = ReadFileText(path);
    // An image whose save failed stays empty and is skipped; otherwise an empty settings file
    // would pass as that version.
    for (int version : {0, 1})
        if (!images[version].empty() && text == images[version])
            return version;
    return -1;
}

bool SaveCurve(const std::string& path, int version)
{
    std::array<int, kCurvePoints> points{};
    // Version 0 fills the curve with 1 and version 1 with 2, so neither looks like the zeroed
    // curve that CurveVersion starts from.
    points.fill(version + 1);
    return WriteDimmingCurveFile(path, points) == 0;
}

int CurveVersion(const std::string& path)
{
    DimmingCurve curve{};
    if (ReadDimmingCurveFile(path, curve) != 0)
        return -1;
    // All points must agree, so a curve that mixes values of both versions gives -1 and not the
    // version of its first point.
    const bool even = std::all_of(curve.begin(), curve.end(), [&](std::uint8_t v) { return v == curve[0]; });
    return even && (curve[0] == 1 || curve[0] == 2) ? curve[0] - 1 : -1;
}

bool SaveText(const std::string& path, int version)
{
    return WriteFileDurably(path, std::string(kTextBytes, static_cast<char>('0' + version)));
}

int DigitsVersion(const std::string& text)
{
    // The length is tested first, which keeps text[0] from being read in an empty text.
    if (text.size() != kTextBytes || (text[0] != '0' && text[0] != '1'))
        return -1;
    // One differing character is enough for -1, so a file of the right length with parts of both
    // versions is not taken for either.
    return text.find_first_not_of(text[0]) == std::string::npos ? text[0] - '0' : -1;
}

int TextVersion(const std::string& path) { return DigitsVersion(ReadFileText(path)); }

// The archive packs one text of the version's digit, written beside it once.
bool SaveArchive(const std::string& path, int version)
{
    const std::string source = path + ".v" + std::to_string(version);
    // A source of the right length is used again; a missing or cut one is written anew before it
    // is packed.
    if (ReadFileText(source).size() != kTextBytes)
        WriteFileText(source, std::string(kTextBytes, static_cast<char>('0' + version)));
    return WriteZipArchive(path, {{source, "Inhalt.txt"}});
}

int ArchiveVersion(const std::string& path)
{
    int error = 0;
    // The consistency check makes opening fail for an archive whose structure does not fit
    // together, and that ends as -1.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return -1;
    // The extra byte shows up an entry that is too long: it would read as kTextBytes + 1 and fail
    // the length test.
    std::string text(kTextBytes + 1, '\0');
    zip_file_t* file = zip_fopen(archive, "Inhalt.txt", 0);
    const zip_int64_t read = file ? zip_fread(file, text.data(), text.size()) : -1;
    if (file)
        zip_fclose(file);
    zip_discard(archive);
    // A failed open or read gives -1, taken as length 0 here, so DigitsVersion rejects the empty
    // text.
    text.resize(static_cast<std::size_t>(std::max<zip_int64_t>(read, 0)));
    return DigitsVersion(text);
}

const std::vector<SaveKind>& Kinds()
{
    // Built once and kept until the program ends, so the span and the pointers handed out below
    // stay valid. Each row's save and version functions must agree on what tells 0 from 1.
    static const std::vector<SaveKind> kinds = {
        {"Haus.kve", SaveProject, ProjectVersion},       {"Modul.kvt", SaveTemplate, TemplateVersion},
        {"KIV-VEK+.ini", SaveSettings, SettingsVersion}, {"Kurve.dat", SaveCurve, CurveVersion},
        {"Aufnahme.bmo", SaveText, TextVersion},         {"Bericht.zip", SaveArchive, ArchiveVersion},
    };
    return kinds;
}

}  // namespace

std::span<const SaveKind> SaveKinds() { return Kinds(); }

// The name must match exactly, ending included: "Haus.kve" is found, "Haus" gives nullptr.
const SaveKind* FindSaveKind(const std::string& name)
{
    for (const SaveKind& kind : Kinds())
        if (name == kind.name)
            return &kind;
    return nullptr;
}
