// benchbusside.h — what the bus benchmarks share: their own user folders, the screen's part and their sessions.
#pragma once

#include <string>

#include "buscommunication/busconnection.h"

// Points the user folders and the working folder at a fresh temporary folder, removed at exit, so
// a benchmark's logs and settings never reach the real home folder or the folder it was started
// in; called once, before anything logs. False when no folder could be made.
bool MoveUserFoldersToTemporary(const char* pattern);

// The user-interface tick's part: empties the mailboxes the bus threads fill for the screen.
void DrainScreenMailboxes();

// Sessions as the connect dialog makes them: over the coupler behind the named adapter, and to
// the loopback gateway on its port with the simulated gateway's login.
SessionFactory CouplerSessionFactory(const std::string& adapter);
SessionFactory GatewaySessionFactory(int port);
