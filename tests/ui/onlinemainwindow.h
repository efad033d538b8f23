// onlinemainwindow.h — a main window with the program's seams and tick, for tests that go online over a simulated peer.
#pragma once

#include <memory>

#include "tests/support/buslinkfixture.h"
#include "ui/mainwindow.h"

// The program's installation and a main window of a fixed layout width over the bus-link
// fixture; the tear-down takes the window, the session and the request thread down again.
class OnlineMainWindowTest : public BusLinkTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<MainWindow> window;
};
