// displayapart.h — keeps the virtual display server off the processors the benchmark runs on.
#pragma once

// When the display connection leads to an Xvfb of this user and at least three processors are
// free to this process, moves that server to the last of them and every thread of this process
// (and so every thread it starts later) to the others. Otherwise changes nothing.
//
// Why: a write to the display's socket wakes the server on the writer's own processor, and there
// the server's drawing runs before the rest of the writer's work. A tick that draws would then
// be timed with the display server's work in it, whose length has nothing to do with the
// program's. A desktop's display server is no business of the program's either; only the
// benchmark's own Xvfb is moved, never a server a desktop runs.
void KeepDisplayServerApart();
