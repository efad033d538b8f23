// commandpanels.h — the build seam of the command editor: each command family's panel and its conversions between panel and record.
#pragma once

#include "database/codecs/commandrecord.h"

class Fl_Group;

// One family's panel. Build makes the group at the editor's panel area (85, 56, 430, 416),
// filled with default values; the conversions address its children by position. Encode gets
// the record preset to FF FF FF and leaves what it cannot write. A family whose panel makes no
// record has neither conversion.
struct CommandPanelFamily {
    Fl_Group* (*build)() = nullptr;
    void (*encode)(Fl_Group& panel, CommandRecord& record) = nullptr;
    void (*decode)(Fl_Group& panel, const CommandRecord& record) = nullptr;
    // A panel that can act instead of making a record: true when it did, and the editor then
    // neither sends nor stores a record.
    bool (*actInstead)(Fl_Group& panel) = nullptr;
    // True when the panel shows a value its command cannot hold; it has told the user and shows
    // what the command would hold, and OK and the send buttons stop.
    bool (*refusesValues)(Fl_Group& panel) = nullptr;
};

// The family of a category; null while its panel is not built, and the category is then not
// offered. Categories -1 and 0 have no panel and are the editor's own.
const CommandPanelFamily* FindCommandPanelFamily(int category);

// The families built so far, one function each.
CommandPanelFamily DynamicGroupPanelFamily();
CommandPanelFamily ThresholdPanelFamily();
CommandPanelFamily CountingPanelFamily();
CommandPanelFamily ProgrammingPanelFamily();
CommandPanelFamily KeyTablePanelFamily();
CommandPanelFamily KeySendPanelFamily();
CommandPanelFamily DelayedKeySendPanelFamily();
CommandPanelFamily KeyLockPanelFamily();
CommandPanelFamily LockTimePanelFamily();
CommandPanelFamily LedCommandPanelFamily();
CommandPanelFamily LedLevelPanelFamily();
CommandPanelFamily BeepPanelFamily();
CommandPanelFamily StatusCommandPanelFamily();
CommandPanelFamily StatusMessagePanelFamily();
CommandPanelFamily DaliPanelFamily();
CommandPanelFamily PeripheryPanelFamily();
// The actuator families: dimmer outputs, light scenes, motors, relays and regulators.
CommandPanelFamily OutputPanelFamily();
CommandPanelFamily FlickerPanelFamily();
CommandPanelFamily RelativeDimPanelFamily();
CommandPanelFamily LightScenePanelFamily();
CommandPanelFamily MotorPanelFamily();
CommandPanelFamily RelayPanelFamily();
CommandPanelFamily RelayTimerPanelFamily();
CommandPanelFamily RegulatorPanelFamily();
