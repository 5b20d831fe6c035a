#include "views/egn/SummaryStorage.h"

#include "database/FirebirdDatabase.h"

namespace clyegnvw {

void DeleteAnalysis(IBPP::Database database, IBPP::Transaction transaction, int number) {
    try {
        transaction->Start();
        IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
        statement->Prepare("delete from ANALYSIS where ANALYSISNUM = ?");
        statement->Set(1, static_cast<int32_t>(number));
        statement->Execute();
        transaction->Commit();
    } catch (const IBPP::Exception&) {
        try {
            if (transaction->Started()) {
                transaction->Rollback();
            }
        } catch (const IBPP::Exception&) {
            // Nothing more to undo.
        }
    }
}

bool ReadAnalysisRow(IBPP::Database database, IBPP::Transaction transaction, int number,
                     std::string& title, std::string& narrative) {
    try {
        IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
        statement->Prepare("select * from ANALYSIS where ANALYSISNUM = ?");
        statement->Set(1, static_cast<int32_t>(number));
        statement->Execute();
        if (!statement->Fetch()) {
            return false;
        }
        statement->Get(3, title);
        IBPP::Blob blob = IBPP::BlobFactory(database, transaction);
        if (statement->Get(5, blob)) {
            // A null NOTES column: no narrative.
            narrative.clear();
        } else {
            ReadTextBlob(blob, narrative);
        }
        return true;
    } catch (const IBPP::Exception&) {
        return false;
    }
}

} // namespace clyegnvw
