// allmoduledata.cpp — the project model: segment and module bookkeeping, renumbering, model flags.
#include "database/allmoduledata.h"

#include <algorithm>

#include "database/iport/iportflashdevicedata.h"
#include "platform/localtime.h"
#include "common/ownsegment.h"
#include "database/projectproperties.h"
#include "common/segmentprefix.h"

namespace {

// The identity answer of the scratch module: hardware type 11 with a firmware date later than
// any real firmware, so every firmware rule admits everything it holds.
constexpr std::array<std::uint8_t, 14> kScratchIdentity = {0x7F, 0xFE, 0x0C, 0x1F, 0xFE, 0xFE, 0x01,
                                                           0xFE, 0x0C, 0x1F, 0xFE, 0x0B, 0x00, 0x04};

// This only builds the record. The caller stores it in a slot and raises whatever change flags the
// creation deserves.
std::unique_ptr<ModuleData> NewModule(AllModuleData* owner, std::uint32_t segment, std::uint32_t id)
{
    auto module = std::make_unique<ModuleData>();
    module->Init(segment, id);
    module->owner = owner;
    return module;
}

}  // namespace

ProjectProperties projectProperties;

// Reset sets the starting state, so a new model and a reset one are alike. It writes only the
// model's own copy of the own segment, so constructing a copy leaves the published id alone.
AllModuleData::AllModuleData(Role role) : role_(role)
{
    Reset();
}

// Takes the lock itself, so it must not be called with it held. Both pseudo modules are replaced
// as well, which makes earlier pointers to them invalid, just like pointers into the segments.
void AllModuleData::Reset()
{
    std::lock_guard lock(mutex_);
    for (auto& segment : segments_)
        segment.reset();
    // Plain assignment drops every other flag, whereas Clear only adds this one.
    flags_ = ModelFlag::kEmpty;
    // The model's own copy only: the program-wide own segment is not the model's to reset.
    ownSegment_.store(0);
    scratch_ = NewModule(this, kPseudoSegmentId, kViewClipboardModuleId);
    template_ = NewModule(this, kPseudoSegmentId, kTemplateModuleId);
    scratch_->SetItemStatusBits(0, kItemCount - 1, ItemStatus::kAlwaysValid);
    scratch_->identity.Decode(kScratchIdentity);
    // The identity was decoded directly from the constant, so the record is marked as decoded by
    // hand.
    scratch_->flags |= ModuleFlag::kIdentityDecoded;
    scratch_->SetIPortDevice(0, 76);
    // The scratch panel's image always holds usable data for the views' copy and paste.
    if (auto* panel = dynamic_cast<IPortFlashDeviceData*>(scratch_->devices[0].get()))
        for (ImageBlock& block : panel->blocks)
            block.flags |= BlockFlag::kScratch;
    for (TransferSlot& slot : transferSlots_)
        slot.SetFree();
    // The member's initializer leaves zeros, which would count as an entered password; a first
    // byte of 0xFF means none.
    passwordForAll_ = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    clipboardKindMask = 0;
    automaticProgramming = 0;
    for (auto& results : searchResults)
        results.clear();
    diagnosticPending.Clear();
}

AllModuleData::~AllModuleData() = default;

// While no own segment is set the result for 0 stays 0, which the callers' range checks then turn
// down.
int AllModuleData::ResolveSegment(int segment) const
{
    return segment == 0 ? ownSegment_.load() : segment;
}

// The range check must come after resolving and before indexing. With own segment 5, segment 0
// becomes 5 and reads index 0; 127 reads index 122; 128 gives null.
SegmentData* AllModuleData::GetSegmentUnlocked(int segment) const
{
    segment = ResolveSegment(segment);
    if (segment < kFirstSegmentId || segment > kLastSegmentId)
        return nullptr;
    return segments_[segment - kFirstSegmentId].get();
}

// The pseudo segment is handled first because it has no entry in the segment array. There, only
// modules 0 and 1 exist and any other id gives null.
ModuleData* AllModuleData::GetModuleUnlocked(int segment, int module) const
{
    if (segment == kPseudoSegmentId)
        return module == 0 ? scratch_.get() : module == 1 ? template_.get() : nullptr;
    const SegmentData* seg = GetSegmentUnlocked(segment);
    return seg ? seg->Module(module) : nullptr;
}

// An existing module is returned untouched and no flag is raised, so repeated calls do not mark
// the project as changed. In the pseudo segment nothing new can be created, since the segment
// lookup finds none for it.
ModuleData* AllModuleData::CreateModuleUnlocked(int segment, int module)
{
    if (ModuleData* existing = GetModuleUnlocked(segment, module))
        return existing;
    SegmentData* seg = GetSegmentUnlocked(segment);
    if (!seg || !IsModuleOrPlaceholderId(module))
        return nullptr;
    std::unique_ptr<ModuleData>& slot = seg->Slot(module);
    // The segment's own id is used because the parameter may still be 0, the name for the own
    // segment.
    slot = NewModule(this, seg->id, static_cast<std::uint32_t>(module));
    flags_ |= ModelFlag::kChanged | ModelFlag::kUnsaved;
    seg->flags |= SegmentFlag::kChanged;
    slot->flags |= ModuleFlag::kStateChanged;
    return slot.get();
}

int AllModuleData::CountSegmentsUnlocked() const
{
    return static_cast<int>(std::ranges::count_if(segments_, [](const auto& s) { return s != nullptr; }));
}

void AllModuleData::MakePlaceholderUnlocked(SegmentData& segment)
{
    const LocalTime now = GetLocalTime();
    auto coupler = NewModule(this, segment.id, kPlaceholderId);
    ModuleItem& identity = coupler->items[Item::kIdentity];
    identity.status = ItemStatus::kReceived;
    identity.data.fill(0);
    identity.data[0] = 0x7F;
    // The year is kept as an offset so that it fits one byte: 2024 is stored as 34.
    identity.data[7] = static_cast<std::uint8_t>(now.year - 1990);
    identity.data[8] = static_cast<std::uint8_t>(now.month);
    identity.data[9] = static_cast<std::uint8_t>(now.day);
    identity.data[11] = 12;
    ModuleItem& name = coupler->items[Item::kNameFirst];
    name.status = ItemStatus::kReceived;
    name.data[0] = 0x80;
    name.data[1] = 0x01;
    name.data[2] = 0xFF;
    segment.placeholder = std::move(coupler);
}

// True means the segment exists afterwards. If it existed before, the coupler id passed in is
// ignored. For a real coupler only its number is noted and the change flags raised; its module is
// not created here. The placeholder gets a record but raises no flags, and any other id leaves the
// segment's coupler number at its default.
bool AllModuleData::CreateSegment(int segment, int couplerId)
{
    std::lock_guard lock(mutex_);
    segment = ResolveSegment(segment);
    if (segment < kFirstSegmentId || segment > kLastSegmentId)
        return false;
    std::unique_ptr<SegmentData>& slot = segments_[segment - kFirstSegmentId];
    if (slot)
        return true;
    slot = std::make_unique<SegmentData>();
    slot->id = static_cast<std::uint32_t>(segment);
    slot->transferTable = &transferSlots_;
    if (couplerId >= kFirstModuleId && couplerId <= kLastModuleId) {
        slot->couplerId = couplerId;
        flags_ |= ModelFlag::kChanged;
        slot->flags |= SegmentFlag::kChanged;
    } else if (couplerId == kPlaceholderId) {
        slot->couplerId = kPlaceholderId;
        MakePlaceholderUnlocked(*slot);
    }
    return true;
}

bool AllModuleData::ModuleExists(int segment, int module)
{
    std::lock_guard lock(mutex_);
    return GetModuleUnlocked(segment, module) != nullptr;
}

// Reports only success, because a pointer to the module would not be valid once the lock is
// released.
bool AllModuleData::CreateModule(int segment, int module)
{
    std::lock_guard lock(mutex_);
    return CreateModuleUnlocked(segment, module) != nullptr;
}

bool AllModuleData::HasPlaceholderCoupler()
{
    std::lock_guard lock(mutex_);
    const SegmentData* seg = GetSegmentUnlocked(kFirstSegmentId);
    return seg && seg->couplerId == kPlaceholderId;
}

// Replaces a placeholder only: once a real coupler number is set, the call does nothing.
void AllModuleData::SetSegmentCoupler(int segment, int couplerId)
{
    std::lock_guard lock(mutex_);
    SegmentData* seg = GetSegmentUnlocked(segment);
    if (!seg || seg->couplerId != kPlaceholderId)
        return;
    seg->couplerId = couplerId;
    seg->placeholder.reset();
}

// Unlike SetSegmentCoupler, this overwrites whatever coupler the first segment has and also clears
// its placeholder flag.
void AllModuleData::SetDefaultSegmentCoupler(int couplerId)
{
    std::lock_guard lock(mutex_);
    SegmentData* seg = GetSegmentUnlocked(kFirstSegmentId);
    if (!seg)
        return;
    seg->flags &= ~SegmentFlag::kPlaceholderCoupler;
    seg->placeholder.reset();
    seg->couplerId = couplerId;
}

// Moves a record to another id and replaces any module already there. Moving 10 onto an existing
// 20 leaves slot 10 empty, while slot 20 holds the parameters of 10 with the identity answer of
// 20. Equal ids succeed without marking a change, but only if the module exists.
bool AllModuleData::ChangeModuleId(int segment, int oldId, int newId)
{
    std::lock_guard lock(mutex_);
    SegmentData* seg = GetSegmentUnlocked(segment);
    if (!seg || !IsModuleOrPlaceholderId(oldId) || !IsModuleOrPlaceholderId(newId) || !seg->Module(oldId))
        return false;
    if (oldId == newId)
        return true;
    std::unique_ptr<ModuleData> moved = std::move(seg->Slot(oldId));
    // A bound transfer slot goes with the record; the record it replaces gives its slot up.
    if (moved->transferSlot)
        moved->transferSlot->module = newId;
    // The target must be read before the final assignment to its slot, which destroys it.
    if (ModuleData* target = seg->Module(newId)) {
        target->FreeTransferSlot();
        // The target keeps its hardware: the moved parameters take over its identity answer,
        // which is decoded anew on first use.
        moved->items[Item::kIdentity] = target->items[Item::kIdentity];
        moved->flags &= ~(ModuleFlag::kIdentityDecoded | ModuleFlag::kIdentityInvalid);
        // The target's stamp is taken over only if its first byte is not 0xFF and the module is
        // flagged present; otherwise the moved record keeps its own.
        if (target->ownStamp[0] != 0xFF && (target->flags & ModuleFlag::kPresent))
            moved->ownStamp = target->ownStamp;
    }
    moved->segment = static_cast<std::uint32_t>(segment);
    moved->moduleId = static_cast<std::uint32_t>(newId);
    moved->SetChangeStamp(false);
    moved->flags |= ModuleFlag::kStateChanged;
    seg->Slot(newId) = std::move(moved);   // deletes the record that stood there
    seg->flags |= SegmentFlag::kChanged;
    flags_ |= ModelFlag::kChanged;
    return true;
}

void AllModuleData::Clear()
{
    std::lock_guard lock(mutex_);
    for (auto& segment : segments_)
        segment.reset();
    // No module is left to hold a transfer slot.
    for (TransferSlot& slot : transferSlots_)
        slot.SetFree();
    flags_ |= ModelFlag::kEmpty;
}

// Ids out of range, 0 included, are ignored silently, so the own segment cannot be unset this way.
// No lock is needed because the value is atomic.
void AllModuleData::SetOwnSegment(int segment)
{
    if (segment >= kFirstSegmentId && segment <= kLastSegmentId)
        StoreOwnSegment(segment);
}

void AllModuleData::StoreOwnSegment(int segment)
{
    ownSegment_.store(segment);
    // A copy must not publish, or it would replace the segment id the bus threads work with.
    if (role_ == Role::Live)
        SetOwnSegmentId(segment);
}

namespace {

// The live project's segment count behind the segment prefix of module names. Counting without
// the lock is for callers that already hold it.
class LiveSegmentCount final : public SegmentPrefixModel {
public:
    explicit LiveSegmentCount(AllModuleData& model) : model_(model) { SetSegmentPrefixModel(this); }
    ~LiveSegmentCount() override { SetSegmentPrefixModel(nullptr); }
    int CountSegments(bool withoutLock) const override
    {
        // A caller holding the model lock must pass true, as taking the mutex a second time on the
        // same thread is not allowed.
        if (withoutLock)
            return model_.CountSegmentsUnlocked();
        auto lock = model_.Lock();
        return model_.CountSegmentsUnlocked();
    }

private:
    AllModuleData& model_;
};

}  // namespace

// The counter is constructed after the model and therefore destroyed before it, so it is
// unregistered while the model it refers to still exists. Registration happens on the first call.
AllModuleData& LiveModel()
{
    static AllModuleData model(AllModuleData::Role::Live);
    static const LiveSegmentCount segmentCount(model);
    return model;
}

AllModuleData& SavedModel()
{
    static AllModuleData model;
    return model;
}
