// doubleid.h — one module id answered by two components, or one component known under two ids.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "common/awakeevent.h"

struct UnprogComponent;

// The serial bytes an AwakeCode::kComponentQuestion event hands over; the event no longer owns them.
std::unique_ptr<std::array<std::uint8_t, 6>> TakeDoubleIdSerial(AwakeEvent& event);

// Runs on the send-request thread while the answer bookkeeping holds double-id records: asks
// each disputed id for its identity five times, more than a second apart, then judges who
// answered. Two components that both answer reliably leave the second as an unprogrammed
// component and ask the user; a module record the bus does not confirm is dropped and its id
// asked anew. Posts itself again while a record is not done.
void InvestigateDoubleId();

// Drops every module that holds fewer than three known items, cancels what waits for it and
// asks its id anew.
void CheckDoubleId();

// The user takes a component over as a module: the modules that carry the same serial are
// closed, dropped when their identity came from the bus, and their ids asked anew. Either the
// serial (five bytes) or the component is given; skipId 0 skips the module being looked at.
void SendVerifyDoubleId(int segment, int module, int skipId, const std::optional<std::array<std::uint8_t, 5>>& serial,
                        const UnprogComponent* component);

// The clock of the request spacing, in ticks of 100 ns. Tests install their own; an empty
// function restores the system's.
void SetDoubleIdClock(std::function<std::int64_t()> now);
