// keytablepanel.cpp — the key-table command of pseudo-module 2: the number of the key table to switch to.
#include <optional>
#include <string>

#include <FL/Fl_Group.H>

#include "common/languagetext.h"
#include "database/codecs/commandcodec.h"
#include "kivelements/inputdouble.h"
#include "kivelements/kivinput.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"

namespace {

// Offers a panel with a single number field, preset to 1, and converts between that field and the
// command record. The field must stay the panel's first child, as encoding and decoding fetch it
// by position 0.
Fl_Group* BuildKeyTablePanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    auto* number = new KIVInput(170, 64, 90, 18);
    number->copy_label(LangText(Text::kService_1485).c_str());
    number->numeric = true;
    number->value("1");
    return panel;
}

void EncodeKeyTablePanel(Fl_Group& panel, CommandRecord& record)
{
    const auto& field = static_cast<const Fl_Input&>(*panel.child(0));
    // An empty field is passed on as no number at all, so the codec can tell it from a typed 0. A
    // typed value loses its decimals in the cast.
    record = EncodeKeyTableCommand(field.size() == 0 ? std::nullopt
                                                     : std::optional<int>(static_cast<int>(GetInputDouble(&field, 0))));
}

void DecodeKeyTablePanel(Fl_Group& panel, const CommandRecord& record)
{
    static_cast<Fl_Input&>(*panel.child(0)).value(std::to_string(DecodeKeyTableNumber(record)).c_str());
}

}  // namespace

CommandPanelFamily KeyTablePanelFamily()
{
    return {BuildKeyTablePanel, EncodeKeyTablePanel, DecodeKeyTablePanel};
}
