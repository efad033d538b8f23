// commandeditorfixture.h — the command editor reached through the program's installation, on a live model of one segment with the bus connected.
#pragma once

#include <gtest/gtest.h>

inline constexpr int kCommandEditorSegment = 5;

// Own segment kCommandEditorSegment; each test starts with no record kept and leaves the editor on no
// category, so the next use opens as a first one would.
class CommandEditorFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    int savedOwnSegment_ = 0;
    int savedBusId_ = 0;
};
