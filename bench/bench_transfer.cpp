// Sending the data of 1,000 patients worked on offline (each with one
// stored two-second recording of eight EMG channels) from a local database
// to the network database: through the application's transfer, which
// matches every patient (by Patient Id, then by name) and checks every
// trace for a duplicate, all in one transaction of the target, beside the
// bare inserts of the same PATIENT and TRACE rows over the same connection
// in one transaction.
// Both write into a fresh copy of an empty database made the way the
// program makes one (forced writes on) on the embedded engine. The
// transfer runs twice: into the database as made (index:1), and into one
// whose index on PATIENTID was dropped (index:0), which shows what the
// index saves the Patient Id look-up of every incoming patient.

#include "bench/support/BenchMain.h"
#include "app/shell/CALYRAApp.h"
#include "database/DatabaseCreation.h"
#include "database/FirebirdDatabase.h"
#include "platform/win/MessageBox.h"

#include "bench/support/StoredRecording.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

// The Firebird client library keeps character-set converters it never
// frees; the leak checker of the sanitizer build is told to leave them be.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfbclient.so\n";
}

namespace {

constexpr int Patients = 1000;
constexpr unsigned Frames = 2 * benchrec::kStoredRate;
constexpr const char* User = "SYSDBA";
constexpr const char* Password = "masterkey";
constexpr const char* Charset = "UTF8";

std::unique_ptr<FirebirdDatabase> Open(const fs::path& path) {
    auto database = std::make_unique<FirebirdDatabase>("", path.string(), User, Password, Charset);
    database->Connect();
    return database;
}

// An empty database of the current schema with its version row.
void MakeEmptyDatabase(const fs::path& path) {
    clyrdb::CreateDatabaseFromScript("", path.string(), Password);
    FirebirdDatabase stamp("", path.string(), User, Password, Charset);
    try {
        stamp.Connect();
    } catch (const DBVersionException&) {
    }
    IBPP::Transaction tr = IBPP::TransactionFactory(stamp.GetDatabase());
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(stamp.GetDatabase(), tr, "insert into VERSION values(?, ?)");
    st->Set(1, static_cast<int32_t>(3));
    st->Set(2, static_cast<int32_t>(2));
    st->Execute();
    tr->Commit();
}

class Workspace {
public:
    Workspace() {
        std::string pattern = (fs::temp_directory_path() / "calyra-transfer-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no scratch folder");
        folder = pattern;
        // The application object's settings go to hives of the run's own.
        for (const char* hive : {"user", "machine"}) {
            fs::create_directory(folder / hive);
            fs::permissions(folder / hive, fs::perms::owner_all, fs::perm_options::replace);
        }
        setenv("CALYRA_USER_REGISTRY_DIR", (folder / "user").c_str(), 1);
        setenv("CALYRA_MACHINE_REGISTRY_DIR", (folder / "machine").c_str(), 1);
        empty = folder / "empty.fdb";
        local = folder / "local.fdb";
        MakeEmptyDatabase(empty);
        fs::copy_file(empty, local);
        FillLocal();
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // A fresh, empty network database; without its index on PATIENTID when
    // `patientIdIndex` is false.
    std::unique_ptr<FirebirdDatabase> FreshTarget(bool patientIdIndex = true) {
        const fs::path target = folder / "network.fdb";
        std::error_code ignored;
        fs::remove(target, ignored);
        fs::copy_file(empty, target);
        if (!patientIdIndex) {
            std::unique_ptr<FirebirdDatabase> database = Open(target);
            IBPP::Transaction tr = IBPP::TransactionFactory(database->GetDatabase());
            tr->Start();
            IBPP::Statement st = IBPP::StatementFactory(database->GetDatabase(), tr);
            st->ExecuteImmediate("DROP INDEX PATIENT_PATIENTID_IDX");
            tr->Commit();
        }
        return Open(target);
    }

    fs::path folder;
    fs::path empty;
    fs::path local;

private:
    void FillLocal() {
        std::unique_ptr<FirebirdDatabase> database = Open(local);
        for (int i = 1; i <= Patients; ++i) {
            PatientRecord patient;
            patient.FirstName = "FIRST" + std::to_string(i);
            patient.LastName = "LAST" + std::to_string(i);
            patient.Sex = i % 2 ? "F" : "M";
            patient.PatientId = "ID-" + std::to_string(i);
            patient.SetBirthDate(static_cast<unsigned short>(1940 + i % 60),
                                 static_cast<unsigned short>(1 + i % 12),
                                 static_cast<unsigned short>(1 + i % 28));
            if (i % 10 == 0)
                patient.Notes = "Notes of patient " + std::to_string(i);
            const int patnum = database->InsertPatient(&patient);
            auto recording = benchrec::MakeStoredRecording(Frames, static_cast<unsigned>(i));
            if (patnum <= 0 || database->StoreTrace(recording.get(), patnum, "Offline visit", false, 0) <= 0)
                throw std::runtime_error("the local database refused a patient");
        }
    }
};

Workspace& Space() {
    static Workspace space;
    return space;
}

// The application's transfer from the local database into the network one.
void TransferPatients(benchmark::State& state) {
    Workspace& space = Space();
    CALYRAApp app(calyra::TProgramArguments{{"calyra"}, SW_SHOWNORMAL});
    win::MessageBoxRecorder boxes;
    std::unique_ptr<FirebirdDatabase> local = Open(space.local);
    int patients = 0, traces = 0;
    const bool index = state.range(0) != 0;
    for (auto _ : state) {
        std::unique_ptr<FirebirdDatabase> target = space.FreshTarget(index);
        patients = traces = 0;
        int summaries = 0, images = 0;
        const auto start = std::chrono::steady_clock::now();
        if (!app.TransferPatients(local.get(), target.get(), patients, traces, summaries, images))
            state.SkipWithError("the transfer failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["patients"] = patients;
    state.counters["traces"] = traces;
}

// The same PATIENT and TRACE rows read from the local database and inserted
// as they are, with parameters, in one transaction on the same kind of
// connection.
void BareInserts(benchmark::State& state) {
    Workspace& space = Space();
    std::unique_ptr<FirebirdDatabase> local = Open(space.local);
    int patients = 0, traces = 0;
    for (auto _ : state) {
        std::unique_ptr<FirebirdDatabase> target = space.FreshTarget();
        patients = traces = 0;
        const auto start = std::chrono::steady_clock::now();
        IBPP::Database from = local->GetDatabase();
        IBPP::Database to = target->GetDatabase();
        IBPP::Transaction read = IBPP::TransactionFactory(from, IBPP::amRead);
        IBPP::Transaction write = IBPP::TransactionFactory(to);
        read->Start();
        write->Start();
        IBPP::Statement rows = IBPP::StatementFactory(from, read);
        IBPP::Statement insert = IBPP::StatementFactory(
            to, write, "insert into PATIENT values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        rows->Execute("select * from PATIENT");
        while (rows->Fetch()) {
            for (int column = 1; column <= 11; ++column) {
                if (rows->IsNull(column)) {
                    insert->SetNull(column);
                    continue;
                }
                if (column == 2) {
                    IBPP::Date date;
                    rows->Get(column, date);
                    insert->Set(column, date);
                } else if (column == 1 || column == 8) {
                    int32_t number = 0;
                    rows->Get(column, number);
                    insert->Set(column, number);
                } else if (column == 9) {
                    IBPP::Blob in = IBPP::BlobFactory(from, read);
                    rows->Get(column, in);
                    std::string text;
                    in->Load(text);
                    IBPP::Blob out = IBPP::BlobFactory(to, write);
                    out->Save(text);
                    insert->Set(column, out);
                } else if (column == 10) {
                    int16_t flag = 0;
                    rows->Get(column, flag);
                    insert->Set(column, flag);
                } else {
                    std::string text;
                    rows->Get(column, text);
                    insert->Set(column, text);
                }
            }
            insert->Execute();
            ++patients;
        }
        IBPP::Statement trace = IBPP::StatementFactory(
            to, write,
            "insert into TRACE (TRACENUM, RECORDDATE, TRACEDATA, TRACEID, PATNUM) values (?, ?, ?, ?, ?)");
        rows->Execute("select TRACENUM, RECORDDATE, TRACEDATA, TRACEID, PATNUM from TRACE");
        while (rows->Fetch()) {
            int32_t number = 0;
            rows->Get(1, number);
            trace->Set(1, number);
            IBPP::Date date;
            rows->Get(2, date);
            trace->Set(2, date);
            IBPP::Blob in = IBPP::BlobFactory(from, read);
            rows->Get(3, in);
            std::string bytes;
            in->Load(bytes);
            IBPP::Blob out = IBPP::BlobFactory(to, write);
            out->Save(bytes);
            trace->Set(3, out);
            std::string id;
            rows->Get(4, id);
            trace->Set(4, id);
            rows->Get(5, number);
            trace->Set(5, number);
            trace->Execute();
            ++traces;
        }
        write->Commit();
        read->Commit();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["patients"] = patients;
    state.counters["traces"] = traces;
}

BENCHMARK(TransferPatients)->ArgName("index")->Arg(1)->Arg(0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BareInserts)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calybench::RunQtBenchmarks(argc, argv);
}
