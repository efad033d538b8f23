// kivprojects.cpp — new, open, save and close a project, and the path and title of the open one.
#include "database/projectfiles/kivprojects.h"

#include <filesystem>
#include <memory>

#include "common/fileerrorbox.h"
#include "common/filejobs.h"
#include "common/filehelper.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/fatalsignal.h"
#include "database/projectfiles/kivprojectquestions.h"
#include "database/modelbuslink.h"
#include "database/modelbusoperations.h"
#include "database/moduleflags.h"
#include "database/projectfiles/projectfilestexts.h"
#include "database/projectfiles/projectloadprogress.h"
#include "database/projectfiles/projectslices.h"
#include "platform/userfolders.h"
#include "telegramtexts/modulefeaturetable.h"

namespace {

constexpr const char* kProgramName = "KIV-VEK+";
constexpr const char* kProjectExtension = ".kve";
constexpr const char* kProjectPattern = "*.kve";
constexpr std::size_t kOverwriteQuestionMax = 400;
constexpr std::size_t kOpenFailureMax = 520;

std::string currentProjectPath;

void LogCommand(const char* name)
{
    FILE_LOG->info(name);
    FILE_LOG->flush();
}

bool ProjectPathExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Puts the project first among the recent ones; the menu follows when the list changed.
void RememberProject(const std::string& path)
{
    if (Settings().AddLastProject(path))
        Ui().UpdateLastProjectsMenu();
}

bool RunProjectWork(FileWork when, int titleText, FileJobWork work, FileJobEnd end, bool replacesProject = false)
{
    if (when == FileWork::Beside)
        return RunFileJob(titleText, std::move(work), std::move(end), replacesProject);
    return RunFileWorkNow(work, end);
}

// Writes the live model and then fills the saved copy from it; `saved` runs on the
// user-interface thread once both are done. The unsaved mark goes when the save begins, so a
// change made while the file is written marks the project again; a failed or cancelled save
// puts it back.
bool SaveLiveModel(const std::string& path, FileWork when, std::function<void()> saved = {})
{
    const std::uint32_t unsaved = LiveModel().TakeFlags(ModelFlag::kUnsaved);
    auto error = std::make_shared<int>(0);
    FileJobWork work = [path, user = CurrentUserName(), error](JobProgress& progress) {
        if (!SaveProjectInSlices(LiveModel(), path, user, progress, *error))
            return false;
        CopyProjectInSlices(LiveModel(), SavedModel());
        return true;
    };
    FileJobEnd end = [path, unsaved, error, saved = std::move(saved)](bool done, bool cancelled) {
        if (!done) {
            LiveModel().SetFlags(unsaved);
            if (!cancelled)
                ShowFileWriteError(path, *error);
            return;
        }
        Ui().MarkProjectChanged(LiveModel().GetFlags(ModelFlag::kUnsaved) != 0);
        if (saved)
            saved();
    };
    if (RunProjectWork(when, Text::kSavingTheProject, std::move(work), std::move(end)))
        return true;
    LiveModel().SetFlags(unsaved);
    return false;
}

}  // namespace

bool ChooserStart(std::string& start)
{
    if (!CurrentProjectPath().empty()) {
        start = CurrentProjectPath();
        return true;
    }
    start = Ui().LastChooserFolder();
    return !start.empty() || GetProjectsFolder(start);
}

namespace {

bool ChooseProjectFile(int titleText, const std::string& start, std::string& path)
{
    const std::optional<std::string> chosen = Ui().ChooseFile(LangText(titleText), kProjectPattern, start);
    if (!chosen || chosen->empty())
        return false;
    path = *chosen;
    ReplaceFileExtension(path, kProjectExtension);
    return true;
}

// The file into the live model, then the saved copy filled from the live model in memory. A
// cancel in the progress fails the load.
bool LoadProjectWithSavedCopy(const std::string& path, JobProgress& progress, std::string* why)
{
    const ProjectLoadProgress reporting(progress);
    if (!LiveModel().LoadProjectFile(path, why))
        return false;
    CopyProjectInSlices(LiveModel(), SavedModel());
    return true;
}

}  // namespace

bool ProjectNameIsPlain(const std::string& name)
{
    // The name becomes the file's name in the chosen folder: "../x" would put the project and
    // its Monitor folder elsewhere.
    if (name.empty() || IsPlainFileName(name))
        return true;
    Ui().ShowMessageBox(MessageKind::Warning, LangText(Text::kNameCannotBeUsedAsFileName), name);
    return false;
}

namespace {

void ClearModels()
{
    SavedModel().Clear();
    LiveModel().Clear();
}

// As OpenProjectFile; with `closing` the models still hold the project just closed and are
// emptied by the job first: freeing a large project would hold the window.
bool LoadIntoProject(const std::string& path, FileWork when, bool closing)
{
    auto why = std::make_shared<std::string>();
    // A cancel that comes once the file is read is too late: the project is open.
    auto loaded = std::make_shared<bool>(false);
    FileJobWork work = [path, why, loaded, closing](JobProgress& progress) {
        if (closing)
            ClearModels();
        *loaded = ProjectPathExists(path) && LoadProjectWithSavedCopy(path, progress, why.get());
        return *loaded;
    };
    FileJobEnd end = [path, why, loaded](bool, bool cancelled) {
        ModuleFeatures().Reset();
        if (!*loaded) {
            if (!cancelled)
                ReportProjectNotOpened(path, *why);
            return;
        }
        SetProjectPath(path);
        RememberProject(path);
        Ui().RebuildProjectTree();
    };
    return RunProjectWork(when, Text::kLoadingTheProject, std::move(work), std::move(end), true);
}

}  // namespace

bool OpenProjectFile(const std::string& path, FileWork when) { return LoadIntoProject(path, when, false); }

void ReportProjectNotOpened(const std::string& path, const std::string& why)
{
    Ui().ShowMessageBox(MessageKind::Warning, Utf8Prefix(FormatLangText(Text::kProjectCouldNotBeOpened, path), kOpenFailureMax),
                        LangText(why.empty() || why == "open" ? Text::kFileCouldNotBeRead : Text::kFileIsDamagedOrIsNot));
}

const std::string& CurrentProjectPath()
{
    return currentProjectPath;
}

void SetProjectPath(const std::string& path)
{
    currentProjectPath = path;
    PublishCrashProjectPath(path);
    const std::size_t separator = path.find_last_of("/\\");
    const std::string fileName = separator == std::string::npos ? path : path.substr(separator + 1);
    std::string title = kProgramName;
    if (!path.empty() && fileName.find(kProjectExtension) != std::string::npos)
        title += " :  " + fileName;
    Ui().SetTitle(title);
}

std::string MarkTitleChanged(std::string title)
{
    const std::size_t colon = title.find(':');
    if (colon != std::string::npos && colon + 2 < title.size())
        title[colon + 2] = '*';
    return title;
}

namespace {

enum class SaveTarget { kFree, kOverwrite, kOtherName, kCancel };

// A file its owner made write-protected is kept from a save unless the user says otherwise; an
// overwritten one keeps its protection, since the save keeps the file's permissions.
SaveTarget AskAboutProtectedTarget(int titleText, const std::string& path)
{
    if (!IsWriteProtected(path))
        return SaveTarget::kFree;
    const std::string text = Utf8Prefix("<" + path + ">\n" + LangText(Text::kFileIsWriteProtectedOverwrite), kOverwriteQuestionMax);
    const int answer = Ui().ShowQuestion(LangText(titleText), text,
                                         {LangText(Text::kOverwrite), LangText(Text::kChooseAnotherName), LangText(Text::kCancel)}, 2);
    if (answer == 0)
        return SaveTarget::kOverwrite;
    return answer == 1 ? SaveTarget::kOtherName : SaveTarget::kCancel;
}

}  // namespace

bool SaveProjectAs(FileWork when)
{
    LogCommand("SaveProjectAs");
    std::string start;
    if (!CurrentProjectPath().empty())
        start = CurrentProjectPath();
    else if (!GetProjectsFolder(start))
        return false;
    std::string path;
    SaveTarget target = SaveTarget::kOtherName;
    while (target == SaveTarget::kOtherName) {
        if (!ChooseProjectFile(Text::kSaveProjectAs, start, path))
            return false;
        target = AskAboutProtectedTarget(Text::kSaveProjectAs, path);
        start = path;   // another name is chosen beside the protected file
    }
    if (target == SaveTarget::kCancel)
        return false;
    if (target == SaveTarget::kFree && ProjectPathExists(path)) {
        const std::string text = Utf8Prefix("<" + path + "> " + LangText(Text::kExistsOverwrite), kOverwriteQuestionMax);
        if (AskProjectQuestion(Text::kSaveProjectAs, text, 1) != 0)
            return false;
    }
    return SaveLiveModel(path, when, [path] {
        SetProjectPath(path);
        RememberProject(path);
    });
}

bool SaveProject(FileWork when)
{
    LogCommand("SaveProject");
    if (CurrentProjectPath().empty())
        return SaveProjectAs(when);
    switch (AskAboutProtectedTarget(Text::kSave, CurrentProjectPath())) {
    case SaveTarget::kOtherName:
        return SaveProjectAs(when);
    case SaveTarget::kCancel:
        return false;
    default:
        return SaveLiveModel(CurrentProjectPath(), when);
    }
}

namespace {

// Closes the project; with `clearModels` false the caller empties the models itself.
bool CloseProjectLeaving(bool clearModels)
{
    LogCommand("CloseProject");
    // The views first: what they store makes the project unsaved. A cancel at either question
    // leaves the views and the project open.
    if (!Ui().QuerySaveModuleViews())
        return false;
    if (LiveModel().GetFlags(ModelFlag::kUnsaved) != 0) {
        const int answer = AskProjectQuestion(Text::kUnsavedChanges, LangText(Text::kProjectHasUnsavedChangesSaveThem), 0);
        if (answer < 0 || (answer == 0 && !SaveProject()))
            return false;
    }
    Ui().CloseModuleViews();
    if (clearModels)
        ClearModels();
    // What was not saved is gone with the model.
    LiveModel().ClearFlags(ModelFlag::kUnsaved);
    Ui().ClearProjectTree();
    projectProperties.name.clear();
    SetProjectPath({});
    Ui().ClearProjectPanels();
    ModelBus().ResetSessionStatistics();
    return true;
}

// Closes the open project and opens the file; the job that loads it frees the closed one first.
bool ReplaceProject(const std::string& path, FileWork when)
{
    if (!CloseProjectLeaving(false))
        return false;
    if (LoadIntoProject(path, when, true))
        return true;
    // A job that did not start left the closed project in the models.
    ClearModels();
    return false;
}

}  // namespace

bool CloseProject() { return CloseProjectLeaving(true); }

bool OpenProject(FileWork when)
{
    LogCommand("OpenProject");
    // The open project stays until a file was chosen: a cancelled chooser changes nothing.
    std::string start;
    std::string path;
    if (!ChooserStart(start) || !ChooseProjectFile(Text::kOpenProject, start, path))
        return false;
    return ReplaceProject(path, when);
}

bool OpenLastProject(const std::string& path, FileWork when)
{
    LogCommand("OpenLastProject");
    return ReplaceProject(path, when);
}

bool NewProject()
{
    LogCommand("NewProject");
    std::string projects;
    if (!GetProjectsFolder(projects))
        return false;
    // The dialog fills the one properties record; the open project keeps its own until the new
    // one is named and the open one closed, so a cancel at either step changes nothing.
    const ProjectProperties open = projectProperties;
    const bool named = Ui().EditProjectProperties(true);
    const ProjectProperties chosen = projectProperties;
    projectProperties = open;
    if (!named || !ProjectNameIsPlain(chosen.name) || !CloseProject())
        return false;
    projectProperties = chosen;
    ModuleFeatures().Reset();
    if (!EnsureFolderExists(projectProperties.folder))
        return false;
    if (projectProperties.name.empty())
        return false;
    std::string path = projectProperties.folder + "/" + projectProperties.name;
    ReplaceFileExtension(path, kProjectExtension);
    SetProjectPath(path);
    RememberProject(path);
    std::string folder = path;
    SplitFolderAndFileName(folder);
    EnsureFolderExists(folder + "/Monitor");
    StartOfflineSegment(LiveModel());
    Ui().RebuildProjectTree();
    return false;
}

void StartOfflineSegment(AllModuleData& model)
{
    constexpr int kOwnSegmentOffline = 5;
    constexpr int kPlaceholderCoupler = 255;
    model.SetOwnSegment(kOwnSegmentOffline);
    model.CreateSegment(kOwnSegmentOffline, kPlaceholderCoupler);
    SetSegmentFlags(model, kOwnSegmentOffline, SegmentFlag::kPlaceholderCoupler);
}
