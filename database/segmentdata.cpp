// segmentdata.cpp — segment bookkeeping: module slots, transfer slots, passwords, serial lookup, id checks.
#include "segmentdata.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int> globalTransferLimit{15};
std::atomic<int> segmentTransferLimit{5};

}  // namespace

void SetTransferLimits(TransferLimits limits)
{
    globalTransferLimit.store(std::clamp(limits.global, 0, kTransferSlotCount));
    segmentTransferLimit.store(std::max(limits.perSegment, 0));
}

TransferLimits GetTransferLimits()
{
    return {globalTransferLimit.load(), segmentTransferLimit.load()};
}

void IdCheckRecord::InitFromAnswer(std::span<const std::uint8_t, 20> telegram)
{
    *this = IdCheckRecord{};
    moduleId = telegram[0];
    std::copy_n(telegram.begin(), answer.size(), answer.begin());
    tail = static_cast<std::uint32_t>(telegram[16]) | static_cast<std::uint32_t>(telegram[17]) << 8 |
           static_cast<std::uint32_t>(telegram[18]) << 16 | static_cast<std::uint32_t>(telegram[19]) << 24;
}

void IdCheckRecord::InitFromId(std::uint8_t id, std::span<const std::uint8_t, 6> serial)
{
    *this = IdCheckRecord{};
    moduleId = id;
    std::ranges::copy(serial, answer.begin() + 7);
}

ModuleData* SegmentData::Module(int moduleId) const
{
    if (moduleId == kPlaceholderId)
        return placeholder.get();
    if (moduleId < kFirstModuleId || moduleId > kLastModuleId)
        return nullptr;
    return modules[moduleId - kFirstModuleId].get();
}

std::unique_ptr<ModuleData>& SegmentData::Slot(int moduleId)
{
    return moduleId == kPlaceholderId ? placeholder : modules[moduleId - kFirstModuleId];
}

TransferSlot* SegmentData::AllocTransferSlot(int moduleId)
{
    if (!transferTable)
        return nullptr;
    const TransferLimits limits = GetTransferLimits();
    int inSegment = 0;
    for (const TransferSlot& slot : *transferTable) {
        if (moduleId != 0 && slot.module == moduleId)
            return nullptr;
        if (slot.segment == static_cast<std::int32_t>(id))
            ++inSegment;
    }
    if (inSegment >= limits.perSegment)
        return nullptr;
    for (int i = 0; i < limits.global; ++i) {
        TransferSlot& slot = (*transferTable)[i];
        if (slot.module == 0) {
            slot.module = moduleId;
            return &slot;
        }
    }
    return nullptr;
}

void SegmentData::ReleaseTransferSlots()
{
    if (!transferTable)
        return;
    for (TransferSlot& slot : *transferTable) {
        if (slot.segment != static_cast<std::int32_t>(id))
            continue;
        // TODO: the module's release also lets the waiting transfers of the module go on, and
        // unbinds the slot from its device, once device transfers exist.
        if (ModuleData* module = Module(slot.module); module && module->transferSlot == &slot)
            module->transferSlot = nullptr;
        slot.SetFree();
    }
}

void SegmentData::SetPasswords(const ModulePassword& value, ModuleData::PasswordKind which)
{
    for (auto& module : modules)
        if (module)
            module->SetPassword(value, which);
}

void SegmentData::ResetModuleStates(std::uint8_t mask)
{
    for (auto& module : modules)
        if (module)
            module->ResetStates(mask);
    flags &= ~(0x1E00u | static_cast<std::uint32_t>(mask) << 3);
    flags |= SegmentFlag::kChanged;
    ReleaseTransferSlots();
}

int SegmentData::FindModuleBySerial(std::span<const std::uint8_t, 5> serial, int skipId, bool& received) const
{
    for (int moduleId = kFirstModuleId; moduleId <= kLastModuleId; ++moduleId) {
        const ModuleData* module = Module(moduleId);
        if (!module || moduleId == skipId)
            continue;
        const ModuleItem& answer = module->items[Item::kIdentity];
        if (answer.IsKnown() && std::equal(serial.begin(), serial.end(), answer.data.begin() + 1)) {
            received = (answer.status & ItemStatus::kReceived) != 0;
            return moduleId;
        }
    }
    return kPlaceholderId;
}

bool SegmentData::AddIdCheckRecord(const IdCheckRecord& record)
{
    const auto same = [&](const IdCheckRecord& r) {
        return r.moduleId == record.moduleId &&
               std::equal(r.answer.begin() + 7, r.answer.begin() + 13, record.answer.begin() + 7);
    };
    if (std::ranges::any_of(idChecks, same))
        return false;
    idChecks.push_back(record);
    return true;
}
