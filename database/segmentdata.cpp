// segmentdata.cpp — segment bookkeeping: module slots, transfer slots, passwords, serial lookup, id checks.
#include "database/segmentdata.h"

#include <algorithm>
#include <atomic>

#include "common/byteorder.h"
#include "common/settingsinifile.h"

namespace {

// The settings may ask for more slots than the model holds, or for a negative number.
int TransferLimit(const std::atomic<int>& setting)
{
    // Keeps the result usable as a bound for indexes into the slot table: a setting of -3 gives 0,
    // and one above kTransferSlotCount gives kTransferSlotCount.
    return std::clamp(setting.load(), 0, kTransferSlotCount);
}

}  // namespace

void IdCheckRecord::InitFromAnswer(std::span<const std::uint8_t, 20> telegram)
{
    *this = IdCheckRecord{};
    moduleId = telegram[0];
    // Must follow the reset above, which would wipe the stored answer.
    StoreAnswer(telegram);
}

// Leaves module id, state and attempts alone, so a record already under investigation can take its
// answer without losing progress.
void IdCheckRecord::StoreAnswer(std::span<const std::uint8_t, 20> telegram)
{
    std::copy_n(telegram.begin(), answer.size(), answer.begin());
    tail = GetU32Le(telegram, 16);
}

void IdCheckRecord::InitFromId(std::uint8_t id, std::span<const std::uint8_t, 6> serial)
{
    *this = IdCheckRecord{};
    // answer[0] stays 0 here, which MarkAwaitedAnswers reads as "no answer kept yet" and fills in
    // later.
    moduleId = id;
    // Bytes 7..12 are where a telegram's serial lands too, so AddIdCheckRecord can compare records
    // from either source.
    std::ranges::copy(serial, answer.begin() + 7);
}

ModuleData* SegmentData::Module(int moduleId) const
{
    if (moduleId == kPlaceholderId)
        return placeholder.get();
    if (moduleId < kFirstModuleId || moduleId > kLastModuleId)
        return nullptr;
    // Id 5 is index 0 and id 254 is index 249.
    return modules[moduleId - kFirstModuleId].get();
}

// There is no range check as in Module: the id must be 5..255, or the index leaves the array.
std::unique_ptr<ModuleData>& SegmentData::Slot(int moduleId)
{
    return moduleId == kPlaceholderId ? placeholder : modules[moduleId - kFirstModuleId];
}

TransferSlot* SegmentData::AllocTransferSlot(int moduleId)
{
    if (!transferTable)
        return nullptr;
    const int globalLimit = TransferLimit(Settings().iPortGlobal);
    const int segmentLimit = TransferLimit(Settings().iPortSegment);
    int inSegment = 0;
    for (const TransferSlot& slot : *transferTable) {
        // 0 marks a free slot, so a request for module 0 must skip this test or every free slot
        // would match.
        if (moduleId != 0 && slot.module == moduleId)
            return nullptr;
        if (slot.segment == static_cast<std::int32_t>(id))
            ++inSegment;
    }
    // The count covers the whole table, including slots beyond the global limit.
    if (inSegment >= segmentLimit)
        return nullptr;
    // The global limit bounds the index, not a count: with a limit of 2, only slots 0 and 1 are
    // handed out, even if later ones are free.
    for (int i = 0; i < globalLimit; ++i) {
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
        // The segment is being reset: the slot is unbound without starting a waiting transfer.
        if (ModuleData* module = Module(slot.module); module && module->transferSlot == &slot)
            module->FreeTransferSlot();
        // Also reached when no module points at the slot, so an entry whose module record is gone
        // is released as well.
        slot.SetFree();
    }
}

void SegmentData::SetPasswords(const ModulePassword& value, ModuleData::PasswordKind which)
{
    for (auto& module : modules)
        if (module)
            module->SetPassword(value, which);
}

// The loop covers ids 5..254 and leaves the placeholder out, while ReleaseTransferSlots can reach
// it through Module.
void SegmentData::ResetModuleStates(std::uint8_t mask)
{
    for (auto& module : modules)
        if (module)
            module->ResetStates(mask);
    // Mask 1 also forgets that the segment answered.
    flags &= ~(SegmentFlag::kReadMarks | SegmentFlag::kReadComplete | SegmentFlag::kAllInStep |
               (mask ? SegmentFlag::kAnswered : 0u));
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
        // Data byte 0 precedes the serial, hence the offset of 1; only five of the six serial
        // bytes are compared.
        if (answer.IsKnown() && std::equal(serial.begin(), serial.end(), answer.data.begin() + 1)) {
            received = (answer.status & ItemStatus::kReceived) != 0;
            return moduleId;
        }
    }
    // The loop never visits the placeholder, so 255 is unambiguous as "none"; `received` then
    // keeps the caller's value.
    return kPlaceholderId;
}

// Module id and serial together are the key, so two components under one id get a record each. A
// duplicate is refused and the existing record keeps its attempts.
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

bool SegmentData::ApplyProjectOption(bool sixtyHz, bool severalSegments, std::vector<DeferredReport>& reports)
{
    for (auto& module : modules) {
        if (!module)
            continue;
        // Modules handled before the refusal keep the new option; nothing is rolled back.
        if (!module->ApplyProjectOption(sixtyHz, severalSegments, reports))
            return false;
        // Set per module, so the segment is marked even when a later module refuses.
        flags |= SegmentFlag::kEdited | SegmentFlag::kProgrammingPending;
    }
    return true;
}
