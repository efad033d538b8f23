// picklist.cpp — works the shared pick list for view tests.
#include "tests/ui/picklist.h"

#include <FL/Fl.H>
#include <FL/Fl_Select_Browser.H>

#include "kivelements/kivselector.h"

namespace {

constexpr double kPickListPollSeconds = 0.02;

}  // namespace

std::vector<int> OfferedPicks()
{
    KIVSelector& selector = Selector();
    // Takes only as many values as the browser has lines.
    return {selector.values.begin(), selector.values.begin() + selector.browser->size()};
}

bool PickOffered(int value)
{
    KIVSelector& selector = Selector();
    for (int line = 1; line <= selector.browser->size(); ++line) {
        if (selector.values[static_cast<std::size_t>(line - 1)] == value) {
            selector.browser->value(line);
            KIVSelector::Choose(selector.browser, nullptr);
            return true;
        }
    }
    // A value that is not offered closes the list without a choice.
    selector.Close();
    return false;
}

PickOnceOpen::PickOnceOpen(int value) : value_(value) { Fl::add_timeout(kPickListPollSeconds, Poll, this); }

PickOnceOpen::~PickOnceOpen() { Fl::remove_timeout(Poll, this); }

// Re-arms itself until the list is shown, then picks once and stops. The offered values are kept
// before the pick, while the list still holds them.
void PickOnceOpen::Poll(void* self)
{
    auto* pick = static_cast<PickOnceOpen*>(self);
    if (!Selector().shown()) {
        Fl::repeat_timeout(kPickListPollSeconds, Poll, self);
        return;
    }
    pick->offered_ = OfferedPicks();
    PickOffered(pick->value_);
}
