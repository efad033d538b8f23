// couplerrecordingquestion.h — the coupler's recording, read back: merged into the bus monitor's list or saved as a recording file.
#pragma once

// Puts the handler of the event that the read-back ended in place: the user chooses merge or save.
void InstallCouplerRecordingQuestion();
