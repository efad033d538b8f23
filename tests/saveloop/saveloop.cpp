// saveloop.cpp — saves one file kind over and over, two versions in turn, until it is killed.
// The kill tests start it, wait for its first byte on standard output and kill it at a random moment.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/savekinds.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const SaveKind* kind = FindSaveKind(argv[1]);
    if (!kind)
        return 2;
    const std::string path = argv[2];
    if (write(STDOUT_FILENO, "r", 1) != 1)
        return 1;
    for (int version = 1;; version ^= 1)
        if (!kind->save(path, version))
            return 1;
}
