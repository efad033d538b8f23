// ownstampwrites.h — the program's own change stamp on its way into each module.
#pragma once

#include "protocol/telegram.h"

// A programming ends with the write of the program's new change stamp. Until the module has
// answered that write it still reports the stamp before it, which is no change made elsewhere:
// the stamp check before the next programming of the module waits for the answer, and takes
// only a stamp the module reported after the write as the module's. Modules by the segment
// byte their telegrams carry (0 for the own segment). Any thread.

// The write of the module's stamp went into the request queue.
void NoteOwnStampQueued(const Telegram& write);
// The module's last own stamp write waits to be sent, or for the module's answer.
bool OwnStampAwaitsAnswer(int segment, int module);
// The check asks the module for its stamp now.
void NoteStampAsked(int segment, int module);
// An own stamp write was queued since the module was last asked for its stamp: the stamp it
// reported may be the one from before that write.
bool OwnStampQueuedSinceAsked(int segment, int module);
// The queues were emptied: no own stamp is on its way, and no check waits for one.
void ForgetOwnStampWrites();
