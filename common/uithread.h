// uithread.h — which thread is the user-interface thread, so posts to the mailboxes it drains never block it.
#pragma once

// main marks its thread before the event loop runs; tests mark theirs as needed.
void MarkUserInterfaceThread();
// Forgets the mark, as before start-up.
void UnmarkUserInterfaceThread();

// True on the user-interface thread, and on every thread while none is marked: before the
// event loop runs nobody drains "Error", "Awake" or "BusMoni", so a blocking push could hang.
bool PostMustNotBlock();
