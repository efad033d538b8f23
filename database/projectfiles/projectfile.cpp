// projectfile.cpp — the binary project file and module template file: writing and checked reading.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "database/allmoduledata.h"
#include "common/byteorder.h"
#include "platform/durablefile.h"
#include "platform/localtime.h"
#include "common/logging.h"
#include "platform/pathtext.h"
#include "database/projectfiles/projectfile.h"
#include "common/fileerrorbox.h"
#include "database/codecs/projectfilestream.h"
#include "database/projectfiles/projectloadprogress.h"
#include "database/projectproperties.h"
#include "common/userinterface.h"

namespace {

// The segment entries begin behind the header, the project block and the item table with its four
// bytes per item.
constexpr std::uint32_t kFirstSegmentOffset = kProjectHeaderSize + kProjectBlockSize + kItemCount * 4;
// Stops the build when one of the sizes changes, since that would shift the layout of every file
// written.
static_assert(kFirstSegmentOffset == 4732);
// The name starts at byte 9 of the header, so 35 bytes reach up to byte 43, just before the
// segment count at 44.
constexpr int kUserNameField = 35;
// Each item takes 16 bytes: two for its status, the rest for its data.
constexpr std::size_t kItemBytes = kItemCount * 16;
constexpr int kTrailerSize = 10;

// Limits of what a file may claim; the writer keeps to the same ones.
constexpr std::uint32_t kMaxModuleEntries = kModuleSlotCount + 1;   // 5..254 and the placeholder
// Bounds the memory one module can ask for while loading: 4096 ids of 16 bytes make an image of
// 65536 bytes.
constexpr std::uint32_t kMaxStoredIds = 4096;

// The trailer hides the module id under a fixed key; the password places carry "none".
constexpr std::array<std::uint8_t, kTrailerSize> kTrailerKey = {0x4B, 0x9D, 0x27, 0xE1, 0x58,
                                                                0x3C, 0xA6, 0x71, 0x0F, 0xD2};

// The table records which item each place in the module images belongs to; ReadFilePrologue uses
// it to match items by code instead of by position.
void WriteItemTable(ProjectFileWriter& out)
{
    for (const ItemCode& code : ItemTable)
        out.U32(code.AsWord());
}

void WriteHeader(ProjectFileWriter& out, const std::string& userName, int segmentCount)
{
    std::array<std::uint8_t, kProjectHeaderSize> header{};
    BuildProjectFileHeader(header, userName);
    // Bytes 44 to 47 are left zero by BuildProjectFileHeader and must be filled before the header
    // goes out.
    header[44] = static_cast<std::uint8_t>(segmentCount);
    // Kept as a signed byte: -1 is stored as 0xFF and read back as -1.
    header[45] = static_cast<std::uint8_t>(static_cast<std::int8_t>(projectProperties.stepMode));
    header[46] = projectProperties.mains50Hz;
    header[47] = projectProperties.checkOption;
    out.Bytes(header);
    out.Bytes(projectProperties.block);
    WriteItemTable(out);
}

// One module entry; false when the bytes written disagree with the record size the entry announces.
bool WriteModuleEntry(ProjectFileWriter& out, const ModuleData& module, std::uint32_t id, bool last)
{
    const std::uint32_t recordSize = module.GetProjectRecordSize();
    out.U32(id);
    // A size of 0 marks the last entry of the chain; LoadTemplateFile stops there.
    out.U32(last ? 0 : recordSize);
    // Counting starts behind the id and size words, because the announced size covers only what
    // follows them.
    const std::uint64_t start = out.Written();
    std::array<std::uint8_t, kItemBytes> image;
    for (int i = 0; i < kItemCount; ++i) {
        // Item 3 has its status at bytes 48 and 49, low byte first, and its data from byte 50.
        PutU16Le(image, 16 * static_cast<std::size_t>(i), module.items[i].status);
        std::ranges::copy(module.items[i].data, image.begin() + 16 * i + 2);
    }
    out.Bytes(image);
    std::array<std::uint8_t, kTrailerSize> trailer;
    // The trailer is five pairs: the low byte of the id, then 0xFF, each combined with its key
    // byte. ReadModuleRecord skips it and relies on the id word in front of the entry.
    for (int k = 0; k < 5; ++k) {
        trailer[2 * k] = static_cast<std::uint8_t>(id) ^ kTrailerKey[2 * k];
        trailer[2 * k + 1] = 0xFF ^ kTrailerKey[2 * k + 1];
    }
    out.Bytes(trailer);
    for (const auto& device : module.devices) {
        if (device) {
            device->SaveToProject(out);
        } else {
            // An empty slot still takes three bytes, type 0xFF and length 0, because the reader
            // expects an entry for every slot.
            out.U8(0xFF);
            out.U16(0);
        }
    }
    // A wrong size would send a reader that skips entries into the middle of the next one, so the
    // callers pass the mismatch on to Commit.
    return out.Written() - start == recordSize;
}

}  // namespace

// Writes one segment with its components and modules. The modules are collected first because the
// segment size and the module count go out before the first module. Gives false when any module
// entry disagrees with its size.
bool WriteSegmentEntry(ProjectFileWriter& out, const SegmentData& segment, int ownSegment, bool lastOfFile)
{
    std::vector<std::pair<std::uint32_t, const ModuleData*>> entries;
    for (int id = kFirstModuleId; id <= kPlaceholderId; ++id)
        if (const ModuleData* module = segment.Module(id))
            entries.emplace_back(static_cast<std::uint32_t>(id), module);
    // Counts the component count, the components and the module count, then per module eight bytes
    // for id and size plus the record. With no components and two records of 100 bytes that is 8 +
    // 2 * 108 = 224.
    std::uint32_t size = 4 + UnprogComponent::kStoredSize * static_cast<std::uint32_t>(segment.components.size()) + 4;
    for (const auto& [id, module] : entries)
        size += 8 + module->GetProjectRecordSize();
    // Own segment 3 is stored as 0x8003; the loader masks the number out with 0x7F and tests the
    // mark separately.
    const std::uint32_t own = static_cast<int>(segment.id) == ownSegment ? 0x8000 : 0;
    out.U32(segment.id | own);
    out.U32(lastOfFile ? 0 : size);
    out.U32(static_cast<std::uint32_t>(segment.components.size()));
    for (const UnprogComponent& component : segment.components)
        out.Bytes(std::span(component.bytes.data(), UnprogComponent::kStoredSize));
    out.U32(static_cast<std::uint32_t>(entries.size()));
    bool consistent = true;
    // The call comes first so that the remaining entries are still written after a mismatch; the
    // result stays false.
    for (std::size_t i = 0; i < entries.size(); ++i)
        consistent = WriteModuleEntry(out, *entries[i].second, entries[i].first, i + 1 == entries.size()) && consistent;
    return consistent;
}

// The header announces the segment count, so exactly that many WriteSegmentEntry calls must
// follow.
void WriteProjectPrologue(ProjectFileWriter& out, const std::string& userName, int segmentCount)
{
    WriteHeader(out, userName, segmentCount);
}

namespace {

// Holds the raw header bytes; the accessors read the places that BuildProjectFileHeader and
// WriteHeader fill.
struct ProjectHeader {
    std::array<std::uint8_t, kProjectHeaderSize> bytes{};

    bool FormatOk() const { return bytes[0] == 1 && bytes[1] == 1; }
    int SegmentCount() const { return static_cast<std::int8_t>(bytes[44]); }
    std::uint32_t FirstSegmentOffset() const { return GetU32Le(bytes, 48); }
    std::uint32_t IdCount() const { return GetU32Le(bytes, 52); }
};

// Reads header, project block and id table; maps every stored id to an item of this program's
// table (-1 when it has none).
bool ReadFilePrologue(ProjectFileReader& in, ProjectHeader& header,
                      std::array<std::uint8_t, kProjectBlockSize>& block, bool& hasBlock, std::vector<int>& idMap)
{
    in.Bytes(header.bytes, "header");
    if (in.Failed())
        return false;
    if (!header.FormatOk()) {
        in.Fail("format bytes");
        return false;
    }
    const std::uint32_t idCount = header.IdCount();
    if (idCount > kMaxStoredIds) {
        in.Fail("item id count");
        return false;
    }
    // With a block in front of the table the offset always exceeds the block size. The exact
    // comparison below rejects a file for which this guess is wrong.
    hasBlock = header.FirstSegmentOffset() > kProjectBlockSize;
    if (hasBlock)
        in.Bytes(block, "project block");
    // The table must end exactly where the segments begin. A file of this program gives 4732 here.
    const std::uint64_t tableEnd = kProjectHeaderSize + (hasBlock ? kProjectBlockSize : 0) + 4ull * idCount;
    if (header.FirstSegmentOffset() != tableEnd) {
        in.Fail("first segment offset");
        return false;
    }
    idMap.resize(idCount);
    for (int& index : idMap) {
        const std::uint32_t word = in.U32("item id table");
        // The lowest byte is the first part of the code: the word 0x04030201 looks up {1, 2, 3,
        // 4}.
        index = FindItemIndex(ItemCode{static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                       static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)});
    }
    return !in.Failed();
}

// A project keeps edits that still wait to be written; a template reduces received items to plain
// values from a file.
enum class StatusRule { Project, Template };

// Reads the item image, trailer and device entries of one module entry into a fresh record.
bool ReadModuleRecord(ProjectFileReader& in, const std::vector<int>& idMap, StatusRule rule, ModuleData& module)
{
    // Sized by the file's own item count, which may differ from kItemCount.
    std::vector<std::uint8_t> image(idMap.size() * 16);
    if (!in.Bytes(image, "item image"))
        return false;
    for (std::size_t i = 0; i < idMap.size(); ++i) {
        // An item this program does not have is dropped; its bytes are already read, so the
        // position in the file stays right.
        if (idMap[i] < 0)
            continue;
        ModuleItem& item = module.items[idMap[i]];
        const std::uint8_t* stored = &image[16 * i];
        std::uint16_t status = static_cast<std::uint16_t>(stored[0] | stored[1] << 8);
        if (rule == StatusRule::Project) {
            // An edit no longer waiting to be written counts like a received value. Both become
            // values from the file, while an edit still to be written keeps its mark: received
            // plus to-write becomes from-file plus to-write.
            const bool writtenEdit = (status & ItemStatus::kEdited) && !(status & ItemStatus::kToWrite);
            if ((status & ItemStatus::kReceived) || writtenEdit)
                status = static_cast<std::uint16_t>((status & ~ItemStatus::kReceived) | ItemStatus::kFromFile);
        } else if (status & ItemStatus::kReceived) {
            // All other marks are dropped, so a received item that was also edited does not stay
            // edited. Items never received keep their stored status.
            status = ItemStatus::kReceived | ItemStatus::kFromFile;
        }
        item.status = status;
        std::copy_n(stored + 2, item.data.size(), item.data.begin());
    }
    // Also leaves the record's first marked item as its hint, so the tree built after the load
    // finds it at once.
    const bool toWrite = module.HasItemToWrite();
    module.flags |= ModuleFlag::kNewData;
    // Only project records ask for programming; LoadProjectSegment passes this flag on to the
    // segment.
    if (toWrite && rule == StatusRule::Project)
        module.flags |= ModuleFlag::kHasItemsToWrite;
    in.Skip(kTrailerSize, "trailer");
    for (int slot = 0; slot < kDeviceSlotCount && !in.Failed(); ++slot) {
        const std::uint8_t type = in.U8("device type");
        const std::uint16_t length = in.U16("device length");
        // Stops before a slot is set up from a type or length that was not fully read.
        if (in.Failed())
            break;
        module.SetIPortDevice(slot, type);
        if (length == 0)
            continue;
        // The length does not include these two version bytes: a device with length 10 takes 3 + 2
        // + 10 = 15 bytes in the file.
        const std::uint8_t version = in.U8("device version");
        const std::uint8_t subVersion = in.U8("device version");
        // A type for which no device object exists is skipped by its length, so the next slot is
        // read from the right place.
        if (IPortDeviceData* device = module.devices[slot].get())
            device->LoadFromProject(in, length, version, subVersion);
        else
            in.Skip(length, "device data");
    }
    // Must follow the items: the loaders read the hardware type from the identity right after this
    // call to find the coupler.
    module.GetIdentity();
    return !in.Failed();
}

// The error box waits for the user, so the model lock is let go before it shows.
bool FailWrite(std::unique_lock<ScreenFirstMutex>& lock, const std::string& path, int systemError)
{
    // This is the caller's own lock, so the caller must not touch the model after this call.
    lock.unlock();
    ShowFileWriteError(path, systemError);
    return false;
}

}  // namespace

// Fills in the format bytes, local time, user name and table position, and gives the size in bytes
// of the item table that belongs to the file.
int BuildProjectFileHeader(std::span<std::uint8_t, kProjectHeaderSize> header, const std::string& userName)
{
    // The zeros also end the user name and clear what a shorter name leaves over.
    std::ranges::fill(header, std::uint8_t{0});
    const LocalTime now = GetLocalTime();
    header[0] = 1;
    header[1] = 1;
    header[2] = static_cast<std::uint8_t>(now.second);
    header[3] = static_cast<std::uint8_t>(now.minute);
    header[4] = static_cast<std::uint8_t>(now.hour);
    header[5] = static_cast<std::uint8_t>(now.day);
    header[6] = static_cast<std::uint8_t>(now.month);
    // The year takes bytes 7 and 8, so the name follows at 9.
    PutU16Le(header, 7, now.year);
    // A longer name is cut: the field holds 34 characters and the terminating zero.
    std::copy_n(userName.begin(), std::min<std::size_t>(userName.size(), kUserNameField - 1), header.begin() + 9);
    PutU32Le(header, 48, kFirstSegmentOffset);
    PutU32Le(header, 52, kItemCount);
    return kItemCount * 4;
}

// The caller holds the model lock, as SaveProjectFile and SaveProjectCopy do. It shows no error
// box but hands the system error back, because the lock must be released before the user is asked
// to wait.
bool WriteProjectFileUnlocked(AllModuleData& model, const std::string& path, const std::string& userName, int& error)
{
    const AllModuleData::SegmentSlots& segments = model.SegmentsUnlocked();
    // Checked before the file is opened: the loader refuses a segment with more components, so
    // such a file could not be read again.
    for (const auto& segment : segments) {
        if (segment && segment->components.size() > kMaxSegmentComponents) {
            FILE_LOG->warn("SaveProject refused: segment {} holds {} components", segment->id, segment->components.size());
            error = EOVERFLOW;
            return false;
        }
    }
    DurableFile file(path);
    if (!file.File()) {
        error = file.Error();
        return false;
    }
    ProjectFileWriter out(file.File());
    WriteProjectPrologue(out, userName, model.CountSegmentsUnlocked());
    bool consistent = true;
    // The last used slot must be known in advance, because its entry carries size 0. With no
    // segment at all this is the end position, but then the loop below never dereferences it.
    const auto lastSegment = std::ranges::find_if(segments.rbegin(), segments.rend(), [](const auto& s) { return s != nullptr; });
    for (const auto& segment : segments) {
        if (!segment)
            continue;
        // Slots are compared by address, which tells the last one apart whatever the segments
        // contain.
        consistent = WriteSegmentEntry(out, *segment, model.OwnSegment(), &segment == &*lastSegment) && consistent;
    }
    if (!consistent)
        FILE_LOG->error("SaveProject: a device entry disagrees with its record size");
    // A size mismatch or a failed write hands false to Commit, so a damaged file is not confirmed
    // as saved.
    if (!file.Commit(consistent && !out.Failed())) {
        error = file.Error();
        return false;
    }
    return true;
}

bool AllModuleData::SaveProjectFile(const std::string& path, const std::string& userName)
{
    std::unique_lock lock(mutex_);
    int error = 0;
    if (!WriteProjectFileUnlocked(*this, path, userName, error))
        return FailWrite(lock, path, error);
    // Cleared under the same lock as the writing, so an edit made by another thread in between
    // cannot lose its unsaved mark.
    flags_ &= ~ModelFlag::kUnsaved;
    // The lock is released before the call into the user interface.
    lock.unlock();
    Ui().MarkProjectChanged(false);
    return true;
}

// Writes one module in the layout of a project file: header, one segment entry with id 0, one
// module entry. The unsaved state is not touched.
bool AllModuleData::SaveTemplateFile(const std::string& path, const std::string& userName, int segment, int module)
{
    std::unique_lock lock(mutex_);
    const ModuleData* record = GetModuleUnlocked(segment, module);
    // A missing module gives false without an error box, and no file is opened.
    if (!record)
        return false;
    DurableFile file(path);
    if (!file.File()) {
        return FailWrite(lock, path, file.Error());
    }
    ProjectFileWriter out(file.File());
    // The count here is that of the whole model, though one segment follows; LoadTemplateFile
    // follows the entries and does not use it.
    WriteHeader(out, userName, CountSegmentsUnlocked());
    out.U32(0);   // segment id
    out.U32(0);   // size: the last entry
    out.U32(0);   // components
    out.U32(1);   // modules
    // Written as the last entry, so its size word is 0 and LoadTemplateFile takes it whatever its
    // id is.
    const bool consistent = WriteModuleEntry(out, *record, record->moduleId, true);
    if (!file.Commit(consistent && !out.Failed())) {
        return FailWrite(lock, path, file.Error());
    }
    return true;
}

bool AllModuleData::LoadProjectBody(ProjectFileReader& in, int segmentCount, const std::vector<int>& idMap)
{
    // Null when no load job is following the progress; the load then runs without progress and
    // cannot be cancelled.
    JobProgress* progress = ProjectLoadProgress::Current();
    if (progress != nullptr)
        progress->total.store(segmentCount);
    std::set<int> segmentsSeen;
    for (int s = 0; s < segmentCount; ++s) {
        // Counts the finished segments: with three of them it goes 0, 1, 2.
        if (progress != nullptr)
            progress->done.store(s);
        if (!LoadProjectSegment(in, idMap, segmentsSeen, progress))
            return false;
    }
    return true;
}

// Reads one segment entry straight into the model. The file is read without the lock, which is
// taken only to insert the components and each finished module. After a failure the modules
// inserted so far remain, and LoadProjectFile clears them.
bool AllModuleData::LoadProjectSegment(ProjectFileReader& in, const std::vector<int>& idMap, std::set<int>& segmentsSeen,
                                       JobProgress* progress)
{
    const std::uint32_t idWord = in.U32("segment id");
    // The size is read only to get past it; the parsing itself finds the end of the entry.
    in.U32("segment size");
    const std::uint32_t componentCount = in.U32("component count");
    if (in.Failed())
        return false;
    const int segmentId = ResolveSegment(static_cast<int>(idWord & 0x7F));
    // The number is entered in the set only when it is in range, and a second entry for the same
    // segment fails the load.
    if (segmentId < kFirstSegmentId || segmentId > kLastSegmentId || !segmentsSeen.insert(segmentId).second) {
        in.Fail("segment id");
        return false;
    }
    // Checked before the vector is sized, so a damaged count cannot ask for huge memory.
    if (componentCount > kMaxSegmentComponents) {
        in.Fail("component count");
        return false;
    }
    std::vector<UnprogComponent> components(componentCount);
    for (UnprogComponent& component : components)
        in.Bytes(std::span(component.bytes.data(), UnprogComponent::kStoredSize), "component");
    const std::uint32_t moduleCount = in.U32("module count");
    if (in.Failed())
        return false;
    if (moduleCount > kMaxModuleEntries) {
        in.Fail("module count");
        return false;
    }
    // The segment has to exist first, since the pointers fetched below are used without a check.
    CreateSegment(segmentId, 0);
    {
        std::lock_guard lock(mutex_);
        // Offline the file decides which segment is the own one; with a bus connected the present
        // one stays.
        if (!IsBusConnected() && (idWord & 0x8000))
            StoreOwnSegment(segmentId);
        SegmentData* segment = GetSegmentUnlocked(segmentId);
        segment->components.insert(segment->components.end(), components.begin(), components.end());
    }
    std::set<int> modulesSeen;
    for (std::uint32_t m = 0; m < moduleCount; ++m) {
        // Checked once per module, so a cancel takes effect between two records and goes the same
        // way as a damaged file.
        if (progress != nullptr && progress->cancelled.load()) {
            in.Fail("cancelled");
            return false;
        }
        const std::uint32_t moduleId = in.U32("module id");
        in.U32("module size");
        if (in.Failed())
            return false;
        if (moduleId < kFirstModuleId || moduleId > kPlaceholderId || !modulesSeen.insert(static_cast<int>(moduleId)).second) {
            in.Fail("module id");
            return false;
        }
        // The record is filled outside the model, so other threads never see a half-read module.
        auto record = std::make_unique<ModuleData>();
        record->Init(static_cast<std::uint32_t>(segmentId), moduleId);
        if (!ReadModuleRecord(in, idMap, StatusRule::Project, *record))
            return false;
        std::lock_guard lock(mutex_);
        // Fetched anew each time, because the lock was released since the last module.
        SegmentData* segment = GetSegmentUnlocked(segmentId);
        // Type and write mark are read before the record is moved into its slot.
        const std::uint8_t type = record->identity.hardwareType;
        const bool toWrite = (record->flags & ModuleFlag::kHasItemsToWrite) != 0;
        if (moduleId == kPlaceholderId) {
            segment->couplerId = kPlaceholderId;
        } else {
            record->flags |= ModuleFlag::kStateChanged;
            segment->flags |= SegmentFlag::kChanged;
        }
        record->owner = this;
        segment->Slot(static_cast<int>(moduleId)) = std::move(record);
        if (IsSegmentCouplerType(type)) {
            // A module of a coupler type takes over from any coupler found earlier. Under a real
            // id it also clears the placeholder mark.
            segment->couplerId = static_cast<std::int32_t>(moduleId);
            if (moduleId == kPlaceholderId)
                segment->flags |= SegmentFlag::kPlaceholderCoupler;
            else
                segment->flags &= ~SegmentFlag::kPlaceholderCoupler;
        } else if (type == 34 && segment->couplerId == 0) {
            // Type 34 steps in only while no coupler is known. If module 7 has this type it
            // becomes the coupler with the placeholder mark; a coupler type at module 9 then
            // replaces it and clears the mark.
            segment->couplerId = static_cast<std::int32_t>(moduleId);
            segment->flags |= SegmentFlag::kPlaceholderCoupler;
        }
        // PostProgrammingRequests looks for segments with this flag.
        if (toWrite)
            segment->flags |= SegmentFlag::kProgrammingPending;
        flags_ |= ModelFlag::kChanged;
    }
    return true;
}

// Takes the bytes of a single entry as WriteSegmentEntry writes them, without header or item
// table, and adds the segment to the present model.
bool AllModuleData::AddProjectSegment(std::span<const std::uint8_t> bytes)
{
    // Written by this program, so every stored item is the item of the same index.
    static const std::vector<int> ownItems = [] {
        std::vector<int> map(kItemCount);
        for (int i = 0; i < kItemCount; ++i)
            map[static_cast<std::size_t>(i)] = i;
        return map;
    }();
    // The stream is opened for reading only, so the bytes are not changed despite the cast.
    FileHandle memory(fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb"));
    if (!memory)
        return false;
    ProjectFileReader in(memory.get(), bytes.size());
    // A new set for each call: duplicates are found within these bytes, not against segments
    // already in the model.
    std::set<int> segmentsSeen;
    return LoadProjectSegment(in, ownItems, segmentsSeen, nullptr);
}

bool AllModuleData::LoadProjectFile(const std::string& path, std::string* why)
{
    // Remembered because a segment entry may change the own segment before a later one fails.
    const int ownBefore = ownSegment_.load();
    ProjectHeader header;
    std::array<std::uint8_t, kProjectBlockSize> block{};
    bool hasBlock = false;
    std::string failure;
    FileHandle file(std::fopen(path.c_str(), "rb"));
    std::error_code ec;
    const std::uintmax_t size = file ? std::filesystem::file_size(path, ec) : 0;
    if (!file || ec) {
        failure = "open";
    } else {
        ProjectFileReader in(file.get(), size);
        std::vector<int> idMap;
        // The segments are read only after the prologue has passed, since they depend on its item
        // map.
        if (!ReadFilePrologue(in, header, block, hasBlock, idMap) || !LoadProjectBody(in, header.SegmentCount(), idMap))
            failure = in.FailedField();
    }
    file.reset();
    if (!failure.empty()) {
        // Segments read before the failure are already in the model, so it is emptied before the
        // own segment is put back.
        Clear();
        ClearFlags(ModelFlag::kLoaded);
        StoreOwnSegment(ownBefore);
        FILE_LOG->warn("LoadProject failed at {}: {}", failure, path);
        if (why)
            *why = failure;
        return false;
    }
    // Reading the segments marked the model as changed, but it now matches the file, so it does
    // not count as unsaved.
    flags_.fetch_and(~(ModelFlag::kEmpty | ModelFlag::kUnsaved));
    flags_.fetch_or(ModelFlag::kLoaded);
    if (hasBlock)
        projectProperties.block = block;
    const std::size_t separator = LastPathSeparator(path);
    const std::string fileName = separator == std::string::npos ? path : path.substr(separator + 1);
    projectProperties.folder = separator == std::string::npos ? path : path.substr(0, separator);
    // Cut at the last dot: "/p/plan.v2.kve" gives folder "/p" and name "plan.v2". A name without a
    // dot is taken whole.
    projectProperties.name = fileName.substr(0, fileName.rfind('.'));
    // Bytes 45 to 47 as WriteHeader stored them. They are taken over only after success, so a
    // failed load leaves the properties alone.
    projectProperties.stepMode = static_cast<std::int8_t>(header.bytes[45]);
    projectProperties.mains50Hz = header.bytes[46] != 0;
    projectProperties.checkOption = header.bytes[47] != 0;
    return true;
}

bool AllModuleData::LoadTemplateFile(const std::string& path, std::string* why)
{
    {
        std::lock_guard lock(mutex_);
        // Switched off before the file is opened, and it stays off when the load fails.
        automaticProgramming = 0;
    }
    FileHandle file(std::fopen(path.c_str(), "rb"));
    // Saved at once, because later calls may overwrite errno.
    const int error = errno;
    std::error_code ec;
    const std::uintmax_t size = file ? std::filesystem::file_size(path, ec) : 0;
    if (!file || ec) {
        ShowFileReadError(path, error);
        if (why)
            *why = "open";
        return false;
    }
    ProjectFileReader in(file.get(), size);
    ProjectHeader header;
    std::array<std::uint8_t, kProjectBlockSize> block{};
    bool hasBlock = false;
    std::vector<int> idMap;
    std::uint32_t storedId = 0;
    auto record = std::make_unique<ModuleData>();
    // The record gets the template's own place, not the segment and module ids stored in the file.
    record->Init(kPseudoSegmentId, kTemplateModuleId);
    // Walks a chain of entries, skipping each by its size, and stops at the wanted id or at the
    // last entry (size 0), which is taken even when its id does not match. A file from
    // SaveTemplateFile holding module 7 thus gives 7 at once.
    const auto takeEntry = [&](auto isWanted, const char* field) {
        for (;;) {
            const std::uint32_t id = in.U32(field);
            const auto entrySize = static_cast<std::int32_t>(in.U32(field));
            if (in.Failed())
                return std::uint32_t{0};
            if (isWanted(id) || entrySize == 0)
                return id;
            if (entrySize < 0 || !in.Skip(static_cast<std::uint64_t>(entrySize), field))
                return std::uint32_t{0};
        }
    };
    if (ReadFilePrologue(in, header, block, hasBlock, idMap)) {
        // The returned id is not needed; what counts is that the reader now stands at the contents
        // of the chosen segment.
        takeEntry([](std::uint32_t id) { return id == kPseudoSegmentId; }, "segment entry");
        const std::uint32_t componentCount = in.U32("component count");
        if (componentCount > kMaxSegmentComponents)
            in.Fail("component count");
        // Multiplied in 64 bits, so a large count cannot wrap to a small skip.
        in.Skip(std::uint64_t{UnprogComponent::kStoredSize} * componentCount, "component");
        in.U32("module count");
        storedId = takeEntry([](std::uint32_t id) { return id == 1; }, "module entry");
        if (!in.Failed())
            ReadModuleRecord(in, idMap, StatusRule::Template, *record);
    }
    // One check covers every read above. Unlike a file that does not open, this shows no box; the
    // caller learns the field through `why`.
    if (in.Failed()) {
        FILE_LOG->warn("LoadTemplate failed at {}: {}", in.FailedField(), path);
        if (why)
            *why = in.FailedField();
        return false;
    }
    // Taken only now, so the model is not blocked while the file is read, and a failed load leaves
    // the old template in place.
    std::lock_guard lock(mutex_);
    const std::uint8_t type = record->identity.hardwareType;
    *template_ = std::move(*record);
    // The move also replaced the owner with that of the local record, so it has to be set again.
    template_->owner = this;
    // The stored id comes from the file: only a module id names a coupler.
    const bool moduleId = storedId >= kFirstModuleId && storedId <= kPlaceholderId;
    if (SegmentData* own = GetSegmentUnlocked(0); own && moduleId) {
        // A coupler type always replaces the own segment's coupler; type 34 does so only while
        // there is none.
        if (IsSegmentCouplerType(type) || (type == 34 && own->couplerId == 0))
            own->couplerId = static_cast<std::int32_t>(storedId);
    }
    flags_ |= ModelFlag::kChanged;
    return true;
}
