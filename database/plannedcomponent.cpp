// plannedcomponent.cpp — placeholders for modules planned offline, with serials no real component has.
#include "database/plannedcomponent.h"

#include <algorithm>
#include <set>

#include "database/allmoduledata.h"
#include "database/moduleflags.h"
#include "protocol/commandcodes.h"

namespace {

// Planned serials count down from here; real serials of a day stay far below.
constexpr int kFirstPlannedCounter = 0xFFFE;
constexpr int kLastPlannedCounter = 0xAA00;

constexpr std::uint8_t kPlannedAnswerTail1 = 0x04;
constexpr std::uint8_t kPlannedAnswerTail2 = 0x35;

// The counter of a serial of this day (bytes year - 1990, month, day, counter high, low), or -1.
int CounterOfDay(std::span<const std::uint8_t, 5> serial, std::span<const std::uint8_t, 3> day)
{
    if (!std::ranges::equal(serial.first<3>(), day))
        return -1;
    return serial[3] << 8 | serial[4];
}

}  // namespace

bool CreatePlannedComponent(AllModuleData& model, int segment, UnprogComponent& out, std::uint8_t hardwareType,
                            std::optional<LocalTime> date)
{
    out.bytes.fill(0xFF);
    const LocalTime when = date ? *date : GetLocalTime();
    const std::array<std::uint8_t, 3> day = {static_cast<std::uint8_t>(when.year - 1990),
                                             static_cast<std::uint8_t>(when.month),
                                             static_cast<std::uint8_t>(when.day)};

    auto lock = model.Lock();
    SegmentData* target = model.GetSegmentUnlocked(segment);
    if (!target)
        return false;

    // One pass collects the day's counters in use, so the search costs no pass per counter.
    std::set<int> taken;
    for (const auto& seg : model.SegmentsUnlocked()) {
        if (!seg)
            continue;
        for (int id = kFirstModuleId; id <= kLastModuleId; ++id) {
            ModuleData* module = seg->Module(id);
            if (!module)
                continue;
            const auto& serial = module->GetIdentity()->serial;
            taken.insert(CounterOfDay(std::span<const std::uint8_t, 6>(serial).first<5>(), day));
        }
        for (const UnprogComponent& component : seg->components)
            taken.insert(CounterOfDay(component.Serial().first<5>(), day));
    }
    int counter = kFirstPlannedCounter;
    while (counter >= kLastPlannedCounter && taken.contains(counter))
        --counter;
    if (counter < kLastPlannedCounter)
        return false;

    const std::array<std::uint8_t, 14> answer = {ParameterCode::kIdentityAnswer, day[0], day[1], day[2],
                                                 static_cast<std::uint8_t>(counter >> 8),
                                                 static_cast<std::uint8_t>(counter & 0xFF),
                                                 1, day[0], day[1], day[2], 0, hardwareType,
                                                 kPlannedAnswerTail1, kPlannedAnswerTail2};
    // Bytes 1 and 21 stay 0xFF: byte 21 marks the component as planned.
    out.bytes[0] = static_cast<std::uint8_t>(kPlaceholderId);
    std::ranges::copy(answer, out.bytes.begin() + 2);
    target->components.push_back(out);
    target->flags |= SegmentFlag::kChanged;
    return true;
}

bool IsPlannedModuleNotOnBusUnlocked(const SegmentData& segment, const ModuleData& module)
{
    if ((module.flags & ModuleFlag::kPresent) != 0)
        return false;
    return std::ranges::any_of(segment.components, [&](const UnprogComponent& component) {
        return component.IsPlanned() && component.State() == module.moduleId;
    });
}
