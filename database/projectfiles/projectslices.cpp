// projectslices.cpp — the project saved and copied one segment at a time, through the bytes its file holds.
#include "database/projectfiles/projectslices.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <span>
#include <vector>

#include "database/allmoduledata.h"
#include "database/codecs/projectfilestream.h"
#include "database/moduleflags.h"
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

// One segment's bytes as the project file holds them, made under the model's mutex. One object
// serves every segment of a pass and keeps its buffer: a fresh buffer per segment would have
// the system hand out and fault in its pages anew each time.
class SegmentBytes {
public:
    // False with the errno in `error` when the segment cannot be written.
    bool Fill(AllModuleData& model, int id, bool lastOfFile, int& error)
    {
        bytes_.clear();
        std::FILE* stream = fopencookie(&bytes_, "w", {nullptr, &Append, nullptr, nullptr});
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
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

private:
    static ssize_t Append(void* cookie, const char* data, std::size_t size)
    {
        auto& bytes = *static_cast<std::vector<std::uint8_t>*>(cookie);
        try {
            bytes.insert(bytes.end(), data, data + size);
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
            return 0;
        }
        return static_cast<ssize_t>(size);
    }

    std::vector<std::uint8_t> bytes_;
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
    SegmentBytes segment;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Leaving now drops the half-written file beside the old one.
        if (progress.cancelled.load())
            return false;
        progress.done.store(static_cast<long>(i));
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
    SegmentBytes segment;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        int error = 0;
        if (segment.Fill(model, ids[i], i + 1 == ids.size(), error))
            (void)copy.AddProjectSegment(segment.Bytes());
    }
    copy.ClearFlags(ModelFlag::kEmpty | ModelFlag::kUnsaved);
    copy.SetFlags(ModelFlag::kLoaded);
}
