// processcounts.h — what the test process holds: open descriptors and threads.
#pragma once

int OpenDescriptorCount();
int ThreadCount();
