// busconnection.h — the current bus session, its thread, connecting, disconnecting and reconnecting.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "buscommunication/sessionbase.h"
#include "common/awakeevent.h"

// The session of the chosen transport, made unconnected; the connection settings fill it in.
// Without a factory ConnectBus makes the session from the connection defaults.
using SessionFactory = std::function<std::shared_ptr<SessionBase>()>;
void SetSessionFactory(SessionFactory factory);

// The reconnection runs ReconnectTimerCallback on the program's user-interface timer.
// Removes a pending reconnection; only the user-interface thread owns the timer, elsewhere nothing.
void RemoveReconnectTimer();

// Takes the session's AwakeCode::kArmReconnectTimer on the user-interface tick and arms the
// reconnection timer: 0.5 s after a link that was up, then 1 s and from then on 2 s from the
// start of each attempt that failed; true when the event was the session's and has been handled.
bool HandleSessionAwakeEvent(const AwakeEvent& event);

// The session every thread uses; null while offline. The copy keeps it alive.
std::shared_ptr<SessionBase> CurrentSession();

// The option word the next ConnectBus puts into the model flags.
void SetConnectionOptionWord(std::uint32_t options);
std::uint32_t ConnectionOptionWord();

// ---- The user-interface thread
// Makes the session and starts its thread, unless a connected one exists.
void ConnectBus();
// Ends a running scan or clearing, stops the thread, joins it and drops the session.
void DisconnectBus();
// Clears the queues of a running session and waits until it is back online or lost.
void CancelBusScan();
// After a lost link: a new session until one connects or the user disconnects. The project
// keeps what was read and its components; the new session checks the modules seen before.
void ReconnectTimerCallback();

// ---- Any thread
bool IsConnected();
// Starts the telegram statistics anew while a session thread runs; nothing otherwise.
void ResetRunningSessionTiming();
// The current session's WaitForState; returns at once without a session.
void WaitForState(std::uint32_t mask);
// 0 when not connected.
int GetInterfaceId();
// The program's own bus id stands in for a bus interface that was deleted from the project.
void UseOwnIdAsInterface();
// The interface's identity while connected with an interface id 1..254.
std::optional<ModuleIdentity> GetInterfaceIdentity();

// ---- Module reads (user-interface thread)
// Marks the items of segment (-1 all) and module (-1 all of the segment) for reading. True when
// the running read scan takes them; false when the read scan was asked for (or not connected).
bool StartModuleRead(int segment, int module, int selector);
// Asks a connected session, online or reading, for the read scan (the segment scan in a project
// without segments).
void StartReadScan();

// ---- Any thread
bool IsModuleReadRunning();
// The receive interpretation saw the interface alive: restarts the session's interface timer.
void StampInterfaceTime();
