// Backup and restore of a practice-sized patient database through the
// gateway's server services next to Firebird's own gbak (-b and -c) on the
// same database in the same run. The database holds 10,000 patients with
// five 2.4-second, 8-channel, 12-bit recordings each (50,000 traces, about
// 1 GB). The gateway's restore includes what gbak -c does not: the
// shutdown, the safety copy of the database and bringing it back online.
//
// Filling such a database takes minutes, so it is made once and kept in the
// benchmarks' cache folder (FixtureCache.h). Each run works on a copy of it
// in a scratch folder, so a run that is stopped half-way never spoils the
// cached one.

#include "data/RawDataFile.h"
#include "database/DatabaseCreation.h"
#include "database/FirebirdDatabase.h"
#include "platform/win/MessageBox.h"

#include "bench/support/FixtureCache.h"
#include "bench/support/StoredRecording.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfbclient.so\n";
}

namespace {

constexpr const char* User = "SYSDBA";
constexpr const char* Gbak = "/usr/bin/gbak";
constexpr int Patients = 10000;
constexpr int TracesEach = 5;
constexpr unsigned TraceFrames = 2400; // 2.4 s at 1000 Hz: about 20 KB stored
// Named after its contents, so that a fixture of other sizes is made anew.
constexpr const char* FixtureName = "services-10000-patients-50000-traces.fdb";

void Execute(FirebirdDatabase& database, const std::string& sql) {
    IBPP::Database db = database.GetDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::StatementFactory(db, tr)->Execute(sql);
    tr->Commit();
}

void SetForcedWrites(const fs::path& file, bool on) {
    IBPP::Service service = IBPP::ServiceFactory("", User, "");
    service->Connect();
    service->SetSyncWrite(file.string(), on);
    service->Disconnect();
}

// Fills a new database at `file` the way the program does: patients through
// InsertPatient, recordings through StoreTrace. Forced writes are off while
// it fills (a fixture needs no crash safety) and on again at the end, as
// the program's databases keep them.
void MakeFixture(const fs::path& file) {
    clyrdb::CreateDatabaseFromScript("", file.string(), "");
    SetForcedWrites(file, false);
    {
        FirebirdDatabase database("", file.string(), User, "", "UTF8");
        try {
            database.Connect();
        } catch (const DBVersionException&) {
            // A new database: its version row comes next.
        }
        Execute(database, "insert into VERSION values(3, 2)");
        unsigned seed = 1;
        for (int p = 0; p < Patients; ++p) {
            PatientRecord record;
            record.FirstName = "Ann";
            record.LastName = "Lee " + std::to_string(p);
            record.PatientId = "P-" + std::to_string(p);
            record.Sex = p % 2 ? "F" : "M";
            record.SetBirthDate(1940 + p % 60, 1 + p % 12, 1 + p % 28);
            const int patnum = database.InsertPatient(&record);
            if (patnum == 0)
                throw std::runtime_error("a patient could not be stored");
            for (int t = 0; t < TracesEach; ++t) {
                auto recording = benchrec::MakeStoredRecording(TraceFrames, seed++);
                const std::string id = "T" + std::to_string(t);
                if (database.StoreTrace(recording.get(), patnum, id.c_str(), false, 0) == 0)
                    throw std::runtime_error("a trace could not be stored");
            }
            if ((p + 1) % 1000 == 0)
                std::fprintf(stderr, "fixture: %d patients, %d traces\n", p + 1, (p + 1) * TracesEach);
        }
    }
    SetForcedWrites(file, true);
}

class Workspace {
public:
    Workspace() {
        const fs::path fixture = benchcache::CachedFile(FixtureName, MakeFixture);
        std::string pattern = (fs::temp_directory_path() / "clyrdb-services-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no scratch folder");
        folder = pattern;
        databasePath = folder / "bench.fdb";
        backupPath = folder / "bench.fbk";
        fs::copy_file(fixture, databasePath);
        database = std::make_unique<FirebirdDatabase>("", databasePath.string(), User, "", "UTF8");
        database->Connect();
        if (!database->Backup(backupPath.string(), nullptr))
            throw std::runtime_error("the first backup failed");
    }

    ~Workspace() {
        database.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Runs gbak with `arguments` in the environment of this process's
    // embedded engine (its root and lock folder), as another program would.
    static void RunGbak(const std::string& arguments) {
        const std::string command =
            std::string(Gbak) + " -user " + User + " " + arguments + " > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("gbak failed: " + arguments);
    }

    fs::path folder;
    fs::path databasePath;
    fs::path backupPath;
    std::unique_ptr<FirebirdDatabase> database;
};

Workspace& Shared() {
    static win::MessageBoxRecorder boxes;
    static Workspace workspace;
    return workspace;
}

void Sizes(benchmark::State& state, const Workspace& w) {
    state.counters["database_MB"] = static_cast<double>(fs::file_size(w.databasePath)) / 1e6;
    state.counters["backup_MB"] = static_cast<double>(fs::file_size(w.backupPath)) / 1e6;
}

void BM_GatewayBackup(benchmark::State& state) {
    Workspace& w = Shared();
    const fs::path file = w.folder / "gateway.fbk";
    for (auto _ : state) {
        fs::remove(file);
        if (!w.database->Backup(file.string(), nullptr))
            state.SkipWithError("backup failed");
    }
    Sizes(state, w);
}

void BM_GbakBackup(benchmark::State& state) {
    Workspace& w = Shared();
    const fs::path file = w.folder / "gbak.fbk";
    for (auto _ : state) {
        fs::remove(file);
        Workspace::RunGbak("-b -g '" + w.databasePath.string() + "' '" + file.string() + "'");
    }
    Sizes(state, w);
}

void BM_GatewayRestore(benchmark::State& state) {
    Workspace& w = Shared();
    for (auto _ : state) {
        if (!w.database->Restore(w.backupPath.string(), nullptr))
            state.SkipWithError("restore failed");
        w.database->Connect();
    }
    Sizes(state, w);
}

void BM_GbakRestore(benchmark::State& state) {
    Workspace& w = Shared();
    const fs::path file = w.folder / "gbak-restored.fdb";
    for (auto _ : state) {
        fs::remove(file);
        Workspace::RunGbak("-c '" + w.backupPath.string() + "' '" + file.string() + "'");
    }
    Sizes(state, w);
}

// Each pass takes many seconds: three of each, one after the other.
BENCHMARK(BM_GatewayBackup)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GbakBackup)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GatewayRestore)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GbakRestore)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
