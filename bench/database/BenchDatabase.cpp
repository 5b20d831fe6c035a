// Storing a 10-minute, 8-channel, 12-bit recording at 1000 Hz through the
// database next to gzip -6 of the same recording file; reopening stored
// recordings of 1, 10 and 60 minutes next to gzip -d of the same bytes in
// the same run (the counter x_gzip is the reopening's time over gzip -d's);
// the patient list of 10,000 patients; and one answer of the query server
// for practice-management software (a patient by id, that patient's traces)
// in a database of 100,000 patients.
//
// The database is made the way the program creates one: Firebird's isql
// runs the creation script behind a CREATE DATABASE statement, then the
// version row is stamped. It keeps the engine's defaults (forced writes on).

#include "app/patients/QueryAnswers.h"
#include "bench/support/BenchMain.h"
#include "data/RawDataFile.h"
#include "database/DatabaseScript.h"
#include "database/FirebirdDatabase.h"
#include "platform/win/MessageBox.h"

#include "bench/support/StoredRecording.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

// The Firebird client library keeps character-set converters it never
// frees; the leak checker of the sanitizer build is told to leave them be.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfbclient.so\n";
}

namespace {

constexpr unsigned Rate = benchrec::kStoredRate;
constexpr unsigned Frames = 10 * 60 * Rate;
constexpr unsigned FramesAMinute = 60 * Rate;
constexpr int Patients = 10000;
constexpr int QueryPatients = 100000;
constexpr unsigned CopyBuffer = 16384;

std::unique_ptr<RawDataFile12> MakeRecording(unsigned frames = Frames) {
    return benchrec::MakeStoredRecording(frames, 12345);
}

class Workspace {
public:
    explicit Workspace(int patients = Patients, bool withRecording = true) {
        std::string pattern = (fs::temp_directory_path() / "clyrdb-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no scratch folder");
        folder = pattern;
        databasePath = folder / "bench.fdb";
        CreateDatabase();
        database = std::make_unique<FirebirdDatabase>("", databasePath.string(), "SYSDBA",
                                                      "masterkey", "UTF8");
        database->Connect();
        AddPatients(patients);
        if (!withRecording)
            return;

        recording = MakeRecording();
        recordingFile = folder / "recording.trc";
        std::ofstream out(recordingFile, std::ios::binary);
        recording->save(out);
    }

    ~Workspace() {
        database.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
    fs::path databasePath;
    fs::path recordingFile;
    std::unique_ptr<FirebirdDatabase> database;
    std::unique_ptr<RawDataFile12> recording;

private:
    void CreateDatabase() {
        const fs::path script = folder / "create.sql";
        {
            std::ifstream in(DatabaseScriptPath(), std::ios::binary);
            std::ofstream out(script, std::ios::binary);
            out << "CREATE DATABASE '" << databasePath.string()
                << "' USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE 4096 DEFAULT CHARACTER SET "
                   "UTF8;\n"
                << in.rdbuf();
        }
        const std::string command = "isql-fb -q -i '" + script.string() + "' > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !fs::exists(databasePath))
            throw std::runtime_error("isql-fb could not create the database");
        FirebirdDatabase stamp("", databasePath.string(), "SYSDBA", "masterkey", "UTF8");
        try {
            stamp.Connect();
        } catch (const DBVersionException&) {
        }
        IBPP::Database db = stamp.GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr, "insert into VERSION values(?, ?)");
        st->Set(1, static_cast<int32_t>(3));
        st->Set(2, static_cast<int32_t>(2));
        st->Execute();
        tr->Commit();
    }

    // The patients in one transaction, with notes on every tenth.
    void AddPatients(int patients) {
        IBPP::Database db = database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st =
            IBPP::StatementFactory(db, tr,
                                   "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, "
                                   "INITIAL, LNAME, PATIENTID, PATNOTES, "
                                   "PATUSERDEFINED) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 1; i <= patients; ++i) {
            st->Set(1, static_cast<int32_t>(i));
            st->Set(2, IBPP::Date(1940 + i % 60, 1 + i % 12, 1 + i % 28));
            st->Set(3, "First" + std::to_string(i));
            st->Set(4, std::string(i % 2 ? "F" : "M"));
            st->Set(5, std::string("Q"));
            st->Set(6, "Last" + std::to_string(i));
            st->Set(7, "ID-" + std::to_string(i));
            if (i % 10 == 0) {
                IBPP::Blob notes = IBPP::BlobFactory(db, tr);
                notes->Save("Notes of patient " + std::to_string(i));
                st->Set(8, notes);
            } else {
                st->SetNull(8);
            }
            st->Set(9, std::string(i % 3 ? "" : "chart"));
            st->Execute();
        }
        tr->Commit();
    }
};

Workspace& Space() {
    static Workspace space;
    return space;
}

Workspace& QuerySpace() {
    static Workspace space(QueryPatients, false);
    return space;
}

void CompressFile(const fs::path& source, const fs::path& target) {
    std::FILE* in = std::fopen(source.c_str(), "rb");
    gzFile out = gzopen(target.c_str(), "wb6");
    std::vector<char> buffer(CopyBuffer);
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
        gzwrite(out, buffer.data(), static_cast<unsigned>(read));
    gzclose(out);
    std::fclose(in);
}

void DecompressFile(const fs::path& source, const fs::path& target) {
    gzFile in = gzopen(source.c_str(), "rb");
    std::FILE* out = std::fopen(target.c_str(), "wb");
    std::vector<char> buffer(CopyBuffer);
    int read = 0;
    while ((read = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
        std::fwrite(buffer.data(), 1, static_cast<std::size_t>(read), out);
    std::fclose(out);
    gzclose(in);
}

void BM_GzipCompressRecording(benchmark::State& state) {
    Workspace& space = Space();
    const fs::path target = space.folder / "recording.trc.gz";
    for (auto _ : state)
        CompressFile(space.recordingFile, target);
    state.counters["MB"] = static_cast<double>(fs::file_size(space.recordingFile)) / 1e6;
    state.counters["ratio"] =
        static_cast<double>(fs::file_size(target)) / fs::file_size(space.recordingFile);
}

void BM_StoreTrace(benchmark::State& state) {
    Workspace& space = Space();
    int stored = 0;
    for (auto _ : state) {
        const int number = space.database->StoreTrace(space.recording.get(), 1, "BENCH", false, 0);
        if (number <= 0)
            state.SkipWithError("StoreTrace failed");
        stored = number;
    }
    benchmark::DoNotOptimize(stored);
}

// A recording of `minutes`, its file, its gzip -6 copy and its stored
// trace number, made once per length.
struct Reopened {
    fs::path compressed;
    fs::path target;
    std::string traceNumber;
    unsigned frames = 0;
};

Reopened& ReopenedOf(int minutes) {
    static std::map<int, Reopened> made;
    auto found = made.find(minutes);
    if (found != made.end())
        return found->second;
    Workspace& space = Space();
    Reopened entry;
    entry.frames = static_cast<unsigned>(minutes) * FramesAMinute;
    auto recording = MakeRecording(entry.frames);
    const fs::path file = space.folder / ("reopen-" + std::to_string(minutes) + ".trc");
    {
        std::ofstream out(file, std::ios::binary);
        recording->save(out);
    }
    entry.compressed = space.folder / ("reopen-" + std::to_string(minutes) + ".trc.gz");
    CompressFile(file, entry.compressed);
    entry.target = space.folder / ("reopen-" + std::to_string(minutes) + ".out");
    const int number = space.database->StoreTrace(recording.get(), 1,
                                                   ("OPEN" + std::to_string(minutes)).c_str(),
                                                   false, 0);
    entry.traceNumber = std::to_string(number);
    return made.emplace(minutes, entry).first->second;
}

// Mean seconds of gzip -d per length, measured in this run.
std::map<int, double>& GzipSeconds() {
    static std::map<int, double> seconds;
    return seconds;
}

void BM_GzipDecompressRecording(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    Reopened& entry = ReopenedOf(minutes);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        DecompressFile(entry.compressed, entry.target);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    GzipSeconds()[minutes] = total / static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(fs::file_size(entry.target)) / 1e6;
}

void BM_OpenTrace(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    Reopened& entry = ReopenedOf(minutes);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<RawDataFile> opened(Space().database->OpenTrace(entry.traceNumber.c_str()));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (opened == nullptr || opened->SampleCount() != entry.frames)
            state.SkipWithError("OpenTrace failed");
    }
    const double mean = total / static_cast<double>(state.iterations());
    if (GzipSeconds().count(minutes) != 0)
        state.counters["x_gzip"] = mean / GzipSeconds()[minutes];
}

void BM_GetPatientListOf10000(benchmark::State& state) {
    Workspace& space = Space();
    std::size_t length = 0;
    for (auto _ : state)
        length = space.database->GetPatientList(0).size();
    state.counters["bytes"] = static_cast<double>(length);
}

// One query of the practice-management link as the server answers it: the
// patient among 100,000, then that patient's traces; the patient named by
// its id (argument 0) or by its number (argument 1).
void BM_AnswerQueryOf100000(benchmark::State& state) {
    Workspace& space = QuerySpace();
    calyra::query::QueryRecord patient;
    patient.Tag = calyra::query::kQueryTag;
    patient.Kind = 1;
    if (state.range(0) == 0)
        patient.PatientId = "ID-" + std::to_string(QueryPatients / 2);
    else
        patient.Number = std::to_string(QueryPatients / 2);
    calyra::query::QueryRecord traces = patient;
    traces.Kind = 2;
    traces.Mode = 1;
    std::size_t length = 0;
    for (auto _ : state) {
        length = calyra::query::AnswerQuery(*space.database, patient, nullptr).size();
        benchmark::DoNotOptimize(calyra::query::AnswerQuery(*space.database, traces, nullptr));
    }
    if (length < 10)
        state.SkipWithError("the patient was not found");
    state.counters["bytes"] = static_cast<double>(length);
}

BENCHMARK(BM_GzipCompressRecording)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_StoreTrace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Each length: gzip -d first, then the reopening it is compared with.
BENCHMARK(BM_GzipDecompressRecording)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenTrace)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GzipDecompressRecording)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenTrace)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GzipDecompressRecording)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenTrace)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetPatientListOf10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnswerQueryOf100000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Message boxes are recorded, never shown.
    win::MessageBoxRecorder boxes;
    const int result = calybench::RunBenchmarks(argc, argv);
    return result != 0 ? result : (boxes.Count() == 0 ? 0 : 1);
}
