// damagedbytes.h — the damage an input file meets in the world (cut short, random bytes, another encoding), made from healthy bytes.
#pragma once

#include <cstddef>
#include <string>

// The same bytes on every run.
std::string RandomBytes(std::size_t count);
// Every byte followed by a zero byte, as an editor saving "Unicode" writes ASCII text.
std::string AsUtf16(const std::string& text);
// A cut inside a line, as a write that stopped half-way leaves it.
std::string CutInHalf(const std::string& text);
// A cut after the first letter of a line in the middle: a cut after a line's "=" reads as a
// shorter value, as a hand edit may leave it, and is no damage the program can see.
std::string CutInAName(const std::string& text);
// The second quarter of the bytes taken out: what a count or an offset names is not where it says.
std::string WithoutSecondQuarter(const std::string& bytes);

struct Damage {
    const char* name;
    std::string (*make)(const std::string& healthy);
};

// The damages every file kind the program reads is tried with: cut, random bytes, empty, another
// encoding, entries missing.
extern const Damage kFileDamages[5];
