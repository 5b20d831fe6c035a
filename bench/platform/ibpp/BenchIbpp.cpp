// How long the embedded engine takes to make a fresh database (what every
// database test pays), to insert rows through a prepared statement, and to
// move a large blob in and out.

#include "platform/ibpp/ibpp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Each benchmark declares its Folder before the database handles, so those handles are destroyed
// first and the directory is removed last. The two creation cases make a new database in every
// iteration and delete it with the timer paused. The insert and blob cases make one database up
// front and time only the work inside the loop.
class Folder {
public:
    Folder() {
        std::string pattern =
            std::filesystem::temp_directory_path().string() + "/ibpp-bench-XXXXXX";
        // mkdtemp replaces the XXXXXX in the string's own buffer, so afterwards pattern holds the
        // real path.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    ~Folder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

IBPP::Database Fresh(const std::string& path) {
    IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "WIN1252", "");
    db->Create(3);
    return db;
}

// The engine loads once per process; measure what comes after.
void WarmUp(const Folder& folder) {
    // The library may call a benchmark function several times while it settles the iteration
    // count; the static flag keeps the warm-up to one per process.
    static bool done = false;
    if (!done) {
        Fresh(folder.File("warm.fdb"));
        std::filesystem::remove(folder.File("warm.fdb"));
        done = true;
    }
}

void BM_CreateDatabase(benchmark::State& state) {
    Folder folder;
    WarmUp(folder);
    const std::string path = folder.File("fresh.fdb");
    for (auto _ : state) {
        // The returned handle is a temporary, destroyed at the end of this statement, so its
        // release is timed and precedes the file's removal.
        Fresh(path);
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateDatabase)->Unit(benchmark::kMillisecond);

void BM_CreateConnectAndMakeATable(benchmark::State& state) {
    Folder folder;
    WarmUp(folder);
    const std::string path = folder.File("fresh.fdb");
    for (auto _ : state) {
        IBPP::Database db = Fresh(path);
        db->Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::StatementFactory(db, tr)->ExecuteImmediate(
            "create table T (ID integer, NAME varchar(40))");
        tr->Commit();
        db->Disconnect();
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateConnectAndMakeATable)->Unit(benchmark::kMillisecond);

void BM_InsertRows(benchmark::State& state) {
    Folder folder;
    IBPP::Database db = Fresh(folder.File("rows.fdb"));
    db->Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::StatementFactory(db, tr)->ExecuteImmediate(
        "create table T (ID integer, NAME varchar(40), D date)");
    tr->Commit();
    // The commit above ended the transaction, so it is started again. All rows then share it, and
    // the final commit falls outside the timed loop.
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr, "insert into T values (?, ?, ?)");
    const std::string name = "Patient name \xB5";
    const IBPP::Date date(2011, 3, 7);
    int32_t id = 0;
    for (auto _ : state) {
        st->Set(1, ++id);
        st->Set(2, name);
        st->Set(3, date);
        st->Execute();
    }
    tr->Commit();
    state.SetItemsProcessed(state.iterations());
    db->Disconnect();
}
BENCHMARK(BM_InsertRows);

void BM_BlobRoundTrip(benchmark::State& state) {
    Folder folder;
    IBPP::Database db = Fresh(folder.File("blob.fdb"));
    db->Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    const std::string data(static_cast<size_t>(state.range(0)), 'x');
    std::string back;
    for (auto _ : state) {
        IBPP::Blob blob = IBPP::BlobFactory(db, tr);
        blob->Save(data);
        blob->Load(back);
        benchmark::DoNotOptimize(back.data());
    }
    tr->Rollback();
    // Each iteration saves and loads the data once, hence the 2: with 1 << 20 that is 2,097,152
    // bytes per iteration.
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
    db->Disconnect();
}
BENCHMARK(BM_BlobRoundTrip)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
