#pragma once

// The fixture of the tests that store analyses in a real embedded patient
// database: Qt is up, the test's own database holds patient 1 with one
// trace (kTrace), recordings become documents of that stored trace, and
// the dialog driver a test sets for the title prompt is put back after it.

#include "tests/database/DatabaseFixture.h"
#include "tests/docview/core/TestRecordings.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/Dialog.h"

#include <memory>
#include <string>

namespace docviewtest {

class StoredAnalysisTest : public dbtest::DatabaseTest {
protected:
    static constexpr int kTrace = 7;

    void SetUp() override {
        EnsureQtApp();
        dbtest::DatabaseTest::SetUp();
        AddPatient(1);
        AddTrace(kTrace, 1);
    }
    void TearDown() override {
        OWL::SetDialogDriver(previousDriver_);
        dbtest::DatabaseTest::TearDown();
    }

    // A document holding `recording` as the stored trace `traceNumber`,
    // with nothing to save.
    std::unique_ptr<TDataDocument> StoredTrace(std::unique_ptr<RawDataFile> recording,
                                               int traceNumber = kTrace) {
        auto data = std::make_unique<TDataDocument>();
        data->AttachData(recording.release());
        data->SetDatabaseTrace(database.get(), traceNumber);
        data->SetDirty(false);
        return data;
    }

    // Rows of `table`, of those that match `where` when one is given.
    int Count(const std::string& table, const std::string& where = "") {
        return static_cast<int>(
            QueryInt("select count(*) from " + table + (where.empty() ? "" : " where " + where)));
    }

    // The driver before the one a test set with `previousDriver_ =
    // OWL::SetDialogDriver(...)`.
    OWL::TDialogDriver previousDriver_;
};

} // namespace docviewtest
