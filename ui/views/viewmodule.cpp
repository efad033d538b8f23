// viewmodule.cpp — a module view's address, title and module identity.
#include "ui/views/viewmodule.h"

#include <algorithm>
#include <string>

#include <FL/Fl_Choice.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "database/allmoduledata.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewpool.h"

// Helpers shared by module views: they set a view's address and title, read its module's identity,
// fill the table and key choices, and open a key view. The address is taken over only in own mode;
// in the other modes the view keeps its module, and the title is built from that.
void BeginFunctionViewLoad(PoolGroup& view, int segment, int module, int subIndex, int mode, int titleText)
{
    if (mode == kViewLoadOwn) {
        view.segment = segment;
        view.module = module;
        view.subIndex = subIndex;
    }
    view.title = fmt::format("M {:d} {}", view.module, LangText(titleText));
}

ModuleIdentity ViewModuleIdentity(const PoolGroup& view)
{
    AllModuleData& model = LiveModel();
    // Held until the identity has been copied into the return value, since data points into the
    // model. A module that does not exist gives a default identity.
    auto lock = model.Lock();
    ModuleData* data = model.GetModuleUnlocked(view.segment, view.module);
    return data != nullptr ? *data->GetIdentity() : ModuleIdentity{};
}

namespace {

// Table and key choices are too narrow for a word: nothing chosen shows as a dash.
constexpr char kNothingChosenItem[] = "\u2013";

}  // namespace

void FillKeyTableChoice(Fl_Choice& choice, int tables)
{
    choice.clear();
    choice.add(kNothingChosenItem);
    // At least table A is listed, even for a count of 0. The dash takes item 0, so table 0 is item
    // 1.
    for (int table = 0; table < std::max(tables, 1); ++table)
        choice.add(fmt::format("{:c}", static_cast<char>('A' + table)).c_str());
}

void FillKeyChoice(Fl_Choice& choice, int keys)
{
    choice.add(kNothingChosenItem);
    for (int key = 1; key <= keys; ++key)
        choice.add(std::to_string(key).c_str());
}

void OpenViewModuleKey(const PoolGroup& view, int table, int key)
{
    // A negative table or key names no key, so nothing opens.
    if (table < 0 || key < 0)
        return;
    // Table 1 with key 2 gives 18, shown to the user as B3.
    const int sub = table * 16 + key;
    OpenAllocPoolGroup(view.segment, view.module, kKeyViewKind, 0, sub, ModuleArea(), sub);
}
