// kivprojectsettings.cpp — the project settings command: folder, name, mains option and dimming steps.
#include <array>
#include <vector>

#include "common/filehelper.h"
#include "common/langformat.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojectquestions.h"
#include "database/projectfiles/kivprojects.h"
#include "database/projectfiles/kivprojectsettings.h"
#include "database/modelbusoperations.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "database/projectfiles/projectfilestexts.h"
#include "protocol/sendrequestkind.h"

namespace {

// Modes 0 and 1 put one step count on every module (200 and 50 steps); mode 2 leaves the choice to
// each module and writes nothing to them.
constexpr int kStepModePerModule = 2;

// Only answer 0 counts as consent; any other result makes the caller put the old value back.
bool Confirmed(const std::string& text)
{
    return AskProjectQuestion(Text::kProjectProperties, text, 1) == 0;
}

// Folder "/p" and name "a" give "/p/a.kve".
std::string ProjectFilePath(const std::string& folder, const std::string& name)
{
    std::string path = folder + "/" + name;
    ReplaceFileExtension(path, ".kve");
    return path;
}

// Moving the folder: only when confirmed, on the same drive, and when the move succeeds.
void ApplyFolder(const ProjectProperties& old)
{
    // The dialog has already written the new values here; `old` is the copy taken before it, so a
    // refusal is undone by copying the field back.
    ProjectProperties& p = projectProperties;
    if (p.folder == old.folder)
        return;
    // Only the first characters are compared, so "C:/a" and "D:/a" differ. An empty folder on
    // either side never counts as the same drive.
    const bool sameDrive = !p.folder.empty() && !old.folder.empty() && p.folder[0] == old.folder[0];
    if (Confirmed(LangText(Text::kMoveProjectToNewFolder)) && sameDrive && RenameFileOrFolder(old.folder, p.folder, true))
        SetProjectPath(ProjectFilePath(p.folder, p.name));
    else
        p.folder = old.folder;
}

// Renaming the file: a project without a name so far just takes the new one.
void ApplyName(const ProjectProperties& old)
{
    ProjectProperties& p = projectProperties;
    // Without a name there is no project file, so the path becomes empty as well.
    if (p.name.empty()) {
        SetProjectPath({});
        return;
    }
    const std::string path = ProjectFilePath(p.folder, p.name);
    // Nothing exists on disk under an empty name, so there is nothing to ask or rename.
    if (old.name.empty()) {
        SetProjectPath(path);
    } else if (old.name != p.name) {
        // Both paths use the current folder, so this must run after ApplyFolder has settled where
        // the file lies.
        if (Confirmed(LangText(Text::kRenameProjectFile)) && RenameFileOrFolder(ProjectFilePath(p.folder, old.name), path, false))
            SetProjectPath(path);
        else
            p.name = old.name;
    }
}

// True when every configuration word took the new mains option.
bool ApplyMains(const ProjectProperties& old)
{
    ProjectProperties& p = projectProperties;
    if (p.mains50Hz == old.mains50Hz)
        return false;
    if (!Confirmed(FormatLangText(Text::kSwitchEveryModuleToHzMains, p.mains50Hz ? 50 : 60))) {
        p.mains50Hz = old.mains50Hz;
        return false;
    }
    // The option handed over is the reverse of the property: true asks for 60 Hz.
    if (SetProjectOption(LiveModel(), p.mains50Hz == 0))
        return true;
    Ui().ShowMessageBox(MessageKind::Warning, LangText(Text::kNotEveryModuleSupportsThisSetting), {});
    // The property goes into the file header, so it must not keep a value the modules did not
    // take.
    p.mains50Hz = old.mains50Hz;
    return false;
}

// True when the modules' step bits were set to the new mode.
bool ApplyStepMode(const ProjectProperties& old)
{
    ProjectProperties& p = projectProperties;
    if (p.stepMode == old.stepMode)
        return false;
    const std::string text = p.stepMode == kStepModePerModule ? LangText(Text::kSetDimmingStepsPerModule) : FormatLangText(Text::kSwitchEveryModuleToDimmingSteps, p.stepMode == 1 ? 50 : 200);
    // Gives false so that each refusing branch can restore the mode and return in one statement.
    const auto keepOld = [&] {
        p.stepMode = old.stepMode;
        return false;
    };
    const auto refuse = [&](int textNo) {
        Ui().ShowMessageBox(MessageKind::Warning, LangText(textNo), {});
        return keepOld();
    };
    if (!Confirmed(text))
        return keepOld();
    // The new mode stays in the project properties, but no step bit changes, so there is nothing
    // to program.
    if (p.stepMode == kStepModePerModule)
        return false;
    // Only 200 steps need support from every module; 50 steps are not checked.
    if (p.stepMode == 0 && !AllModulesSupportConfigBit14(LiveModel()))
        return refuse(Text::kNotEveryModuleSupports200Steps);
    if (HasOpenKeyViewForConfigBit14(LiveModel(), p.stepMode))
        return refuse(Text::kKeyViewsMustBeClosedFirst);
    // Mode 2 has returned above, so the mode itself serves as the bit value: 0 for 200 steps, 1
    // for 50.
    SetConfigBit14(LiveModel(), -1, -1, p.stepMode);
    return true;
}

}  // namespace

// The lists are taken under the lock; the blocking posts come after it.
void PostProgrammingRequests()
{
    if (!IsBusConnected())
        return;
    AllModuleData& model = LiveModel();
    std::array<std::uint8_t, kLastSegmentId> segments{};
    const int segmentCount = GetSegmentIdsLocked(model, SegmentFlag::kProgrammingPending, segments);
    std::vector<SendRequestItem> requests;
    for (int i = 0; i < segmentCount; ++i) {
        const int id = segments[static_cast<std::size_t>(i)];
        // The own segment is addressed as 0: with own segment 3, id 3 gives address 0 while id 5
        // stays 5. The model lookup below still needs the real id.
        const std::uint8_t address = static_cast<std::uint8_t>(id == model.OwnSegment() ? 0 : id);
        std::array<std::uint8_t, kModuleSlotCount> modules{};
        const int moduleCount =
            GetModuleIdsLocked(model, id, ModuleFlag::kHasItemsToWrite, ModuleFlag::kWriting, modules);
        for (int m = 0; m < moduleCount; ++m)
            requests.push_back({SendRequestKind::EnterProgMode, address,
                                modules[static_cast<std::size_t>(m)], 2, 0});
    }
    for (const SendRequestItem& request : requests)
        SendRequestMailbox.Push(request);
}

// The dialog edits projectProperties directly. Each Apply function then compares one field with
// the old copy, carries the change out or restores the field. Only changes to the contents lead to
// programming requests and the unsaved mark.
bool EditProjectSettings()
{
    static auto log = FileLogger("kivprojects");
    log->info("EditProjectSettings");
    log->flush();
    const ProjectProperties old = projectProperties;
    if (!Ui().EditProjectProperties(false))
        return false;
    // A refused name must be replaced before ApplyFolder and ApplyName build paths from it.
    if (!ProjectNameIsPlain(projectProperties.name))
        projectProperties.name = old.name;
    ApplyFolder(old);
    ApplyName(old);
    bool changed = projectProperties.checkOption != old.checkOption;
    // The call stands left of the `||` so that it runs even when something has already changed;
    // the other way round it would be skipped.
    changed = ApplyMains(old) || changed;
    changed = ApplyStepMode(old) || changed;
    // A folder move or rename alone ends here without the unsaved mark: LoadProjectFile takes both
    // from the path, not from the contents.
    if (!changed)
        return true;
    PostProgrammingRequests();
    Ui().RefreshModuleViews();
    LiveModel().SetFlags(ModelFlag::kUnsaved);
    Ui().SetTitle(MarkTitleChanged(Ui().Title()));
    return true;
}
