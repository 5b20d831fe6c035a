// The last upgrade step: the rows of a 3.1 database copied into a new 3.2
// database by the copy engine.
//
// The 3.1 database keeps the program's cp1252 text in columns of character
// set NONE; the new database is UTF8. Both ends attach with a real
// character set (WIN1252 unless the caller names one), so that the server
// converts the text on its way in. The engine's whole output goes to
// "db_upgrade_results.txt" beside the new database, and the step succeeds
// only when every row of every table arrived whole.

#include "database/ErrorBox.h"
#include "database/FirebirdDatabase.h"
#include "database/Transactions.h"
#include "database/fbcopy/FBCopy.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr const char* ConversionCaption = "Conversion Error";
constexpr const char* LogName = "db_upgrade_results.txt";
constexpr const char* ProgramCharSet = "WIN1252";

// Beside the database file, as its name reads on this machine; an alias
// without a folder puts the log in the current folder.
std::string LogPath(const std::string& database) {
    const std::filesystem::path folder = std::filesystem::path(database).parent_path();
    return folder.empty() ? std::string(LogName) : (folder / LogName).string();
}

void WriteTotals(std::ostream& log, const fbcopy::CopyTotals& totals, int result) {
    log << "\nUpgrade copy: " << totals.tablesCopied << " tables, " << totals.rowsCopied
        << " rows copied, " << totals.rowsFailed << " rows failed, " << totals.rowsPartial
        << " rows copied only partially, " << totals.tablesEnded << " tables ended early, "
        << totals.generatorsCopied << " generators (engine result " << result << ").\n";
    for (const std::string& table : totals.incompleteTables)
        log << "Incomplete table: " << table << "\n";
    // Tables outside the 3.2 schema hold nothing the program reads.
    for (const std::string& table : totals.skippedTables)
        log << "Not in the new database, left behind: " << table << "\n";
    if (totals.triggersLeftOff)
        log << "The triggers of the new database could not be switched on again.\n";
}

} // namespace

bool FirebirdDatabase::Convert31to32(std::string sourceDatabase, std::string charSet) {
    const std::string server = db->ServerName();
    const std::string user = db->Username();
    const std::string password = db->UserPassword();
    const std::string destination = db->DatabaseName();
    if (charSet.empty())
        charSet = ProgramCharSet;

    int major = 0;
    int minor = 0;
    GetFirebirdEngineVersion(server, user, password, major, minor);
    if (major < 2 || (major == 2 && minor < 1)) {
        clyrdb::ShowErrorBox("Firebird Database Engine version 2.1 or later must be installed",
                             ConversionCaption);
        return false;
    }

    // The VERSION row comes over with the data: the new database's own
    // (a new database may have been stamped already) would collide with it.
    try {
        db->Connect();
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->ExecuteImmediate("delete from VERSION");
        tr->Commit();
    } catch (const IBPP::Exception& e) {
        std::ofstream(LogPath(destination), std::ios::trunc)
            << "The new database cannot be prepared: " << e.ErrorMessage() << "\n";
        Disconnect();
        return false;
    }
    Disconnect();

    bool copied = false;
    {
        std::ofstream log(LogPath(destination), std::ios::trunc);
        try {
            IBPP::Service service = IBPP::ServiceFactory(server, user, password);
            // Nobody else may write to the new database while it fills.
            try {
                service->Connect();
                service->Shutdown(destination, IBPP::dsForce, 0);
            } catch (const IBPP::Exception&) {
            }

            const fbcopy::DatabaseInfo source{user, password, sourceDatabase, server, charSet};
            const fbcopy::DatabaseInfo target{user, password, destination, server, charSet};
            fbcopy::Args args(fbcopy::OpSingleStep, source, target);
            args.keepGoing = true; // one run names every row that fails
            args.verbose = true;
            fbcopy::FBCopy engine(log, log);
            const int result = engine.Run(args);
            WriteTotals(log, engine.Totals(), result);
            copied = result == fbcopy::RunDone && engine.Totals().Complete();

            // A database left shut down admits its owner alone.
            std::string error;
            try {
                if (!service->Connected())
                    service->Connect();
                if (!BringOnline(service, destination, error))
                    log << "The new database stays shut down: " << error << "\n";
            } catch (const IBPP::Exception& e) {
                log << "The new database stays shut down: " << e.ErrorMessage() << "\n";
            }
        } catch (const IBPP::Exception& e) {
            log << "\nThe copy could not be prepared: " << e.ErrorMessage() << "\n";
            copied = false;
        }
        log << (copied ? "The data were copied.\n" : "The data were not copied completely.\n");
    }
    if (!copied)
        return false;

    db->Connect();
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("update VERSION set VERSIONMAJOR = ?, VERSIONMINOR = ?");
        st->Set(1, static_cast<int32_t>(3));
        st->Set(2, static_cast<int32_t>(2));
        st->Execute();
        if (st->AffectedRows() == 0) {
            st->Prepare("insert into VERSION (VERSIONMAJOR, VERSIONMINOR) values (?, ?)");
            st->Set(1, static_cast<int32_t>(3));
            st->Set(2, static_cast<int32_t>(2));
            st->Execute();
        }
        tr->Commit();
    } catch (const IBPP::Exception& e) {
        clyrdb::ShowErrorBox(e.ErrorMessage(), ConversionCaption);
        return false;
    }
    return true;
}
