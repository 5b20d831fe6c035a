// Makes a patient database of an older schema for the GUI tests:
//
//   calyra_make_old_database FILE MAJOR MINOR
//
// Prints the number of patients it holds. Exit code 0 when made.

#include "tests/support/OldDatabases.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE MAJOR MINOR\n", argv[0]);
        return 2;
    }
    try {
        const calytest::OldContents contents =
            calytest::CreateOldDatabase(argv[1], std::atoi(argv[2]), std::atoi(argv[3]));
        std::printf("%zu\n", contents.patients.size());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
