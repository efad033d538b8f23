// connectionstate.h — whether the program is online, as the connection manager reports it.
#pragma once

// Answers whether a session exists, its thread runs and it reports a connection.
using ConnectionQuery = bool (*)();

// The connection manager installs its query; nullptr restores the default (offline).
void SetConnectionQuery(ConnectionQuery query);

// True while the bus is connected; false until a query is installed.
bool IsConnected();
