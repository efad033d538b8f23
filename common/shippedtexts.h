// shippedtexts.h — the language text file the program ships, built into the program itself.
#pragma once

#include <string_view>

// "Texts.txt" of the shipped text files as it stood when the program was built.
std::string_view ShippedTextFile();
