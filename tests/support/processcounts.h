// processcounts.h — what the test process holds: open descriptors and threads.
#pragma once

#include <string>

int OpenDescriptorCount();
int ThreadCount();
// Each open descriptor and what it names, one a line: what a failed count shows.
std::string OpenDescriptorList();
