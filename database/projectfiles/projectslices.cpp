// projectslices.cpp — the project saved and copied one segment at a time, through the bytes its file holds.
#include "database/projectfiles/projectslices.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "database/codecs/projectfilestream.h"
#include "database/projectfiles/projectfile.h"
#include "platform/durablefile.h"

namespace {

std::vector<int> SegmentIds(AllModuleData& model)
{
    auto lock = model.Lock();
    std::vector<int> ids;
    for (const auto& segment : model.SegmentsUnlocked())
        if (segment)
            ids.push_back(static_cast<int>(segment->id));
    return ids;
}

// One segment's bytes as the project file holds them, made under the model's mutex.
class SegmentBytes {
public:
    // False with the errno in `error` when the segment cannot be written.
    bool Fill(AllModuleData& model, int id, bool lastOfFile, int& error)
    {
        std::FILE* stream = open_memstream(&data_, &size_);
        if (stream == nullptr) {
            error = errno;
            return false;
        }
        bool consistent = true;
        {
            ProjectFileWriter out(stream);
            auto lock = model.Lock();
            SegmentData gone;
            gone.id = static_cast<std::uint32_t>(id);
            const SegmentData* segment = model.GetSegmentUnlocked(id);
            if (segment != nullptr && segment->components.size() > kMaxSegmentComponents)
                error = EOVERFLOW;
            else
                consistent = WriteSegmentEntry(out, segment != nullptr ? *segment : gone, model.OwnSegment(), lastOfFile);
        }
        if (std::fclose(stream) != 0 && error == 0)
            error = errno;
        if (!consistent && error == 0)
            error = EIO;
        return error == 0;
    }
    std::span<const std::uint8_t> Bytes() const { return {reinterpret_cast<const std::uint8_t*>(data_), size_}; }
    ~SegmentBytes() { std::free(data_); }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace

bool SaveProjectInSlices(AllModuleData& model, const std::string& path, const std::string& userName,
                         JobProgress& progress, int& error)
{
    error = 0;
    const std::vector<int> ids = SegmentIds(model);
    DurableFile file(path);
    if (!file.File()) {
        error = file.Error();
        return false;
    }
    ProjectFileWriter out(file.File());
    WriteProjectPrologue(out, userName, static_cast<int>(ids.size()));
    progress.total.store(static_cast<long>(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Leaving now drops the half-written file beside the old one.
        if (progress.cancelled.load())
            return false;
        progress.done.store(static_cast<long>(i));
        SegmentBytes segment;
        if (!segment.Fill(model, ids[i], i + 1 == ids.size(), error))
            return false;
        out.Bytes(segment.Bytes());
    }
    if (!file.Commit(!out.Failed())) {
        error = file.Error() != 0 ? file.Error() : EIO;
        return false;
    }
    return true;
}

void CopyProjectInSlices(AllModuleData& model, AllModuleData& copy)
{
    copy.Clear();
    const std::vector<int> ids = SegmentIds(model);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SegmentBytes segment;
        int error = 0;
        if (segment.Fill(model, ids[i], i + 1 == ids.size(), error))
            (void)copy.AddProjectSegment(segment.Bytes());
    }
    copy.ClearFlags(ModelFlag::kEmpty | ModelFlag::kUnsaved);
    copy.SetFlags(ModelFlag::kLoaded);
}
