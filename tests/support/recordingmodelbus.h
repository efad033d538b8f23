// recordingmodelbus.h — a model bus link that hands the request-queue calls to the live queue
// but only records the bus work the model starts, so a test sees the model's own steps.
#pragma once

#include <string>
#include <vector>

#include <fmt/format.h>

#include "buscommunication/modelbusrequests.h"

// Stands in for the model's bus link while it exists. Calls that ask about or change the request
// queue go straight to the live link, so their effects and answers are real. The three calls that
// start bus work are only written to a list of texts, and nothing is sent for them. That list has
// no lock, so only one thread at a time may fill or read it.
class RecordingModelBus final : public ModelBusLink {
public:
    RecordingModelBus() { SetModelBusLink(this); }
    // Puts back the live link, not whichever link was set before, so two of these must not be
    // nested.
    ~RecordingModelBus() override { SetModelBusLink(&LiveModelBusLink()); }
    // The link is registered by address; a copy's destructor would unhook the original while it is
    // still in use.
    RecordingModelBus(const RecordingModelBus&) = delete;
    RecordingModelBus& operator=(const RecordingModelBus&) = delete;

    bool IsRequestPending(int segment, int module, int command, int data0, int data1) override
    {
        return Live().IsRequestPending(segment, module, command, data0, data1);
    }
    void RemoveModuleRequests(int segment, int module, int command) override
    {
        Live().RemoveModuleRequests(segment, module, command);
    }
    bool RemoveAnsweredRequests(int segment, int module, int command, int data0, int data1) override
    {
        return Live().RemoveAnsweredRequests(segment, module, command, data0, data1);
    }
    void MatchAnswer(const Telegram& answer) override { Live().MatchAnswer(answer); }
    int CountQueuedRequests(int segment, int module) override { return Live().CountQueuedRequests(segment, module); }
    int ServedSegment() override { return Live().ServedSegment(); }
    void QueueAcknowledgedRequest(const Telegram& request) override { Live().QueueAcknowledgedRequest(request); }
    void QueueDeviceListRequest(std::span<const Telegram, 2> pair) override { Live().QueueDeviceListRequest(pair); }
    void PushTransferClose(const Telegram& close) override { Live().PushTransferClose(close); }

    void ReadIPortDevices(int segment, int module) override { Record("ReadIPortDevices", segment, module); }
    void SendIdentityRequest(int segment, int module) override { Record("SendIdentityRequest", segment, module); }
    void SendEnterProgMode(int segment, int module) override { Record("SendEnterProgMode", segment, module); }
    void ResetSessionStatistics() override { Live().ResetSessionStatistics(); }

    // "ReadIPortDevices S5 M31" and so on, in call order.
    std::vector<std::string> calls;

private:
    // Names the live link directly, since asking for the link currently set would lead back to
    // this object.
    static ModelBusLink& Live() { return LiveModelBusLink(); }
    void Record(const char* what, int segment, int module) { calls.push_back(fmt::format("{} S{} M{}", what, segment, module)); }
};
