// ownsegment.h — the id of the segment the program's bus interface sits on, readable from any thread.
#pragma once

// 0 until the model learns the id from the bus or the project.
int OwnSegmentId();
void SetOwnSegmentId(int segment);
