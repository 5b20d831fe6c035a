// A process that stores one recording over a trace row again and again,
// for the tests that kill a store half-way:
//
//   database_trace_store_helper <database file> <trace number> <frames> <seed>
//
// It attaches to the database, makes its recording (the trace tests'
// recording plan with eight channels, `frames` frames and `seed`), says
// "ready", then again and again says "storing", replaces the recording of
// the trace row by its own through the gateway, and says "stored
// <milliseconds>" once the store has returned, until it is killed (or
// after 100 stores, or when no one reads what it says any more). A failed
// store says "failed" and ends the program with 1.

#include "database/FirebirdDatabase.h"
#include "platform/win/MessageBox.h"
#include "tests/database/Recordings.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <database> <trace number> <frames> <seed>\n", argv[0]);
        return 2;
    }
    win::MessageBoxRecorder boxes;
    FirebirdDatabase database("", argv[1], "SYSDBA", "masterkey", "UTF8");
    database.Connect();
    const int number = std::stoi(argv[2]);
    dbtest::RecordingPlan plan;
    plan.channels = {4, 5, 6, 7, 8, 9, 10, 11};
    plan.frames = static_cast<unsigned>(std::stoul(argv[3]));
    plan.seed = static_cast<unsigned>(std::stoul(argv[4]));
    plan.description = "Killed store";
    auto recording = dbtest::MakeRecording(plan);
    std::cout << "ready" << std::endl;
    for (int round = 0; round < 100; ++round) {
        std::cout << "storing" << std::endl;
        const auto start = std::chrono::steady_clock::now();
        const int stored = database.StoreTrace(recording.get(), 1, "KILL", true, number);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        if (stored != number) {
            std::cout << "failed" << std::endl;
            return 1;
        }
        std::cout << "stored " << ms << std::endl;
    }
    return 0;
}
