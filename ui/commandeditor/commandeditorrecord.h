// commandeditorrecord.h — the edited record and the editor's panel: a record decoded into its family's panel, the panel encoded back, and the check that refuses a panel.
#pragma once

#include "database/codecs/commandrecord.h"

// Selects the record's family in the category choice, builds its panel and shows the
// parameters. A record whose family is not offered opens on "none" and is kept: encoding
// gives it back until another category is picked. False for null and before the editor's
// first use.
bool DecodeCommandToEditor(const CommandRecord* record);
// The record of the chosen category and panel; it becomes the stored record.
bool EncodeCommandFromEditor(CommandRecord& record);
// A category was picked, or the editor opens anew: a record kept by the last decoding is given
// back no more.
void ForgetKeptCommandRecord();

// True when the shown panel holds a value its command cannot hold, or is not complete; the user
// has been told, and OK and the send buttons stop.
bool CommandPanelRefuses();
