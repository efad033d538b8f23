// fakeview.h — a module view for the view-frame tests: records its loads and stores, refuses plausibility on demand.
#pragma once

#include "ui/viewframe/poolgroup.h"

class FakeView : public PoolGroup {
public:
    explicit FakeView(int viewKind);
    // A first load takes the module and sub-view; a reload after an answer (modes 2 and 4)
    // marks the view changed, as a real view's edited fields would.
    void Load(int s, int m, int sub, int mode) override;
    bool CheckPlausibility() override { return plausible; }
    void SaveContent(bool toClipboard) override;

    bool plausible = true;
    int loads = 0;
    int stores = 0;
};

// Makes every view kind open as a FakeView.
void RegisterFakeViews();
