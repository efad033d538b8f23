// systemerrortext.cpp — the file-system error numbers a user can act on, each with a language text.
#include "common/systemerrortext.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "common/langformat.h"
#include "common/languagetext.h"

namespace {

struct SystemErrorRow {
    int systemError;
    int textNo;
};

// Errors that mean the same to the user share a text.
constexpr SystemErrorRow kSystemErrorTexts[] = {
    {ENOENT, 1790}, {EIO, 1798},    {EAGAIN, 1797}, {EACCES, 1791},       {EBUSY, 1797},
    {ENOTDIR, 1795}, {EISDIR, 1794}, {ETXTBSY, 1797}, {ENOSPC, 1792},     {EPERM, 1791},
    {EROFS, 1793},  {ENAMETOOLONG, 1796}, {EDQUOT, 1792},
};
constexpr int kOtherSystemErrorText = 1823;

}  // namespace

std::string SystemErrorText(int systemError)
{
    const auto row = std::ranges::find(kSystemErrorTexts, systemError, &SystemErrorRow::systemError);
    if (row != std::end(kSystemErrorTexts))
        return LangText(row->textNo);
    return FormatLangText(kOtherSystemErrorText, systemError);
}
