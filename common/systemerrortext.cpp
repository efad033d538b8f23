// systemerrortext.cpp — the file-system error numbers a user can act on, each with a language text.
#include "common/systemerrortext.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "common/commontexts.h"
#include "common/langformat.h"
#include "common/languagetext.h"

namespace {

struct SystemErrorRow {
    int systemError;
    int textNo;
};

// Errors that mean the same to the user share a text.
constexpr SystemErrorRow kSystemErrorTexts[] = {
    {ENOENT, Text::kFileOrFolderDoesNotExist}, {EIO, Text::kInputOutputErrorOfDisk},    {EAGAIN, Text::kFileIsInUse}, {EACCES, Text::kPermissionDenied},       {EBUSY, Text::kFileIsInUse},
    {ENOTDIR, Text::kPartOfPathIsNotFolder}, {EISDIR, Text::kThisIsFolder}, {ETXTBSY, Text::kFileIsInUse}, {ENOSPC, Text::kDiskIsFull},     {EPERM, Text::kPermissionDenied},
    {EROFS, Text::kDiskIsWriteProtected},  {ENAMETOOLONG, Text::kNameIsTooLong}, {EDQUOT, Text::kDiskIsFull},
};

}  // namespace

std::string SystemErrorText(int systemError)
{
    const auto row = std::ranges::find(kSystemErrorTexts, systemError, &SystemErrorRow::systemError);
    if (row != std::end(kSystemErrorTexts))
        return LangText(row->textNo);
    return FormatLangText(Text::kSystemError, systemError);
}
