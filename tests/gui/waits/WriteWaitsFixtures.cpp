// Fixtures of the GUI road where users wait:
//
//   calyra_write_waits_fixtures recording FILE MINUTES
//       writes an EMG and jaw-tracking recording of MINUTES minutes at
//       1000 frames per second as a recording file;
//   calyra_write_waits_fixtures patients DATABASE COUNT
//       adds COUNT patients to the program's embedded database DATABASE:
//       made-up six-letter last names, none starting with "MIL", and one
//       "ANNA MILLER" that a type-ahead of "mil" must land on.
//
// Exit code 0 when written.

#include "platform/ibpp/ibpp.h"
#include "tests/docview/core/TestRecordings.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <random>
#include <string>

namespace {

int WriteRecording(const char* file, int minutes) {
    docviewtest::RecordingOptions options;
    options.frames = static_cast<unsigned int>(minutes) * 60u * 1000u;
    options.name = "Long recording";
    std::unique_ptr<RawDataFile> recording = docviewtest::MakeRecording(options);
    return docviewtest::WriteRecordingFile(*recording, file) ? 0 : 1;
}

std::string MadeUpName(std::mt19937& random) {
    std::uniform_int_distribution<int> letter('A', 'Z');
    for (;;) {
        std::string name;
        for (int i = 0; i < 6; ++i)
            name += static_cast<char>(letter(random));
        if (name.rfind("MIL", 0) != 0)
            return name;
    }
}

void AddPatient(IBPP::Statement& insert, int number, const std::string& first, const std::string& last) {
    insert->Set(1, static_cast<int32_t>(number));
    insert->Set(2, IBPP::Date(1940 + number % 60, 1 + number % 12, 1 + number % 28));
    insert->Set(3, first);
    insert->Set(4, std::string(number % 2 ? "F" : "M"));
    insert->Set(5, last);
    insert->Set(6, "W-" + std::to_string(number));
    insert->Execute();
}

int AddPatients(const char* file, int count) {
    IBPP::Database db = IBPP::DatabaseFactory("", file, "SYSDBA", "masterkey", "", "NONE", "");
    db->Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement top = IBPP::StatementFactory(db, tr, "select coalesce(max(PATNUM), 0) from PATIENT");
    top->Execute();
    int32_t first = 0;
    if (top->Fetch())
        top->Get(1, first);
    IBPP::Statement insert = IBPP::StatementFactory(
        db, tr,
        "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATIENTID) values (?, ?, ?, ?, ?, ?)");
    std::mt19937 random(20261216);
    for (int i = 1; i < count; ++i)
        AddPatient(insert, first + i, "PAT" + std::to_string(i), MadeUpName(random));
    AddPatient(insert, first + count, "ANNA", "MILLER");
    tr->Commit();
    db->Disconnect();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s recording FILE MINUTES | patients DATABASE COUNT\n", argv[0]);
        return 2;
    }
    const std::string what = argv[1];
    const int amount = std::atoi(argv[3]);
    try {
        if (what == "recording" && amount > 0)
            return WriteRecording(argv[2], amount);
        if (what == "patients" && amount > 0)
            return AddPatients(argv[2], amount);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s recording FILE MINUTES | patients DATABASE COUNT\n", argv[0]);
    return 2;
}
