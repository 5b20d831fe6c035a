/*
 * Sorts recordings into kinds and counts them, either from rows a caller has already selected or
 * for a range of days. For a range, two queries in one read transaction give the kinds and the
 * number of different patients. The counting functions add to the totals they are given, so those
 * must start zeroed; CountRecordings does that itself.
 */
#include "app/reports/UsageCounts.h"

#include "database/FirebirdDatabase.h"
#include "platform/ibpp/ibpp.h"

#include <cstdint>
#include <cstdio>

void CountRecordingKind(UsageCounts& counts, const std::string& dataEgn, const std::string& dataEmg,
                        const std::string& dataJva, const std::string& dataMast, int matScan,
                        int tScan) {
    ++counts.recordings;
    // The order decides when several fields are filled: a row with mastication and EGN data counts
    // as mastication only. A JVA value other than "JT" or "QS" falls through to the later tests,
    // and a row matching none raises only `recordings`, so the kinds can add up to less.
    if (!dataMast.empty()) {
        ++counts.mastication;
    } else if (dataJva == "JT") {
        ++counts.jvaJT;
    } else if (dataJva == "QS") {
        ++counts.jvaQuick;
    } else if (!dataEgn.empty()) {
        ++counts.egn;
    } else if (tScan != 0) {
        ++counts.tScan;
    } else if (matScan != 0) {
        ++counts.matScan;
    } else if (!dataEmg.empty()) {
        ++counts.emg;
    }
}

void CountFetchedKinds(IBPP::Statement& st, UsageCounts& counts) {
    while (st->Fetch()) {
        // Declared inside the loop so that each row starts from empty texts and zeros and nothing
        // carries over from the row before.
        std::string egn;
        std::string emg;
        std::string jva;
        std::string mast;
        int16_t matScan = 0;
        int16_t tScan = 0;
        st->Get(1, egn);
        st->Get(2, emg);
        st->Get(3, jva);
        st->Get(4, mast);
        st->Get(5, matScan);
        st->Get(6, tScan);
        CountRecordingKind(counts, egn, emg, jva, mast, matScan, tScan);
    }
}

std::string RecordingKindsText(const UsageCounts& c) {
    const struct {
        const char* format;
        int value;
    } kinds[] = {{"\tEGN: %d  ", c.egn},
                 {"\tEMG: %d  ", c.emg},
                 {"\tJVA/JT: %d  ", c.jvaJT},
                 {"\tJVA Quick: %d  ", c.jvaQuick},
                 {"\tMastication: %d  ", c.mastication},
                 {"\tTScan: %d  ", c.tScan},
                 {"\tMatscan: %d  ", c.matScan}};
    std::string text;
    for (const auto& kind : kinds) {
        if (kind.value > 0) {
            // The longest part, "Mastication" with a ten-digit count, stays well below 64
            // characters.
            char part[64];
            std::snprintf(part, sizeof part, kind.format, kind.value);
            text += part;
        }
    }
    return text;
}

namespace {

IBPP::Date DateOf(const TCalendarDay& day) { return IBPP::Date(day.Year, day.Month, day.Day); }

void CountRange(IBPP::Database& db, IBPP::Transaction& tr, const TCalendarDay& first,
                const TCalendarDay& last, UsageCounts& counts) {
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("SELECT dataegn, dataemg, datajva, datamast, datamatscan, datatscan from TRACE "
                "WHERE recorddate BETWEEN ? AND ? ");
    st->Set(1, DateOf(first));
    st->Set(2, DateOf(last));
    st->Execute();
    CountFetchedKinds(st, counts);
    // Patients need a query of their own because one patient may have several recordings. Someone
    // recorded in two months counts in each, so monthly figures do not add up to a yearly one.
    IBPP::Statement patients = IBPP::StatementFactory(db, tr);
    patients->Prepare("select count(distinct PATNUM) from TRACE where RECORDDATE between ? and ? ");
    patients->Set(1, DateOf(first));
    patients->Set(2, DateOf(last));
    patients->Execute();
    if (patients->Fetch()) {
        int32_t count = 0;
        patients->Get(1, count);
        counts.patients = count;
    }
}

} // namespace

bool CountRecordings(FirebirdDatabase& database, const TCalendarDay& first, const TCalendarDay& last,
                     UsageCounts& counts) {
    counts = UsageCounts{};
    IBPP::Database db = database.GetDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    // Started outside the try block: if this fails there is no transaction to roll back.
    tr->Start();
    try {
        CountRange(db, tr, first, last, counts);
    } catch (...) {
        // Nothing was changed: the transaction only ends, whatever failed.
        try {
            tr->Rollback();
        } catch (const IBPP::Exception&) {
        }
        throw;
    }
    tr->Commit();
    return true;
}
