// editorcommands.h — what the command editor sends at once: an edited record or raw programming bytes from the program, and a slot's record as a test.
#pragma once

#include "database/codecs/commandcodec.h"
#include "database/codecs/commandrecord.h"

// The addressee of the editor's telegrams; segment 0 or the own segment id is the own segment.
struct EditorCommandTarget {
    int segment = 0;
    int number = 0;   // module id, or group number when group is set
    bool group = false;
};

// Every telegram goes from the program's own bus id to the head of the request queue. answer:
// the telegram asks for an acknowledgement and the queue waits for it.

// The record as an 8-byte telegram. An empty record (code FF) is not sent: false.
bool SendEditorRecord(const EditorCommandTarget& target, const CommandRecord& record, bool answer);
// 3, 7 or 15 bytes from byte 5 on, as an 8-, 12- or 20-byte telegram; other counts send nothing
// (false). A telegram that fails the frame check is still sent, but waits for no answer.
bool SendEditorRawBytes(const EditorCommandTarget& target, const RawCommandBytes& raw, bool answer);
// A slot's record tried on its target: a module acknowledges it, a group answers nothing.
bool TestSendEditorRecord(const EditorCommandTarget& target, const CommandRecord& record);
