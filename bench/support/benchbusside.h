// benchbusside.h — what the bus benchmarks share: their own user folders and the screen's part.
#pragma once

// Points the user folders and the working folder at a fresh temporary folder, removed at exit, so
// a benchmark's logs and settings never reach the real home folder or the folder it was started
// in; called once, before anything logs. False when no folder could be made.
bool MoveUserFoldersToTemporary(const char* pattern);

// The user-interface tick's part: empties the mailboxes the bus threads fill for the screen.
void DrainScreenMailboxes();
