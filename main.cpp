// main.cpp — the program entry.
#include "ui/programstart.h"

int main(int argc, char** argv)
{
    return RunProgram(argc, argv);
}
