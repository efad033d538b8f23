// uithread.h — which thread is the user-interface thread, so posts to the mailboxes it drains never block it.
#pragma once

// main marks its thread before the event loop runs; tests mark theirs as needed.
void MarkUserInterfaceThread();
// Forgets the mark, as before start-up.
void UnmarkUserInterfaceThread();

// True on the user-interface thread, and on every thread while none is marked: before the
// event loop runs nobody drains "Error", "Awake" or "BusMoni", so a blocking push could hang.
bool PostMustNotBlock();

// True on the marked user-interface thread, and on every thread while none is marked.
bool IsUserInterfaceThread();

// Marks the calling thread so its posts to those mailboxes never wait either: a thread that the
// user-interface thread joins must not wait for that thread to drain them.
void MarkPostsNonBlocking(bool on);
