// kivprojectexports.cpp — the project command that writes the module list as dBase III tables.
#include <memory>
#include <string>
#include <vector>

#include "common/filehelper.h"
#include "common/filejobs.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/projectfiles/kivprojectexports.h"
#include "database/exports/flatexports.h"
#include "database/projectfiles/projectfilestexts.h"

// Settles a file name with the user, then hands the writing of the tables to a file job whose end
// step reports the result. Dismissing the chooser returns false before a job exists. The job reads
// the live model, not the saved copy, so unsaved changes are exported too.
bool ExportDbf(int segment, int module)
{
    FILE_LOG->info("ExportDbf");
    std::string start;
    if (!ChooserStart(start))
        return false;
    // An open project's path such as /p/house.kve becomes the suggestion /p/house.dbf; a start
    // without .kve passes unchanged.
    if (const std::size_t at = start.find(".kve"); at != std::string::npos)
        start = start.substr(0, at) + ".dbf";
    const std::optional<std::string> chosen = Ui().ChooseFile(LangText(Text::kExportAsDBase_2140), "*.dbf", start);
    if (!chosen || chosen->empty())
        return false;
    std::string base = *chosen;
    ReplaceFileExtension(base, std::nullopt);
    // Both results are shared because the job can outlive this call: the work fills them and the
    // end step reads them afterwards.
    auto written = std::make_shared<std::vector<std::string>>();
    auto why = std::make_shared<std::string>();
    return RunFileJob(
        Text::kExportingTheProjectAsDBase,
        [segment, module, base, written, why](JobProgress& progress) {
            return ExportDbfFiles(LiveModel(), segment, module, base, written.get(), why.get(), &progress);
        },
        [written, why](bool done, bool cancelled) {
            // Tested before done, so a cancelled export shows neither the success nor the error
            // box.
            if (cancelled)
                return;
            if (done) {
                // The user hears which tables were written, or that there was nothing to write.
                std::string files;
                for (const std::string& path : *written)
                    files += path + "\n";
                Ui().ShowMessageBox(MessageKind::Information, LangText(written->empty() ? Text::kNoModulesNoFileWritten : Text::kExportFinished), files);
                return;
            }
            Ui().ShowMessageBox(MessageKind::Error, LangText(Text::kExportFailed), *why);
        });
}
