// statusrequests.cpp — the status window's request schedule, its statistics blocks and its button commands.
#include "buscommunication/statusrequests.h"

#include "buscommunication/requestqueue.h"
#include "common/ownsender.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/access/parameteraccess.h"
#include "protocol/commandcodes.h"
#include "protocol/commandframe.h"
#include "telegramtexts/moduleidentity.h"

namespace {

// Turns the ticks of a module's status window into bus requests. Update does not queue anything
// itself: GatherDue and RequestStatusBlocks add one closure per telegram to the caller's list, and
// the requests reach the global queue when those closures run. Button commands bypass the
// schedule, clear the waiting status requests and enter the queue directly. Both paths build their
// frames with StatusTelegram.
constexpr std::uint8_t kStatisticsRequest = 0xFD;
constexpr int kStatisticsMatchMode = MatchMode::kDataByte6Sub | MatchMode::kDataByte7Same;
constexpr int kLastScheduledTick = 60;

constexpr std::uint8_t kStatisticsBlocks[] = {1, 4, 21, 24, 27, 51, 54, 57};
constexpr std::uint8_t kFurtherStatisticsBlocks[] = {81, 84};

void GatherFront(GatheredRequests& requests, const Telegram& telegram, int matchMode, std::uint16_t matchValue)
{
    // The telegram is captured by value because the closure outlives the temporary frame it was
    // built from.
    requests.push_back([telegram, matchMode, matchValue] {
        GlobalRequestQueue().PushFront(telegram, matchMode, matchValue, 0);
    });
}

}  // namespace

Telegram StatusTelegram(int segment, int module, bool command, std::uint8_t code, std::uint8_t byte6,
                        std::uint8_t byte7)
{
    return FinalisedFrame8(OwnSender(), segment, module, command ? kHeaderAnswerWanted : 0, code, byte6, byte7);
}

ModuleStatusRequests::ModuleStatusRequests(int segment, int module) : segment_(segment), module_(module)
{
    LookUpIdentity();
}

bool ModuleStatusRequests::LookUpIdentity()
{
    // Once found, the identity is kept for the life of the object, so a later change in the model
    // is not picked up here.
    if (!identity_)
        identity_ = GetModuleIdentity(LiveModel(), segment_, module_);
    return identity_.has_value();
}

void ModuleStatusRequests::Update(GatheredRequests& requests)
{
    // Starting from a fresh record means that whatever GetPPortConfig leaves unset holds its
    // default and not the value of the previous tick.
    pport_ = PPortRecord{};
    GetPPortConfig(LiveModel(), segment_, module_, pport_);
    RequestQueue& queue = GlobalRequestQueue();
    const bool owesAnswer = queue.IsPending(segment_, module_, false, Command::kStatusControl, -1, -1) ||
                            queue.IsPending(segment_, module_, false, Command::kMotorPosition, -1, -1);
    // The tick advances below even when this is skipped, so requests due on a skipped tick are not
    // made up on the next one.
    if (identity_ && !owesAnswer)
        GatherDue(tick_, requests);
    // Ticks 60 and 120 both fall through to the statistics blocks and start again at 1. From tick
    // 1, the sixtieth call is therefore the one that asks for the blocks.
    if (tick_ < kLastScheduledTick) {
        ++tick_;
        return;
    }
    tick_ = 0;
    RequestStatusBlocks(requests);
    tick_ = 1;
}

void ModuleStatusRequests::GatherDue(int tick, GatheredRequests& requests)
{
    // The identity is dereferenced unchecked: Update calls this only when it is known.
    const std::int32_t firmware = identity_->GetFirmwareDate();
    const bool motorsDriven = pport_.relayPart != 0 && pport_.sensorKind == 0 && pport_.motorPositioning != 0;
    const auto ask = [&](std::uint8_t code, std::uint8_t byte6, std::uint8_t byte7) {
        GatherFront(requests, StatusTelegram(segment_, module_, false, code, byte6, byte7), MatchMode::kHoldAfterEcho, 1);
    };
    // The intervals overlap: with recent enough firmware, tick 30 gathers all four requests down
    // to the kFreshTick test, while tick 7 gathers none.
    if (tick % 2 == 0 && firmware >= kFirstWithLampStates)
        ask(Command::kStatusControl, 0xFE, 0);
    if (tick % 5 == 0 && firmware >= kFirstWithStatusClock)
        ask(Command::kStatusControl, 0xFD, 0);
    if (tick % 15 == 0 && firmware >= kFirstWithOutputLevels)
        ask(Command::kStatusControl, 0xFB, 1);
    if (tick % 15 == 0 && firmware > kFirstWithIPort)
        ask(Command::kStatusControl, 0xFB, 2);
    // Ticks 1 to 60 are never multiples of 120, so the requests below go out only on the fresh
    // tick after construction or Restart.
    if (tick % kFreshTick != 0)
        return;
    if (pport_.relayPart != 0 || pport_.sensorPart != 0)
        ask(Command::kStatusControl, 0xFA, 0);
    if (motorsDriven && pport_.shutterMode1To4 != 0)
        ask(Command::kMotorPosition, 0xE3, 0);
    if (motorsDriven && pport_.shutterMode5To8 != 0)
        ask(Command::kMotorPosition, 0xE7, 0);
}

void ModuleStatusRequests::RequestStatusBlocks(GatheredRequests& requests)
{
    // Update calls this whether or not the identity is known, so the check is needed here as well.
    if (!identity_ || !identity_->HasStatusCounters())
        return;
    // One statistics request still pending holds back the whole round, so rounds do not pile up
    // for a slow module.
    if (GlobalRequestQueue().IsPending(segment_, module_, false, Command::kCounter, kStatisticsRequest, -1))
        return;
    const auto ask = [&](std::uint8_t block) {
        GatherFront(requests, StatusTelegram(segment_, module_, false, Command::kCounter, kStatisticsRequest, block),
                    kStatisticsMatchMode, 0);
    };
    for (std::uint8_t block : kStatisticsBlocks)
        ask(block);
    // Firmware from this date on is asked for ten blocks, older firmware for eight.
    if (identity_->GetFirmwareDate() >= kFirstWithFurtherCounters)
        for (std::uint8_t block : kFurtherStatisticsBlocks)
            ask(block);
}

void SendStatusCommand(int segment, int module, std::uint8_t code, std::uint8_t byte6, std::uint8_t byte7,
                       std::optional<std::array<std::uint8_t, 2>> followUp)
{
    RequestQueue& queue = GlobalRequestQueue();
    // The removal has to come before the additions: the follow-up is itself a kStatusControl
    // request and would be taken out along with the old ones.
    queue.RemoveModuleRequests(segment, module, Command::kStatusControl);
    queue.RemoveModuleRequests(segment, module, Command::kMotorPosition);
    queue.AddDeferred(StatusTelegram(segment, module, true, code, byte6, byte7), MatchMode::kHoldAfterEcho, 1, 0);
    if (followUp)
        queue.TryPushFront(StatusTelegram(segment, module, true, Command::kStatusControl, (*followUp)[0], (*followUp)[1]),
                           MatchMode::kHoldAfterEcho, 1, 0);
}

void RemoveStatusRequests(int segment, int module)
{
    RequestQueue& queue = GlobalRequestQueue();
    // This reaches the queue only. Closures still waiting in a GatheredRequests list are untouched
    // and queue their telegrams when run.
    for (std::uint8_t command : {Command::kCounter, Command::kMotorPosition, Command::kStatusControl})
        queue.RemoveModuleRequests(segment, module, command);
}
