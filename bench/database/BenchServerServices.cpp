// Backup and restore of a patient database through the gateway's server
// services next to Firebird's own gbak (-b and -c) on the same database in
// the same run. The database holds 60 patients with four one-minute,
// 8-channel, 12-bit recordings each. The gateway's restore includes what
// gbak -c does not: the shutdown, the safety copy of the database and
// bringing it back online.

#include "data/RawDataFile.h"
#include "database/DatabaseCreation.h"
#include "database/FirebirdDatabase.h"
#include "platform/win/MessageBox.h"

#include "bench/support/StoredRecording.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfbclient.so\n";
}

namespace {

constexpr const char* User = "SYSDBA";
constexpr const char* Gbak = "/usr/bin/gbak";
constexpr unsigned Rate = benchrec::kStoredRate;
constexpr int Patients = 60;
constexpr int TracesEach = 4;

std::unique_ptr<RawDataFile12> MakeRecording(unsigned seed) {
    return benchrec::MakeStoredRecording(60 * Rate, seed);
}

class Workspace {
public:
    Workspace() {
        std::string pattern = (fs::temp_directory_path() / "clyrdb-services-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no scratch folder");
        folder = pattern;
        databasePath = folder / "bench.fdb";
        backupPath = folder / "bench.fbk";
        clyrdb::CreateDatabaseFromScript("", databasePath.string(), "");
        database = std::make_unique<FirebirdDatabase>("", databasePath.string(), User, "", "UTF8");
        try {
            database->Connect();
        } catch (const DBVersionException&) {
            // A new database: its version row comes next.
        }
        Execute("insert into VERSION values(3, 2)");
        Fill();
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

private:
    void Execute(const std::string& sql) {
        IBPP::Database db = database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::StatementFactory(db, tr)->Execute(sql);
        tr->Commit();
    }

    void Fill() {
        for (int p = 0; p < Patients; ++p) {
            PatientRecord record;
            record.FirstName = "Ann";
            record.LastName = "Lee " + std::to_string(p);
            record.PatientId = "P-" + std::to_string(p);
            record.Sex = "F";
            record.SetBirthDate(1961, 3, 7);
            const int patnum = database->InsertPatient(&record);
            for (int t = 0; t < TracesEach; ++t) {
                auto recording = MakeRecording(static_cast<unsigned>(p * TracesEach + t + 1));
                const std::string id = "T" + std::to_string(t);
                if (patnum == 0 || database->StoreTrace(recording.get(), patnum, id.c_str(), false, 0) == 0)
                    throw std::runtime_error("the database could not be filled");
            }
        }
    }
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

BENCHMARK(BM_GatewayBackup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GbakBackup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GatewayRestore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GbakRestore)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
