// sendrequesthandlers.h — the send-request thread's handlers for requests that need more than one builder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/awakeevent.h"
#include "protocol/sendrequestitem.h"

// All run on the send-request thread. The polling ones post their own kind again, carrying
// their counter or pass in the item, until the model shows the work as done; each gives up,
// with an error where the user waits for it, after a bounded time.

// Ends a module read: leaves programming mode and announces the new data once complete.
void HandleReadComplete(int segment, int module, int counter);
// Ends a programming: leaves programming mode once every write is confirmed; reads the module
// back when asked to. `counter` counts the polls without traffic for the module.
void HandleSendComplete(int segment, int module, int counter);
// Deletes the module on the bus (when connected) and in the project; it stays as an
// unprogrammed component unless it is a bus interface.
void HandleDeleteModule(int segment, int module, bool withBusyText);
void HandleRebootModule(int segment, int module);
// Moves one of two modules that answer to one id to a free id.
void HandleMoveDoubleId(int segment, int module, int id, bool fromComponent);
// Decides the project's 50/200 dimming-step choice from the configuration words of all modules.
void HandleRequestAllProperties();
// Switches every module to 200 dimming steps.
void HandleChangeAllProperties();
// After a coupler confirmed its new segment id: re-addresses the queued requests and moves the
// segment in the model, asking the user before the old segment's records go.
void HandleChangeSegID(int oldSegment, int module, int newSegment);
// Writes a 32-bit value into register P1 of the module's I-Port device of type 140. The value
// is captured when the request is posted (PostSetGZ4C); without one nothing is sent.
void HandleSetGZ4C(const SendRequestItem& item);
// Never waits: false when the mailbox took no request (full or closed), and nothing will be sent.
bool PostSetGZ4C(int segment, int module, int reg, std::int32_t value);
// The change-stamp check before programming: pass 0 asks the module for its stamp, pass 1
// compares it with the project's and programs, or lets the user decide when they differ.
void HandleSyncAndSend(const SendRequestItem& item);
// Finishes the deletion of a whole segment.
void HandleCheckKillCount(const SendRequestItem& item);
// The fixed coupler procedure on group 3 of segment 3.
void HandleDebugRequest();

// The text an AwakeCode::kInformation event hands over; the event no longer owns it.
std::unique_ptr<std::string> TakeAwakeText(AwakeEvent& event);

// Waits of the handlers; tests make them pass at once. Empty restores real sleeping.
void SetHandlerSleep(std::function<void(int ms)> sleep);
