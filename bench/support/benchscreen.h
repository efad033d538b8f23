// benchscreen.h — what the window benchmarks share: the program's services over the shipped English
// texts, and the main window shown and drawn on the virtual display.
#pragma once

#include <memory>

#include "ui/mainwindow.h"

// Opens the display, takes the toolkit lock as the program does, installs the program's services
// and shows the main window, drawn once.
std::unique_ptr<MainWindow> ShowBenchMainWindow(const char* title);
// Takes the window down with the send-request thread it started.
void CloseBenchMainWindow(std::unique_ptr<MainWindow>& window);
// One tick as the timer runs it, then the screen brought up to date.
void BenchTick();
// A press and release of the left button at the window's point, as the user clicks there.
void LeftClickAt(Fl_Window& window, int x, int y);
// The processor time this thread has had, in milliseconds: on a loaded machine a wall-clock
// hold also counts the time the thread waited for a processor.
double ThreadCpuMilliseconds();
