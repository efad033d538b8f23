// usagetext.h — the two texts that list the uses of a key: one line while there is one use, a summary and every line after that.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The sizes are those of the fields that show the texts, the terminating zero counted, so a
// text never grows beyond size - 1 bytes. A long size of 0 means there is no long text.
struct UsageText {
    UsageText(std::size_t shortRoom, std::size_t longRoom) : shortSize(shortRoom), longSize(longRoom) {}

    std::string shortText;
    std::string longText;   // empty while at most one use is known
    std::size_t shortSize;
    std::size_t longSize;
};

// Where the next usage line goes and how many bytes it may take there; no text when the line
// is to be dropped.
struct UsageLinePlace {
    std::string* text = nullptr;
    std::size_t room = 0;
};

// Makes room for line number `count` (0 = the first): the first goes into the short text; the
// second moves the first into the long text and puts the summary (language text 381) in the
// short text; each later one starts a new line of the long text.
UsageLinePlace AppendUsageLine(int count, UsageText& usage);

// Writes the line at the place, cut at a whole character to the room there.
void PutUsageLine(const UsageLinePlace& place, std::string_view line);

// Both steps for one line: the line goes wherever AppendUsageLine puts it.
void WriteUsageLine(int count, UsageText& usage, std::string_view line);
