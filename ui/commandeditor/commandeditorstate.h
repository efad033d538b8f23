// commandeditorstate.h — the one command editor's state that its panels read: whose command it edits, for which target, and the window's fixed children.
#pragma once

#include <array>
#include <string>

#include "database/codecs/commandrecord.h"
#include "telegramtexts/moduleidentity.h"

class Fl_Box;
class Fl_Button;
class Fl_Check_Button;
class Fl_Group;
class Fl_Window;
class KIVIndexChoice;
class KIVLabel;

inline constexpr int kCommentLabelCount = 12;

// The editor's window and the children its callbacks find again; null before the first use.
struct CommandEditorWindow {
    Fl_Window* window = nullptr;
    Fl_Box* caption = nullptr;
    KIVIndexChoice* categories = nullptr;
    Fl_Button* okButton = nullptr;        // OK in slot mode, the send button for the program as source
    Fl_Check_Button* answerCheck = nullptr;
    Fl_Button* testButton = nullptr;
    KIVLabel* unavailableNote = nullptr;
    std::array<KIVLabel*, kCommentLabelCount> commentLabels{};
    Fl_Group* panel = nullptr;            // the category's panel; null while the category has none
};

struct CommandEditorState {
    int sourceSegment = 0;
    int sourceModule = 0;
    int targetSegment = 0;   // 0: the project's own segment
    int targetNumber = 0;    // module id, or group number
    bool group = false;
    int flags = 0;           // CommandEditorFlag
    std::string sourceName;
    std::string targetName;
    // The target's identity; for a group the member with the oldest firmware, for a target the
    // project does not know a placeholder that passes every firmware gate.
    ModuleIdentity targetIdentity;
    bool fiftySteps = true;   // the target dims in 50 steps, else 200
    CommandRecord stored = kEmptyCommandRecord;   // decoded or encoded last; kept between uses
    bool open = false;
    bool cancelled = false;
    CommandEditorWindow ui;
};

// The editor's state, for the whole run.
CommandEditorState& CommandEditor();

// Whether the program itself is the source (the editor then sends what it edits).
bool CommandEditorIsProgramSource();
