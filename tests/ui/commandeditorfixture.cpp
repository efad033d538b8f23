// commandeditorfixture.cpp — set-up and tear-down of the command-editor tests.
#include "tests/ui/commandeditorfixture.h"

#include <FL/Fl_Window.H>

#include "buscommunication/requestqueue.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "kivelements/modelqueries.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/modellinks.h"
#include "tests/ui/programservices.h"
#include "tests/ui/uievents.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/programseams.h"
#include "ui/sendrequeststart.h"

namespace {

bool EditorFixtureConnected() { return true; }

// The editor window is built once and keeps the words of the texts loaded then; a test before
// may have built it with the shipped texts, where these tests look for the fixture's, and a test
// after may look for the shipped ones.
void DropEditorWindow()
{
    CommandEditorWindow& ui = CommandEditor().ui;
    if (!ui.window || CommandEditor().open)
        return;
    delete ui.window;
    ui = {};
}

}  // namespace

void CommandEditorFixture::SetUp()
{
    StartUi(kLightTheme);
    UseFixtureLanguageTexts();
    DropEditorWindow();
    LiveModel().Clear();
    savedOwnSegment_ = OwnSegmentId();
    LiveModel().SetOwnSegment(kCommandEditorSegment);
    savedBusId_ = Settings().vekPlusId;
    Settings().vekPlusId = 1;
    InstallProgramServices();
    SetModelQueries({EditorFixtureConnected, nullptr});
    GlobalRequestQueue().Clear();
    CommandEditor().stored = kEmptyCommandRecord;   // the editor keeps it for the run
    EditorInputs() = {};                            // and the values typed last
}

void CommandEditorFixture::TearDown()
{
    CommandEditorWindow& ui = CommandEditor().ui;
    if (ui.window)
        ui.window->hide();
    if (ui.categories && ui.categories->SelectValue(CommandCategory::kNone) != 0)
        ui.categories->do_callback();
    GlobalRequestQueue().Clear();
    StopSendRequestThread();
    RemoveProgramServices();
    InstallLiveModelLinks();
    Settings().vekPlusId = savedBusId_;
    LiveModel().Clear();
    SetOwnSegmentId(savedOwnSegment_);
    Pump(0.01);
    DropEditorWindow();
}
