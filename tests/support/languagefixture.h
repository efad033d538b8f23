// languagefixture.h — generated language texts for tests: text N reads "T<N>", so expectations never depend on wording.
#pragma once

#include <filesystem>
#include <string>

// Texts 0 .. kFixtureTextCount - 1 exist.
inline constexpr int kFixtureTextCount = 3000;

// The fixture text N: "T<N>", followed by the printf conversions the code passes to it.
std::string FixtureText(int n);

// Writes the fixture file as "TextFiles/Texts.txt" under `programFolder` (created when missing).
void WriteFixtureLanguageFile(const std::filesystem::path& programFolder);

// Loads the fixture texts as the program's language texts (English selected).
void UseFixtureLanguageTexts();
