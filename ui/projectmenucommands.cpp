// projectmenucommands.cpp — the project menu: queued-request question, disconnection order, recent paths and export files.
#include "ui/projectmenucommands.h"

#include <cerrno>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "buscommunication/requestqueue.h"
#include "common/fileerrorbox.h"
#include "common/filehelper.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/projectfiles/kivprojectsettings.h"
#include "database/exports/flatexports.h"
#include "database/exports/xmlexport.h"
#include "kivelements/modelqueries.h"
#include "ui/kit/messageboxes.h"
#include "ui/services/longjob.h"
#include "ui/uitexts.h"

namespace {

// Runs the project menu's commands and the two exports. A command first passes its guards (no long
// job under way, waiting requests confirmed), then disconnects if it changes the project, and only
// then reaches the project functions. An export asks for its file first and then hands the writing
// to a long job, whose end function reports a failure. Both exports share one file choice, steered
// by a small record per file type.
constexpr std::size_t kOverwriteQuestionMax = 399;
constexpr int kVersion[] = {1, 0, 33};

bool Exists(const std::string& path)
{
    std::error_code ec;
    // The error code overload does not throw: a path that cannot be examined counts as not
    // existing.
    return std::filesystem::exists(path, ec);
}

// The commands that put another project, or none, in place of the open one. Saving is not among
// them, so it keeps the connection.
bool ChangesProject(ProjectMenuCommand command)
{
    return command == ProjectMenuCommand::New || command == ProjectMenuCommand::Open ||
           command == ProjectMenuCommand::Recent || command == ProjectMenuCommand::Close;
}

// What differs between the export types; ChooseExportFile treats everything else alike.
struct ExportFileKind {
    const char* pattern;
    const char* extension;
    int chooserTitle;
    int questionTitle;
    bool startAtLastChoice;   // CSV follows the last file chosen anywhere; XML does not
};

constexpr ExportFileKind kCsvFile{"*.csv", ".csv", Text::kExportAsCSV, Text::kFileExists, true};
constexpr ExportFileKind kXmlFile{"*.xml", ".xml", Text::kExportAsXML, Text::kExportAsXML, false};

// Finds where the file chooser opens. False means no start was found, and the export ends without
// a chooser.
bool ExportStart(const ExportFileKind& kind, std::string& start)
{
    if (kind.startAtLastChoice)
        return ChooserStart(start);
    if (!CurrentProjectPath().empty()) {
        start = CurrentProjectPath();
        return true;
    }
    return GetProjectsFolder(start);
}

// True when path may be written. Path is already set when the user declines to overwrite, so
// callers must go by the result and not by the text.
bool ChooseExportFile(const ExportFileKind& kind, std::string& path)
{
    std::string start;
    if (!ExportStart(kind, start))
        return false;
    const std::optional<std::string> chosen = Ui().ChooseFile(LangText(kind.chooserTitle), kind.pattern, start);
    if (!chosen || chosen->empty())
        return false;
    path = *chosen;
    // Done before the existence check, so the question is about the name that will be written:
    // plan.txt chosen for a CSV export is looked for as plan.csv.
    ReplaceFileExtension(path, kind.extension);
    if (!Exists(path))
        return true;
    std::string text = fmt::format("<{}> {}", path, LangText(Text::kExistsOverwrite));
    CutUtf8(text, kOverwriteQuestionMax);
    // Button 0 is Yes; any other answer ends the export and leaves the file as it is.
    return Ui().ShowQuestion(LangText(kind.questionTitle), text, {LangText(Text::kYes), LangText(Text::kNo)}, 1) == 0;
}

}  // namespace

// True means go on. The user is asked only when requests wait and the bus is connected; with an
// empty queue or no connection the command proceeds at once.
bool ConfirmPendingRequests()
{
    if (GlobalRequestQueue().IsEmpty() || !QueryConnected())
        return true;
    return AskWarningQuestion(LangText(Text::kRequestsAreStillWaitingToBe), LangText(Text::kOK).c_str(), LangText(Text::kCancel).c_str()) == 0;
}

void RunProjectMenuCommand(ProjectMenuCommand command, const std::function<void()>& disconnect,
                           const std::string& recentPath)
{
    if (command == ProjectMenuCommand::Settings) {
        (void)EditProjectSettings();
        return;
    }
    // One file job at a time: a project command waits until the job under way has ended.
    if (LongJobRunning() || !ConfirmPendingRequests())
        return;
    // Comes after the guards, so a refused command leaves the connection up. An empty function is
    // skipped, as calling one would throw.
    if (ChangesProject(command) && disconnect)
        disconnect();
    switch (command) {
    case ProjectMenuCommand::New: (void)NewProject(); break;
    case ProjectMenuCommand::Open: (void)OpenProject(FileWork::Beside); break;
    case ProjectMenuCommand::Recent: (void)OpenLastProject(recentPath, FileWork::Beside); break;
    case ProjectMenuCommand::Save: (void)SaveProject(FileWork::Beside); break;
    case ProjectMenuCommand::SaveAs: (void)SaveProjectAs(FileWork::Beside); break;
    case ProjectMenuCommand::Close: (void)CloseProject(); break;
    // Already handled above, before the guards; the case only completes the switch.
    case ProjectMenuCommand::Settings: break;
    }
}

// Joins the version numbers with dots: 1, 0 and 33 give 1.0.33.
std::string XmlGeneratorText()
{
    return fmt::format("KIV-VEK+ {}.{}.{}", kVersion[0], kVersion[1], kVersion[2]);
}

bool ChooseCsvExportFile(std::string& path)
{
    return ChooseExportFile(kCsvFile, path);
}

bool ChooseXmlExportFile(std::string& path)
{
    return ChooseExportFile(kXmlFile, path);
}

void ExportCsvCommand()
{
    std::string path;
    if (LongJobRunning() || !ChooseCsvExportFile(path))
        return;
    // Shared by both functions below, because this command may return before they run: the work
    // fills in the error and the end reads it.
    auto error = std::make_shared<int>(0);
    StartLongJob(
        Text::kExportingTheProjectAsCsv,
        [path, error](JobProgress& progress) { return WriteCsvExport(LiveModel(), path, progress, *error); },
        [path, error](bool done, bool cancelled) {
            // A cancelled export is no failure, so it shows no error box.
            if (!done && !cancelled)
                ShowFileWriteError(path, *error);
        });
}

void ExportXmlCommand()
{
    std::string path;
    if (LongJobRunning() || !ChooseXmlExportFile(path))
        return;
    // The model writes the XML silently; the user who asked for the file hears when it failed,
    // with the error the worker met.
    auto error = std::make_shared<int>(0);
    StartLongJob(
        Text::kExportingTheProjectAsXml,
        [path, generator = XmlGeneratorText(), error](JobProgress& progress) {
            const bool written = ExportXml(LiveModel(), path, 0, generator, &progress);
            *error = errno;
            return written;
        },
        [path, error](bool done, bool cancelled) {
            if (!done && !cancelled)
                ShowFileWriteError(path, *error);
        });
}
