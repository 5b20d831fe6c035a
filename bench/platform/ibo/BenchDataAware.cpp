// The patient list of 100,000 patients with 500,000 traces: opening the
// data-aware query and grid until the first rows show, and opening one
// patient's trace list, each beside a bare select of the same rows through
// the client; and type-ahead in a freshly opened patient list of 10,000 and
// of 100,000 patients: each key of a typed name, the first key after
// opening among them, beside the bare index seek that shows the same
// window. The databases are made once and kept in the benchmark cache
// (bench/support/FixtureCache.h).

#include "app/patients/PatientListSql.h"
#include "bench/support/FixtureCache.h"
#include "database/DatabaseCreation.h"
#include "database/DatabaseScript.h"
#include "platform/ibo/IB_Grid.h"
#include "platform/ibo/IB_Query.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Fetches one page of the grid (100 rows) from an executed statement of the
// patient list, reading each row's last name as the grid would.
void FetchOnePage(IBPP::Statement& st) {
    int rows = 0;
    std::string last;
    while (rows < 100 && st->Fetch()) {
        st->Get(6, last);
        ++rows;
    }
    benchmark::DoNotOptimize(last);
}

constexpr int Patients = 100000;
// Every patient list has five traces a patient.
constexpr int TracesPerPatient = 5;

const char* const PatientSql =
    "SELECT P.PATNUM , P.BIRTHDATE , P.FNAME , P.GENDER , P.INITIAL , P.LNAME , P.PATIENTID , "
    "P.PATIMAGE , T.PATNUM , (SELECT MAX( T.RECORDDATE ) FROM TRACE T WHERE P.PATNUM = "
    "T.PATNUM) AS LASTDATE , P.PATUSERDEFINED , P.PATINACTIVE FROM PATIENT P LEFT JOIN TRACE T "
    "ON P.PATNUM = T.PATNUM WHERE ((P.PATINACTIVE = 0) OR (P.PATINACTIVE != 0 AND "
    "(P.PATINACTIVE = ?DISPLAY_INACTIVE))) GROUP BY P.LNAME, P.PATNUM, P.FNAME, P.INITIAL, "
    "P.GENDER, P.BIRTHDATE, P.PATIENTID, P.PATIMAGE, P.PATUSERDEFINED, P.PATINACTIVE, T.PATNUM";

const char* const TraceSql =
    "select DATAEMG, DATAEGN, DATAJVA, DATAMAST, DATATSCAN, RECORDDATE, TRACECOMMENT, TRACENUM, "
    "TRACEID, DATAMATSCAN from trace where patnum = :PATNUM";

IBPP::Database Handle(const fs::path& file) {
    return IBPP::DatabaseFactory("", file.string(), "SYSDBA", "masterkey", "", "UTF8",
                                 "PAGE_SIZE 4096 DEFAULT CHARACTER SET UTF8");
}

void Run(IBPP::Database& db, const std::string& sql) {
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->ExecuteImmediate(sql);
    tr->Commit();
}

// Made once: the schema, then every patient and trace in one transaction.
// The file name says what it holds (and that the schema has the reverse
// last-name index), so a cached file of other contents is never taken.
fs::path Fixture(int patients) {
    const int traces = patients * TracesPerPatient;
    const std::string name = "ibo-" + std::to_string(patients) + "-patients-" +
                             std::to_string(traces) + "-traces-lnamedesc.fdb";
    return benchcache::CachedFile(name, [&](const fs::path& partial) {
        IBPP::Database db = Handle(partial);
        db->Create(3);
        IBPP::Service service = IBPP::ServiceFactory("", "SYSDBA", "masterkey");
        service->Connect();
        service->SetSyncWrite(partial.string(), false);
        service->Disconnect();
        db->Connect();
        std::ifstream in(DatabaseScriptPath(), std::ios::binary);
        std::ostringstream script;
        script << in.rdbuf();
        clyrdb::RunDatabaseScript(db, script.str());
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->ExecuteImmediate(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " +
            std::to_string(patients) +
            ") DO BEGIN INSERT INTO PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATIENTID) "
            "VALUES (:I, DATEADD(MOD(:I, 20000) DAY TO DATE '1940-01-01'), "
            "ASCII_CHAR(65 + MOD(:I * 7, 26)) || 'NAME' || :I, IIF(MOD(:I, 2) = 0, 'F', 'M'), "
            "ASCII_CHAR(65 + MOD(:I, 26)) || ASCII_CHAR(65 + MOD(:I / 26, 26)) || "
            "ASCII_CHAR(65 + MOD(:I / 676, 26)) || 'SON' || :I, 'ID' || :I); I = I + 1; END END");
        // Every trace row gets a copy of one small recording blob.
        IBPP::Blob recording = IBPP::BlobFactory(db, tr);
        recording->Save("x");
        IBPP::Statement rows = IBPP::StatementFactory(
            db, tr,
            "EXECUTE BLOCK (B BLOB SUB_TYPE -1 = ?) AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " +
                std::to_string(traces) +
                ") DO BEGIN INSERT INTO TRACE (TRACENUM, RECORDDATE, TRACEDATA, TRACEID, PATNUM, "
                "TRACECOMMENT, DATAEMG) VALUES (:I, DATEADD(MOD(:I, 3000) DAY TO DATE "
                "'2005-01-01'), :B, 'T' || :I, MOD(:I, " +
                std::to_string(patients) + ") + 1, 'Recording ' || :I, 8); I = I + 1; END END");
        rows->Set(1, recording);
        rows->Execute();
        tr->Commit();
        Run(db, "insert into VERSION values(3, 2)");
        db->Disconnect();
    });
}

struct Bench {
    explicit Bench(int patients) {
        static int argc = 1;
        static char name[] = "bench_ibo";
        static char* argv[] = {name, nullptr};
        if (!qApp)
            new QApplication(argc, argv);
        connection.DatabaseName = Fixture(patients).string();
        connection.Username = "SYSDBA";
        connection.Password = "masterkey";
        connection.Connect();
    }
    IBO::TIB_Connection connection;
};

// One open connection to the list of each size.
Bench& Space(int patients = Patients) {
    static std::map<int, std::unique_ptr<Bench>> benches;
    std::unique_ptr<Bench>& bench = benches[patients];
    if (!bench)
        bench = std::make_unique<Bench>(patients);
    return *bench;
}

// A patient list's query: the given statement ordered by last name, the
// inactive patients hidden.
void ListOrdering(IBO::TIB_Query& query, const char* sql) {
    query.SetSQL(sql);
    query.OrderingItems = {{"Last Name", "LNAME", "LNAME DESC"}};
    query.OrderingLinks = {{"LNAME", 1}};
    query.KeyLinks = {"PATNUM"};
    query.SetOrderingItemNo(1);
    query.SetParam("DISPLAY_INACTIVE", IBO::TIB_Value::Integer(0));
}

void PatientOrdering(IBO::TIB_Query& query) {
    ListOrdering(query, PatientSql);
}

// A patient list's statement with its parameter made positional, ordered by
// last name, executed through the client with inactive patients hidden.
IBPP::Statement ExecuteBareList(IBPP::Database& db, IBPP::Transaction& tr, const char* listSql) {
    std::string sql = listSql;
    sql.replace(sql.find("?DISPLAY_INACTIVE"), 17, "?");
    IBPP::Statement st = IBPP::StatementFactory(db, tr, sql + " ORDER BY LNAME");
    st->Set(1, static_cast<int32_t>(0));
    st->Execute();
    return st;
}

// The bare select of a patient list, its first page fetched.
void BareFirstPage(benchmark::State& state, const char* listSql) {
    Bench& space = Space();
    IBPP::Database db = space.connection.Database();
    for (auto _ : state) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = ExecuteBareList(db, tr, listSql);
        FetchOnePage(st);
        tr->Commit();
    }
}

// A patient list's query opened in a grid of the form's size until the
// given column of its first row shows.
void GridFirstRows(benchmark::State& state, const char* listSql, int column) {
    Bench& space = Space();
    for (auto _ : state) {
        IBO::TIB_Query query(space.connection);
        ListOrdering(query, listSql);
        query.Open();
        IBO::TIB_Grid grid(query);
        grid.resize(900, 500);
        benchmark::DoNotOptimize(
            grid.Model().data(grid.Model().index(0, column), Qt::DisplayRole));
    }
}

// The bare select: the same statement, ordered alike, its first page fetched.
void BM_BareSelectFirstRows(benchmark::State& state) {
    BareFirstPage(state, PatientSql);
}
BENCHMARK(BM_BareSelectFirstRows)->Unit(benchmark::kMillisecond);

void BM_PatientGridFirstRows(benchmark::State& state) {
    GridFirstRows(state, PatientSql, 0);
}
BENCHMARK(BM_PatientGridFirstRows)->Unit(benchmark::kMillisecond);

// Every row: the bare select through the client, and the query without and
// with its grid.
void BM_BareSelectAllRows(benchmark::State& state) {
    Bench& space = Space();
    IBPP::Database db = space.connection.Database();
    for (auto _ : state) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = ExecuteBareList(db, tr, PatientSql);
        int rows = 0;
        std::string last;
        while (st->Fetch()) {
            st->Get(6, last);
            ++rows;
        }
        benchmark::DoNotOptimize(last);
        tr->Commit();
    }
}
BENCHMARK(BM_BareSelectAllRows)->Unit(benchmark::kMillisecond);

void BM_PatientQueryAllRows(benchmark::State& state) {
    Bench& space = Space();
    for (auto _ : state) {
        IBO::TIB_Query query(space.connection);
        PatientOrdering(query);
        query.Open();
        query.FetchAll();
        benchmark::DoNotOptimize(query.FetchedCount());
    }
}
BENCHMARK(BM_PatientQueryAllRows)->Unit(benchmark::kMillisecond);

void BM_BareSelectTraceList(benchmark::State& state) {
    Bench& space = Space();
    IBPP::Database db = space.connection.Database();
    for (auto _ : state) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
        tr->Start();
        std::string sql = TraceSql;
        sql.replace(sql.find(":PATNUM"), 7, "?");
        IBPP::Statement st =
            IBPP::StatementFactory(db, tr, sql + " ORDER BY RECORDDATE DESC, TRACEID DESC");
        st->Set(1, static_cast<int32_t>(54321));
        st->Execute();
        int rows = 0;
        while (st->Fetch())
            ++rows;
        benchmark::DoNotOptimize(rows);
        tr->Commit();
    }
}
BENCHMARK(BM_BareSelectTraceList)->Unit(benchmark::kMillisecond);

void BM_TraceGridOpen(benchmark::State& state) {
    Bench& space = Space();
    for (auto _ : state) {
        IBO::TIB_Query query(space.connection);
        query.SetSQL(TraceSql);
        query.OrderingItems = {
            {"RECORDDATE", "RECORDDATE, TRACEID", "RECORDDATE DESC, TRACEID DESC"}};
        query.SetOrderingItemNo(-1);
        query.KeyLinks = {"TRACENUM"};
        query.SetParam("PATNUM", IBO::TIB_Value::Integer(54321));
        query.Open();
        IBO::TIB_Grid grid(query);
        benchmark::DoNotOptimize(grid.Model().rowCount());
    }
}
BENCHMARK(BM_TraceGridOpen)->Unit(benchmark::kMillisecond);


// The patient selection's own statement (patient rows, with the last trace
// date worked out for the fetched rows only): opening it in the grid until
// the first rows show, beside a bare select of the same patient rows, and
// one type-ahead step.
void SelectionOrdering(IBO::TIB_Query& query) {
    ListOrdering(query, calyra::PatientListSql);
}

// The same statement, ordered alike, its first page fetched through the client.
void BM_SelectionBareSelect(benchmark::State& state) {
    BareFirstPage(state, calyra::PatientListSql);
}
BENCHMARK(BM_SelectionBareSelect)->Unit(benchmark::kMillisecond);

void BM_SelectionGridFirstRows(benchmark::State& state) {
    GridFirstRows(state, calyra::PatientListSql, 9);
}
BENCHMARK(BM_SelectionGridFirstRows)->Unit(benchmark::kMillisecond);

// Type-ahead in a freshly opened patient list (the patient selection's own
// statement, ordered by last name, in a shown grid of the form's size):
// the user types "MILLER" key by key. Each iteration opens a new query and
// grid and types the keys before the measured one untimed, so every key is
// measured as the user meets it, the first key after opening among them.
// The second argument is the number of keys typed, the last one measured.
const char* const TypedName = "MILLER";

void BM_TypeAheadKey(benchmark::State& state) {
    Bench& space = Space(static_cast<int>(state.range(0)));
    const int keys = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto query = std::make_unique<IBO::TIB_Query>(space.connection);
        SelectionOrdering(*query);
        query->Open();
        auto grid = std::make_unique<IBO::TIB_Grid>(*query);
        grid->setGeometry(8, 8, 918, 360);
        grid->show();
        for (int k = 0; k + 1 < keys; ++k)
            grid->SearchKey(TypedName[k]);
        state.ResumeTiming();
        grid->SearchKey(TypedName[keys - 1]);
        benchmark::DoNotOptimize(grid->Model().data(
            grid->Model().index(query->RowNum(), 0), Qt::DisplayRole));
        state.PauseTiming();
        grid.reset();
        query.reset();
        state.ResumeTiming();
    }
    state.SetLabel(std::string(TypedName, static_cast<size_t>(keys)));
}
// A fixed number of iterations: each one opens the list and types the keys
// before the measured one untimed, which the benchmark library would
// otherwise repeat until the measured key alone added up to its minimum time.
BENCHMARK(BM_TypeAheadKey)
    ->ArgsProduct({{10000, 100000}, {1, 2, 3, 4, 5, 6}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The anchor, a floor for one key: the bare index seek through the client,
// the patient list's statement from the typed name on ("where LNAME >= ?
// order by LNAME"), one page of rows (the query's page, 100) fetched and
// read, in a transaction of its own. A key can cost no less than this: it
// has to find the name in the index and read the window of rows it shows.
void BM_TypeAheadAnchorSeek(benchmark::State& state) {
    Bench& space = Space(static_cast<int>(state.range(0)));
    IBPP::Database db = space.connection.Database();
    std::string sql = calyra::PatientListSql;
    sql.replace(sql.find("?DISPLAY_INACTIVE"), 17, "?");
    sql += " AND P.LNAME >= ? ORDER BY LNAME";
    for (auto _ : state) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr, sql);
        st->Set(1, static_cast<int32_t>(0));
        st->Set(2, std::string("M"));
        st->Execute();
        FetchOnePage(st);
        tr->Commit();
    }
}
BENCHMARK(BM_TypeAheadAnchorSeek)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
