// assembledprogram.h — the program as main starts it, in this process, on a fresh home folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/userfolders.h"
#include "ui/mainwindow.h"

// Each test gets a fresh temporary home folder; Start runs the program's own start-up with the
// arguments given, in the language given, and the tear-down takes the whole program down again.
class AssembledProgram : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The start-up of main with these arguments after the program name; the stored language is
    // set first, as the settings dialog would have left it.
    MainWindow& Start(const std::vector<std::string>& arguments, const std::string& language = "ENG");
    // Without the start dialog and without a project.
    MainWindow& Start() { return Start({"--no-start-dialog"}); }

    // Picks the main-menu entry whose label is this language text, as a click on it would.
    void PickMenu(int text);
    void PickMenu(const std::string& path);
    // The main window's title.
    std::string Title() const;
    // Lets the tick run (it fires every 0.1 s) at least once.
    void Tick();
    // Ticks and lets the event loop run until the condition holds; bounded to about `seconds`.
    bool TickUntil(const std::function<bool()>& condition, int seconds);

    MainWindow* window = nullptr;
    // The folder the start takes its texts and shipped templates from.
    std::filesystem::path programFolder = ProgramFolder();
    // Runs after the stored language is written, just before the start-up: a test may damage a
    // file the start reads.
    std::function<void()> beforeStart;
    // Runs once the main window shows, before the event loop first turns: a project given at
    // start may end its load, or fail, at that turn.
    std::function<void()> whenShown;
};
