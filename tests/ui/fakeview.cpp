// fakeview.cpp — the recording module view of the view-frame tests.
#include "tests/ui/fakeview.h"

#include <string>
#include <utility>

#include "ui/viewframe/viewpool.h"

namespace {

// Registers, for each view kind from 0 to kLastViewKind, a factory that makes a FakeView, which
// counts how often it is loaded and stored.
template <int Kind>
PoolGroup* MakeFake()
{
    return new FakeView(Kind);
}

template <int... Kinds>
void RegisterFakes(std::integer_sequence<int, Kinds...>)
{
    (RegisterViewKind(Kinds, MakeFake<Kinds>), ...);
}

}  // namespace

FakeView::FakeView(int viewKind) : PoolGroup(0, 0, 390, 188)
{
    kind = static_cast<std::uint8_t>(viewKind);
    end();
}

void FakeView::Load(int s, int m, int sub, int mode)
{
    // Other modes leave the changed mark as it was, but still count as a load.
    if (mode == 0) {
        PoolGroup::Load(s, m, sub, mode);
        subIndex = sub;
        changed = false;
    } else if (mode == 2 || mode == 4) {
        changed = true;
    }
    title = "V" + std::to_string(kind);
    ++loads;
}

void FakeView::SaveContent(bool toClipboard)
{
    ++stores;
    if (!toClipboard)
        SetChanged(false);
}

void RegisterFakeViews()
{
    // The sequence stops one short of its argument; the + 1 takes in kLastViewKind.
    RegisterFakes(std::make_integer_sequence<int, kLastViewKind + 1>());
}
