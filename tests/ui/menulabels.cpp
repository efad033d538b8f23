// menulabels.cpp — finds a menu entry by its label as the menu shows it.
#include "tests/ui/menulabels.h"

#include <cstddef>

#include <FL/Fl_Menu_.H>

#include "common/utf8text.h"

namespace {

constexpr std::size_t kFindLabelBytes = 99;

}  // namespace

int FindMenuIndex(const Fl_Menu_& menu, const std::string& label)
{
    std::string path;
    const std::string cut = Utf8Prefix(label, kFindLabelBytes);
    for (std::size_t i = 0; i < cut.size(); ++i) {
        if (cut[i] == '\\' && i + 1 < cut.size() && cut[i + 1] == '/')
            continue;
        if (cut[i] != '_')
            path += cut[i];
    }
    return menu.find_index(path.c_str());
}
