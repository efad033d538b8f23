// programmingpanel.cpp — the programming-commands panel: raw telegram bytes typed in hexadecimal for the send button, and programming mode for the source.
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

#include "common/languagetext.h"
#include "database/codecs/commandcodec.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"

namespace {

// Fifteen groups "XX" with a blank between them fill it exactly; the terminator is counted.
constexpr int kProgrammingFieldBytes = 45;

void OnProgrammingBytesChanged(Fl_Widget* field, void* statusLabel)
{
    auto* status = static_cast<KIVLabel*>(statusLabel);
    const bool sendable = IsSendableRawByteCount(CountHexGroups(static_cast<Fl_Input*>(field)->value()));
    status->copy_label(sendable ? "" : LangText(Text::kEnter3Or7Or15).c_str());
    status->redraw();
}

Fl_Group* BuildProgrammingCommandPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    auto* heading = new KIVLabel(90, 64, 150, 18, nullptr);
    heading->copy_label(LangText(Text::kCounter_1445).c_str());
    auto* field = new KIVInput(90, 82, 420, 18);
    field->hint = "XX XX XX XX XX XX XX XX XX XX XX XX XX XX XX";
    field->maxBytes = kProgrammingFieldBytes;
    field->when(FL_WHEN_CHANGED);
    auto* status = new KIVLabel(90, 106, 150, 18, "");
    status->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    field->callback(OnProgrammingBytesChanged, status);
    // The send button reads the field while this panel is shown.
    CommandEditor().ui.okButton->user_data(field);
    auto* progMode = new Fl_Button(90, 130, 150, 18);
    progMode->copy_label(LangText(Text::kEnterProgMode).c_str());
    progMode->callback(EnterProgModeOfSource);
    // A group has no one module to put into programming mode.
    if (CommandEditor().group)
        progMode->deactivate();
    return panel;
}

}  // namespace

CommandPanelFamily ProgrammingPanelFamily()
{
    // The raw bytes make no record: the editor's send button sends them.
    return {BuildProgrammingCommandPanel, nullptr, nullptr};
}
