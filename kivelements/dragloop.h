// dragloop.h — carries a drag window with the mouse and delivers the drop events to the window under it.
#pragma once

class Fl_Window;

// Runs until the mouse button is released. Every top-level window the mouse enters gets a drop
// enter, then drop drags while the mouse moves over it and a drop leave when it is left without
// having accepted; after the release the drag window is hidden and the last window that
// accepted gets the drop release.
void RunDragLoop(Fl_Window* dragWindow);
