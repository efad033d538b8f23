// commandeditorstate.cpp — the one command editor's state, kept for the whole run.
#include "ui/commandeditor/commandeditorstate.h"

#include "database/codecs/commandcategories.h"

CommandEditorState& CommandEditor()
{
    static CommandEditorState state;
    return state;
}

bool CommandEditorIsProgramSource()
{
    return (CommandEditor().flags & CommandEditorFlag::kProgramSource) != 0;
}
