// inifile.h — base of the program's ini files: load whole, find sections and keys, write lines.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/userinterface.h"
#include "common/windowgeometry.h"
#include "platform/durablefile.h"

// Reading never fails: a missing file, section, key or number leaves the caller's default.
class IniFile {
public:
    // name: the file's name without ".ini", in the application-data folder.
    explicit IniFile(std::string name) : name_(std::move(name)) {}
    virtual ~IniFile() = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Writes the whole file anew; false (after an error box) when it cannot be written.
    virtual bool Write() = 0;
    // Loads the file and takes every value.
    virtual void Read() = 0;

    // The full path; worked out from the application-data folder at first use and kept.
    // Empty when that folder cannot be had.
    const std::string& Path();
    // A caller may point the file elsewhere, for example for one copy of the settings.
    void SetPath(std::string path) { path_ = std::move(path); }

protected:
    // Reads the whole file; a file that cannot be read leaves no text.
    bool Load();
    void Release();

    // Makes the section with this header (for example "[Settings]") current. The header
    // counts only at the start of a line, and the section ends at the next line that starts with "[",
    // so a "[" inside a value never hides the keys behind it.
    bool SelectSection(std::string_view header);
    // The sections whose headers read prefix + N + "]" (such as "[Entry7]"), by ascending N;
    // where a number appears twice, its first section counts.
    struct NumberedSection {
        int number;
        std::size_t headerEnd;   // where the section's lines begin
    };
    std::vector<NumberedSection> NumberedSections(std::string_view prefix) const;
    // Makes the section found by NumberedSections current.
    void SelectSection(const NumberedSection& section);
    // The value of a key written at the start of a line of the current section; the first counts.
    std::optional<std::string_view> FindKey(std::string_view key) const;

    int GetNumber(std::string_view key, int fallback) const;
    bool GetFlag(std::string_view key, bool fallback) const;  // true when the value starts with "1"
    // At most kMaxValueBytes, each byte xor-ed with the scramble byte when it is not 0.
    std::string GetString(std::string_view key, std::string_view fallback, std::uint8_t scramble = 0) const;
    // Seven numbers "h,d,x,y,w,h,v", kept only when (x, y) lies on one of the screens.
    WindowGeometry ReadGeometry(std::string_view key, std::span<const ScreenArea> screens) const;

    // "%d": leading blanks, an optional sign, digits; nullopt without a number or on overflow.
    static std::optional<int> ParseNumber(std::string_view text);

    void BeginOutput() { out_.clear(); }
    void PutText(std::string_view text) { out_ += text; }
    void PutSection(std::string_view header);
    void PutString(std::string_view key, std::string_view value, std::uint8_t scramble = 0);
    void PutNumber(std::string_view key, int value);
    void PutBinary(std::string_view key, std::span<const std::uint8_t> bytes);
    void PutGeometry(std::string_view key, const WindowGeometry& geometry);
    // Replaces the file by what was put, or shows the file-write error box and keeps the old one.
    bool FinishOutput(FileReaders readers = FileReaders::kAnyone);

    static constexpr std::size_t kMaxValueBytes = 359;
    static constexpr std::size_t kMaxLineBytes = 359;  // with its CR LF
    static constexpr std::size_t kMaxScrambledBytes = 79;

private:
    std::string name_;
    std::string path_;
    std::string text_;
    bool loaded_ = false;
    std::optional<std::string_view> section_;
    std::string out_;
};
