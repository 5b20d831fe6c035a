/*
 * Fills a database with patients and recordings that depend only on the arguments, and reduces the
 * contents of a database to one line of text. A test fills a database, copies it by some means,
 * and compares the line of the original with that of the copy. Filling goes through the gateway's
 * own insert and store calls, while the line is read with direct SQL on the gateway's connection,
 * which therefore has to be open.
 */
#include "tests/database/DatabaseContents.h"

#include "tests/database/Recordings.h"

#include <cstdint>
#include <stdexcept>

namespace dbtest {

namespace {

// FNV-1a, 64 bits.
void Mix(uint64_t& hash, const std::string& bytes) {
    // The bytes are taken as unsigned: a negative char would be sign-extended and flip the upper
    // bits of the hash as well.
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
}

int64_t Count(IBPP::Statement& st, const std::string& sql) {
    st->Execute(sql);
    int64_t count = -1;
    if (st->Fetch())
        st->Get(1, count);
    return count;
}

} // namespace

void AddPatientsWithTraces(FirebirdDatabase& database, int patients, int tracesEach,
                           unsigned frames) {
    for (int p = 0; p < patients; ++p) {
        PatientRecord record;
        record.FirstName = "Ann";
        record.LastName = "Lee " + std::to_string(p);
        record.Sex = "F";
        record.PatientId = "P-" + std::to_string(p);
        record.SetBirthDate(1961, 3, 7);
        const int patnum = database.InsertPatient(&record);
        if (patnum == 0)
            throw std::runtime_error("the patient was not stored");
        for (int t = 0; t < tracesEach; ++t) {
            RecordingPlan plan;
            plan.frames = frames;
            // The seeds run on across patients without repeating: with 3 traces each, trace 1 of
            // patient 2 gets 1 + 2 * 3 + 1 = 8. The trace ids start again at T0 for each patient.
            plan.seed = static_cast<unsigned>(1 + p * tracesEach + t);
            auto recording = MakeRecording(plan);
            const std::string id = "T" + std::to_string(t);
            if (database.StoreTrace(recording.get(), patnum, id.c_str(), false, 0) == 0)
                throw std::runtime_error("the trace was not stored");
        }
    }
}

std::string ContentsOf(FirebirdDatabase& database) {
    IBPP::Database db = database.GetDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    const int64_t patients = Count(st, "select count(*) from PATIENT");
    const int64_t traces = Count(st, "select count(*) from TRACE");
    uint64_t hash = 14695981039346656037ull;
    // The hash depends on the order in which the blobs are mixed in, so without the sort equal
    // databases could give different results.
    st->Execute("select TRACEDATA from TRACE order by TRACENUM");
    while (st->Fetch()) {
        IBPP::Blob blob;
        std::string bytes;
        // Get returns true for NULL. Such a row mixes in no bytes and leaves the hash as it is,
        // but still counts as a trace.
        if (!st->Get(1, blob))
            blob->Load(bytes);
        Mix(hash, bytes);
    }
    tr->Commit();
    return "patients " + std::to_string(patients) + " traces " + std::to_string(traces) +
           " blobs " + std::to_string(hash);
}

} // namespace dbtest
