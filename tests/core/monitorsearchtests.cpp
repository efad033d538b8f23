// monitorsearchtests.cpp — finding a text in monitor lines and marking hits, without widgets.
#include <gtest/gtest.h>

#include <string>

#include "telegramtexts/monitor/monitorsearch.h"

// Covers a yes-or-no search in one monitor line and the background codes that mark a hit. Marking
// changes the line in place: B94 marks a hit, and B93 takes its place while that hit is the
// current one. The second test therefore runs its steps on one string, in order.
TEST(MonitorSearch, WholeWordsCaseAndTheFirstPlaceDecide)
{
    struct Case {
        const char* line;
        const char* text;
        bool matchCase, wholeWords, found;
    };
    // Only the first place found is tested for whole words: in "0A1 0A " it is followed by a 1, so
    // the search fails although a free-standing 0A comes later. A blank, a bracket and the line's
    // end all bound a word.
    for (const Case& c : {
             Case{"@C4@.12:00 0A 04 ", "0A", true, true, true},
             Case{"@C4@.12:00 0A1 0A ", "0A", true, true, false},   // only the first place counts
             Case{"@C4@.12:00 0A1 ", "0A", true, false, true},
             Case{"@C4@.0A", "0A", true, true, true},                  // after the codes, at the end
             Case{"x(0A)", "0A", true, true, true},
             Case{"x 0A 04", "0a", true, true, false},
             Case{"x 0A 04", "0a", false, true, true},
             Case{"@C4@.x", "c4", false, false, true},                 // the codes are searched too
             Case{"x 0A", "", false, false, false},
         })
        EXPECT_EQ(MonitorLineHasText(c.line, c.text, c.matchCase, c.wholeWords), c.found)
            << c.line << " / " << c.text << " case " << c.matchCase << " words " << c.wholeWords;
}

TEST(MonitorSearch, MarksGoBeforeTheColourAndTheCurrentHitMarkSwitchesBack)
{
    struct Case {
        const char* line;
        const char* marked;
    };
    // The mark goes after an existing background code but before the colour code. Without a colour
    // it goes before the closing "@.", and a plain line gets a code section of its own.
    for (const Case& c : {Case{"@B36@C58@.x", "@B36@B94@C58@.x"}, Case{"@C4@.x", "@B94@C4@.x"},
                          Case{"@B50@.x", "@B50@B94@.x"}, Case{"plain", "@B94@.plain"}}) {
        std::string line = c.line;
        MarkMonitorHit(line);
        EXPECT_EQ(line, c.marked);
        EXPECT_TRUE(MarkMonitorCurrentHit(line, true)) << c.line;
        EXPECT_EQ(line.find("@B94"), std::string::npos) << line;
        EXPECT_NE(line.find("@B93"), std::string::npos) << line;
        // Switching back must restore the marked line exactly, with nothing left over or added
        // twice.
        EXPECT_TRUE(MarkMonitorCurrentHit(line, false)) << c.line;
        EXPECT_EQ(line, c.marked);
    }
}
