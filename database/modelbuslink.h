// modelbuslink.h — what a module record asks of the bus: the pending requests it answers and
// drops, and the bus work its read steps start once the model lock is released.
#pragma once

#include <span>

#include "protocol/telegram.h"

// The request-queue calls may run with the model mutex held (the model's lock comes before the
// queue's); every call that may wait for room says so and is never made under the model mutex.
class ModelBusLink {
public:
    virtual ~ModelBusLink() = default;

    // ---- Requests still waiting for an answer. -1 stands for any command or data byte; data1
    // counts only with data0.
    virtual bool IsRequestPending(int segment, int module, int command, int data0, int data1) = 0;
    // Drops the module's requests with that command (-1: every command).
    virtual void RemoveModuleRequests(int segment, int module, int command) = 0;
    // Drops the requests the answer stands for; true when one was waiting.
    virtual bool RemoveAnsweredRequests(int segment, int module, int command, int data0, int data1) = 0;
    // Hands a received telegram to the waiting requests, as the session thread does.
    virtual void MatchAnswer(const Telegram& answer) = 0;
    // The telegrams still queued or deferred for one module of a segment.
    virtual int CountQueuedRequests(int segment, int module) = 0;
    // Per-segment mode: the segment served next; 0 otherwise.
    virtual int ServedSegment() = 0;

    // ---- Storing. A request answered by an acknowledgement; may wait for room.
    virtual void QueueAcknowledgedRequest(const Telegram& request) = 0;
    // The device list request pair (status control, then the list); may wait for room.
    virtual void QueueDeviceListRequest(std::span<const Telegram, 2> pair) = 0;
    // The refused transfer's close, sent before everything else; never waits.
    virtual void PushTransferClose(const Telegram& close) = 0;

    // ---- Bus work after the model lock is released; may wait on the request queue.
    // Asks the module for its I-Port device list and reads the devices.
    virtual void ReadIPortDevices(int segment, int module) = 0;
    // Asks a module that key tables address for its identity.
    virtual void SendIdentityRequest(int segment, int module) = 0;
    // Logs the module in before its devices are read anew.
    virtual void SendEnterProgMode(int segment, int module) = 0;

    // ---- The session. A closed project starts the running session's telegram statistics anew;
    // the connection stays.
    virtual void ResetSessionStatistics() = 0;
};

// The program installs the bus layer's link at start; nullptr uninstalls it. Until one is
// installed every call is logged as an error and does nothing.
void SetModelBusLink(ModelBusLink* link);
ModelBusLink& ModelBus();
// Whether a link is installed (the program's list of seams reports it).
bool ModelBusLinkInstalled();
