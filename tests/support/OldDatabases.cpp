// Databases of the older schemas, derived from the current creation script.
//
// The script's statements are taken one by one and the changes of the
// upgrade steps are taken back for the version asked for:
// - every version before 3.2: no COLLATE UTF8 (the database's default
//   character set is NONE), the text columns that 3.1 widened and the RMS
//   channel label narrowed to their old sizes, and RMSSUMMARY without the
//   two threshold columns a 3.2 database has;
// - before 3.1: a TRANSMISSION table (own DDL, below) and the 3.0 sizes of
//   the columns that 3.1 widened;
// - before 3.0: no report tables, generators or triggers;
// - before 2.0: no patient, chewing and RMS objects that 2.0 added, and the
//   chewing cycles keyed to CHEWSUMMARY by the constraints INTEG_1569 (the
//   foreign key) and INTEG_1875 (a check on the cycle bounds) in place of
//   FK_CHEWCYCLE_1;
// - before 1.1: no TRACE.DATAMATSCAN.
// A statement goes when it names an object the version lacks; a column goes
// from its CREATE TABLE.

#include "tests/support/OldDatabases.h"

#include "tests/support/BuildTemplate.h"

#include "data/NameScrambler.h"
#include "database/DatabaseCreation.h"
#include "database/DatabaseScript.h"
#include "platform/ibpp/ibpp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace calytest {

namespace {

// One number per version, so that steps can be told apart by comparison: 3.1 gives 31, which is
// less than 32. The minor number must stay below 10, as 1.10 would give 20, the same as 2.0.
int VersionCode(int major, int minor) {
    return major * 10 + minor;
}

// What a version lacks. The names stand in upper case because they are compared with the output of
// Words, which is upper case.
struct Removed {
    std::set<std::string> objects;                     // tables, domains, generators...
    std::map<std::string, std::set<std::string>> columns; // table -> columns
};

// The steps add up: the tests are independent and not an else chain, so 1.0 (10) passes all four
// while 3.1 (31) passes just the first and loses two columns of RMSSUMMARY.
Removed RemovedFor(int version) {
    Removed r;
    if (version < 32) {
        r.columns["RMSSUMMARY"] = {"RMSONSETTHRESHOLD", "RMSOFFSETTHRESHOLD"};
    }
    if (version < 30) {
        r.objects.insert({"REPORT", "REPORT_REQUEST", "REPORTNUM_GEN", "REQUESTNUM_GEN"});
    }
    if (version < 20) {
        // The names ending in $ are words of their own, different from the columns named without
        // it. FK_CHEWCYCLE_1 is listed so that the statement adding it goes; OldSchemaStatements
        // puts older constraints in its place.
        r.objects.insert({"PATINACTIVE$", "PATUSERDEFINED$", "CHEWMAXOPENVEL$",
                          "CHEWMAXCLOSEVEL$", "CHEWAVEOPENVEL$", "CHEWAVECLOSEVEL$",
                          "RMSSUMMARYNUM$", "RMSTIMECONSTANT$", "RMSCYCLELENGTH$",
                          "RMSNUMERICNUM$", "RMSCHANNEL$", "RMSCHANNELLABEL$", "RMSAREAMEAN$",
                          "RMSAREASD$", "RMSPEAKMEAN$", "RMSPEAKSD$", "RMSPEAKTIME$",
                          "RMSHALFPEAKTIME$", "RMSSUMMARY", "RMSNUMERIC", "DELETE_RMS_SUMMARY",
                          "RMSNUMERIC_GEN", "FK_CHEWCYCLE_1"});
        // These columns are listed besides their domains because PATIENT and CHEWSUMMARY
        // themselves stay. A line left in either table that named a removed domain would make
        // OldStatement drop the whole table.
        r.columns["PATIENT"] = {"PATINACTIVE", "PATUSERDEFINED"};
        r.columns["CHEWSUMMARY"] = {"MAXOPENVEL", "MAXCLOSEVEL", "AVEOPENVEL", "AVECLOSEVEL"};
    }
    if (version < 11) {
        r.objects.insert("DATAMATSCAN$");
        r.columns["TRACE"] = {"DATAMATSCAN"};
    }
    return r;
}

// The old sizes of columns that later versions widened, by domain.
std::map<std::string, std::string> NarrowedDomains(int version) {
    if (version >= 32)
        return {};
    // Keyed by domain, so a single changed CREATE DOMAIN narrows the columns declared with it.
    // PATIENTID$ becomes Varchar(40) for 3.1 and Varchar(20) for 3.0 and before. An entry for a
    // domain the version lacks does no harm, since that statement is dropped afterwards.
    std::map<std::string, std::string> types = {
        {"RMSCHANNELLABEL$", "Varchar(8)"},
        {"NUMERICNAME$", version >= 31 ? "Varchar(30)" : "Varchar(20)"},
        {"PATIENTID$", version >= 31 ? "Varchar(40)" : "Varchar(20)"},
        {"PATUSERDEFINED$", version >= 31 ? "Varchar(40)" : "Varchar(20)"},
    };
    return types;
}

// Splits SQL into upper-case words of letters, digits, _ and $; other characters just separate.
// "PATIENTID$ as Varchar(20)" gives PATIENTID$, AS, VARCHAR and 20. Quotes are not treated
// specially, so words inside a literal count too.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        // The cast is needed because isalnum and toupper are undefined for negative values, which
        // a plain char above 127 can have.
        const bool part = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
        if (part) {
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    // A word that runs to the end of the text has no separator after it to push it.
    if (!word.empty())
        words.push_back(word);
    return words;
}

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, or the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Drops the lines of a CREATE TABLE that define one of `columns`.
std::string WithoutColumns(const std::string& sql, const std::set<std::string>& columns) {
    // Works by lines, not by SQL syntax: the script must give a column a line of its own that
    // begins with its name. Commas are not mended, so the last entry before the closing
    // parenthesis cannot be removed this way where commas end the lines.
    std::istringstream in(sql);
    std::string out, line;
    while (std::getline(in, line)) {
        const std::vector<std::string> words = Words(line);
        // Only the first word decides, so a line that merely mentions the column further on, such
        // as a key or a check, stays.
        if (!words.empty() && columns.count(words[0]) != 0)
            continue;
        out += line + "\n";
    }
    return out;
}

// The statement as the old version has it; empty when it has none.
std::string OldStatement(std::string sql, const Removed& removed,
                         const std::map<std::string, std::string>& narrowed) {
    // The order matters: columns are cut from a table first, and the search for removed objects
    // runs on what is left. The other way round, a table that stays would be lost through the
    // domain of a column that goes.
    const std::vector<std::string> words = Words(sql);
    if (words.size() >= 3 && words[0] == "CREATE" && words[1] == "TABLE") {
        const std::string table = words[2] == "VERSION" ? "VERSION" : words[2];
        const auto columns = removed.columns.find(table);
        if (columns != removed.columns.end())
            sql = WithoutColumns(sql, columns->second);
    }
    if (words.size() >= 3 && words[0] == "CREATE" && words[1] == "DOMAIN") {
        const auto type = narrowed.find(words[2]);
        if (type != narrowed.end()) {
            // The search is case-sensitive, so the script has to spell the type "Varchar(" in the
            // narrowed domains; without it `replace` would throw out_of_range. For "Varchar(50)"
            // the replaced length runs from the V through the closing parenthesis, 11 characters.
            const std::size_t as = sql.find("Varchar(");
            const std::size_t close = sql.find(')', as);
            sql.replace(as, close + 1 - as, type->second);
        }
    }
    // The words are taken again because `sql` may have changed since the first split. One removed
    // name anywhere is enough, which also catches the indexes, triggers and ALTER TABLE statements
    // that refer to a missing table.
    for (const std::string& word : Words(sql)) {
        if (removed.objects.count(word) != 0)
            return {};
    }
    // No version test is needed here: CopyTemplate admits versions up to 3.1, and those databases
    // have the character set NONE, which the UTF8 collation does not fit.
    ReplaceAll(sql, "COLLATE UTF8", "");
    return sql;
}

// The script's own order is kept, since later statements build on earlier ones, and the additions
// for old versions come last, when the tables they refer to exist.
std::vector<std::string> OldSchemaStatements(int version, const OldDatabaseOptions& options) {
    std::ifstream in(DatabaseScriptPath(), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + DatabaseScriptPath());
    std::ostringstream script;
    script << in.rdbuf();

    const Removed removed = RemovedFor(version);
    const auto narrowed = NarrowedDomains(version);
    std::vector<std::string> statements;
    for (const clyrdb::ScriptStatement& s : clyrdb::SplitDatabaseScript(script.str())) {
        // What follows the script's exit is not part of the schema; other kinds of entry that are
        // not SQL are passed over one at a time.
        if (s.kind == clyrdb::ScriptStatement::Exit)
            break;
        if (s.kind != clyrdb::ScriptStatement::Sql)
            continue;
        std::string sql = OldStatement(s.text, removed, narrowed);
        if (!sql.empty())
            statements.push_back(sql);
    }
    if (version < 20) {
        // Without a CONSTRAINT clause Firebird picks the names itself, so this option yields
        // databases in which the two constraints cannot be counted on to have the known names.
        const std::string named1 = options.namedChewCycleConstraints ? "CONSTRAINT INTEG_1569 " : "";
        const std::string named2 = options.namedChewCycleConstraints ? "CONSTRAINT INTEG_1875 " : "";
        statements.push_back("ALTER TABLE CHEWCYCLE ADD " + named1 +
                             "FOREIGN KEY (CHEWSUMMARYNUM) REFERENCES CHEWSUMMARY "
                             "(CHEWSUMMARYNUM)");
        statements.push_back("ALTER TABLE CHEWCYCLE ADD " + named2 +
                             "CHECK (CYCLEEND >= CYCLESTART)");
    }
    if (version < 31 && options.transmission) {
        // FillFixture inserts into this table without a column list, so the order of the columns
        // here has to match the values there.
        statements.push_back("CREATE TABLE TRANSMISSION (TRANSMISSIONNUM Integer NOT NULL, "
                             "TRACENUM Integer NOT NULL, SENDDATE Date, STATUS Smallint, "
                             "PRIMARY KEY (TRANSMISSIONNUM))");
    }
    return statements;
}

// An empty server name selects the local engine. The last argument matters to Create alone.
// Connecting with "NONE" lets text go in byte for byte, with no conversion between character sets.
IBPP::Database Handle(const fs::path& file, const char* charset) {
    return IBPP::DatabaseFactory("", file.string(), OldDatabaseUser, OldDatabasePassword, "",
                                 charset, "PAGE_SIZE 4096 DEFAULT CHARACTER SET NONE");
}

// Makes the file, runs the derived statements and writes the version row. It runs once for a
// template; tests work on copies.
void MakeSchema(const fs::path& file, int major, int minor, const OldDatabaseOptions& options) {
    IBPP::Database db = Handle(file, "NONE");
    // SQL dialect 3. IBPP's Create does not leave the database connected, hence the Connect
    // further down.
    db->Create(3);
    try {
        IBPP::Service service = IBPP::ServiceFactory("", OldDatabaseUser, OldDatabasePassword);
        service->Connect();
        // Without forced writes the many small commits below do not wait for the disk. It is done
        // between Create and Connect, while this handle does not hold the file open.
        service->SetSyncWrite(file.string(), false);
        service->Disconnect();
    } catch (const IBPP::Exception&) {
        // Slower, same database.
    }
    db->Connect();
    std::vector<std::string> statements =
        OldSchemaStatements(VersionCode(major, minor), options);
    // The script's statements say nothing of the old version, so its row is added as the last
    // statement, when the VERSION table exists.
    statements.push_back("insert into VERSION (VERSIONMAJOR, VERSIONMINOR) values (" +
                         std::to_string(major) + ", " + std::to_string(minor) + ")");
    // A transaction for each statement, because Firebird carries out DDL at commit: a table has to
    // be committed before the next statement can refer to it.
    for (const std::string& sql : statements) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        try {
            st->ExecuteImmediate(sql);
        } catch (const IBPP::Exception& e) {
            // The engine's message alone would not tell which of the derived statements failed, so
            // the SQL is added to it.
            throw std::runtime_error(std::string(e.ErrorMessage()) + "\nin: " + sql);
        }
        tr->Commit();
    }
    db->Disconnect();
}

// Ties a template to the script's text: a changed script gives another file name, and so a new
// template. Just the script goes into the hash, not the rules above that turn it into an old
// schema.
std::string ScriptKey() {
    std::ifstream in(DatabaseScriptPath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return std::to_string(std::hash<std::string>{}(text.str()));
}

// A database file made once per build beside the test program by `make`.
fs::path EnsureTemplate(const std::string& name, const std::function<void(const fs::path&)>& make) {
    return calytest::EnsureBuildTemplate(name + "-" + ScriptKey() + ".fdb", make);
}

// The empty schema of one version and set of options.
fs::path SchemaTemplate(int major, int minor, const OldDatabaseOptions& options) {
    // 3.1 with both options gives "old-database-31nt". The option chewSummaries is left out of the
    // name because it changes the rows FillFixture writes and not the schema.
    const std::string name = "old-database-" + std::to_string(major) + std::to_string(minor) +
                             (options.namedChewCycleConstraints ? "n" : "u") +
                             (options.transmission ? "t" : "x");
    return EnsureTemplate(name, [&](const fs::path& file) {
        MakeSchema(file, major, minor, options);
    });
}

void CopyTemplate(const fs::path& path, int major, int minor, const OldDatabaseOptions& options) {
    const int version = VersionCode(major, minor);
    // 3.2 is not accepted, although RemovedFor and NarrowedDomains have tests for it. Other code
    // may therefore rely on a version of at most 31.
    if (version != 10 && version != 11 && version != 20 && version != 30 && version != 31)
        throw std::runtime_error("no old schema " + std::to_string(major) + "." +
                                 std::to_string(minor));
    // copy_file throws when `path` exists already, so a test must give a new file name.
    fs::copy_file(SchemaTemplate(major, minor, options), path);
    // The copy takes over the template's permissions; the test needs to write to its file whatever
    // those are.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

// ---- Filling --------------------------------------------------------------------

class Writer {
public:
    // Starts the one transaction that the object's inserts and blobs share. The rows last only if
    // Commit or CommitRetain is called before the object goes.
    Writer(IBPP::Database db) : db_(db) {
        tr_ = IBPP::TransactionFactory(db_);
        tr_->Start();
        st_ = IBPP::StatementFactory(db_, tr_);
    }
    // Returns the one shared statement, not a new one. References from earlier calls name the same
    // object, so the rows of one table must be finished before the next Prepare.
    IBPP::Statement& Prepare(const std::string& sql) {
        st_->Prepare(sql);
        return st_;
    }
    void Run(const std::string& sql) { st_->ExecuteImmediate(sql); }
    // The blob is written in the same transaction as the row that will hold it, so both are
    // committed together.
    IBPP::Blob Blob(const std::string& bytes) {
        IBPP::Blob blob = IBPP::BlobFactory(db_, tr_);
        blob->Save(bytes);
        return blob;
    }
    // Commits but keeps the transaction going, so the caller can carry on with the statement it
    // has.
    void CommitRetain() { tr_->CommitRetain(); }
    void Commit() { tr_->Commit(); }

private:
    // Members are destroyed in reverse order: the statement first, then its transaction, then this
    // reference to the database.
    IBPP::Database db_;
    IBPP::Transaction tr_;
    IBPP::Statement st_;
};

// Bytes that look random but are the same in every run, from a xorshift generator started by
// `seed`. Seed 1 starts at 2463542161. The state must not be zero, as it would stay zero; the
// small seeds used here keep clear of that. A longer blob of the same seed begins with the shorter
// one.
std::string SmallBlob(int seed, std::size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 2463534242u + static_cast<uint32_t>(seed) * 7919u;
    for (char& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x & 0xFF);
    }
    return bytes;
}

// The buffer includes the terminating zero and its size counts it. The result is taken by length
// rather than up to the first zero, so it has as many bytes as `name`.
std::string Scrambled(const std::string& name) {
    std::vector<char> field(name.begin(), name.end());
    field.push_back('\0');
    ScrambleName(field.data(), field.size(), NameDirection::Scramble);
    return std::string(field.data(), name.size());
}

// Writes a small fixed set of rows and returns the same data as a record, in the order and form in
// which ReadOldContents delivers it, so that a test can compare the two.
OldContents FillFixture(const fs::path& path, int version, const OldDatabaseOptions& options) {
    OldContents put;
    IBPP::Database db = Handle(path, "NONE");
    db->Connect();
    {
        // The block ends the Writer, with its statement and transaction, before the database is
        // disconnected.
        Writer w(db);
        IBPP::Statement& patient = w.Prepare(
            "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, INITIAL, LNAME, PATIENTID) "
            "values (?, ?, ?, ?, ?, ?, ?)");
        const OldPatient patients[] = {
            {1, AccentedFirstName, "Dupont", "P-001"},
            {2, "Ann", "Lee", "P-002"},
            {3, "Bob", "Marsh", ""},
        };
        for (const OldPatient& p : patients) {
            patient->Set(1, static_cast<int32_t>(p.patnum));
            patient->Set(2, IBPP::Date(1960 + p.patnum, 3, 14));
            patient->Set(3, p.firstName);
            patient->Set(4, std::string(p.patnum == 2 ? "F" : "M"));
            patient->Set(5, std::string("J"));
            patient->Set(6, p.lastName);
            // The third patient has no id and is stored with NULL. Text reads NULL as an empty
            // string, so the record still matches.
            if (p.patientId.empty())
                patient->SetNull(7);
            else
                patient->Set(7, p.patientId);
            patient->Execute();
            put.patients.push_back(p);
        }

        IBPP::Statement& trace = w.Prepare("insert into TRACE (TRACENUM, DATAEMG, RECORDDATE, "
                                           "TRACEDATA, TRACEID, PATNUM) values (?, ?, ?, ?, ?, ?)");
        // Patient 1 gets two traces and the others one each, so a mix-up between trace and patient
        // numbers shows.
        const int tracePatients[] = {1, 1, 2, 3};
        for (int i = 0; i < 4; ++i) {
            const int number = i + 1;
            // The sizes differ too: 397, 494, 591 and 688 bytes for traces 1 to 4.
            const std::string bytes = SmallBlob(number, 300 + 97 * number);
            trace->Set(1, static_cast<int32_t>(number));
            trace->Set(2, std::string("E"));
            trace->Set(3, IBPP::Date(2005, 1 + i, 10));
            trace->Set(4, w.Blob(bytes));
            trace->Set(5, "T" + std::to_string(number));
            trace->Set(6, static_cast<int32_t>(tracePatients[i]));
            trace->Execute();
            // The record keeps a hash with the length, which is enough to compare and stays short
            // in a failure message.
            put.traces.push_back({number, tracePatients[i], "T" + std::to_string(number),
                                  BlobHash(bytes)});
        }

        IBPP::Statement& image =
            w.Prepare("insert into IMAGE (IMAGENUM, IMAGECOMPRESSED, IMAGEDATA, IMAGETITLE, "
                      "PATNUM) values (?, ?, ?, ?, ?)");
        const std::string picture = SmallBlob(99, 1000);
        image->Set(1, static_cast<int32_t>(1));
        image->Set(2, static_cast<int16_t>(0));
        image->Set(3, w.Blob(picture));
        image->Set(4, std::string("Smile"));
        image->Set(5, static_cast<int32_t>(1));
        image->Execute();
        put.images.push_back({1, 1, "Smile", BlobHash(picture)});

        IBPP::Statement& analysis =
            w.Prepare("insert into ANALYSIS (ANALYSISNUM, ANALYSISDATE, ANALYSISTITLE, "
                      "ANALYSISTYPE, TRACENUM) values (?, ?, ?, ?, ?)");
        struct A {
            int number;
            const char* title;
            const char* type;
        };
        std::vector<A> analyses = {{1, "Chewing gum", "MAST"}, {2, "Clench", "EMG"}};
        // The RMS rows refer to chew summary 1, so they need that summary as well as a version
        // that has the tables.
        const bool rms = version >= 20 && options.chewSummaries;
        if (rms)
            analyses.push_back({3, "Chewing RMS", "RMS"});
        for (const A& a : analyses) {
            analysis->Set(1, static_cast<int32_t>(a.number));
            analysis->Set(2, IBPP::Date(2005, 2, 1));
            analysis->Set(3, std::string(a.title));
            analysis->Set(4, std::string(a.type));
            analysis->Set(5, static_cast<int32_t>(1));
            analysis->Execute();
            // The three counts start at zero and are raised below, when the dependent rows are
            // really written.
            put.analyses.push_back({a.number, 1, a.title, a.type, 0, 0, 0});
        }

        if (options.chewSummaries) {
            // The summary takes its analysis's number, which its cycles carry.
            IBPP::Statement& summary = w.Prepare(
                "insert into CHEWSUMMARY (CHEWSUMMARYNUM, BOLUSTYPE, CHEWSDLIMIT, CHEWSIDE, "
                "MAXCYCLES, OCCLUSALTHRESHOLD, STARTCYCLE, ANALYSISNUM) values (1, 'Gum', 2.5, "
                "'R', 15, 0.5, 1, 1)");
            summary->Execute();
            // Index 0 is analysis 1, the owner of the summary.
            put.analyses[0].chewSummaries = 1;
            IBPP::Statement& cycle =
                w.Prepare("insert into CHEWCYCLE (CYCLENUM, CYCLEEND, CYCLEINDEX, CYCLEREJECTED, "
                          "CYCLESTART, CYCLETURN, CYCLEVALID, CHEWSUMMARYNUM) values (?, ?, ?, 0, "
                          "?, ?, 1, 1)");
            // Cycle 1 runs from 100 over 140 to 180, cycle 2 from 200 over 240 to 280. The end
            // stays behind the start, as the CHECK on older versions demands.
            for (int i = 1; i <= 3; ++i) {
                cycle->Set(1, static_cast<int32_t>(i));
                cycle->Set(2, static_cast<int32_t>(100 * i + 80));
                cycle->Set(3, static_cast<int16_t>(i));
                cycle->Set(4, static_cast<int32_t>(100 * i));
                cycle->Set(5, static_cast<int32_t>(100 * i + 40));
                cycle->Execute();
            }
            put.analyses[0].chewCycles = 3;
        }
        if (rms) {
            // Summary 3 belongs to analysis 3 and to chew summary 1, so both must be in place by
            // now.
            w.Run("insert into RMSSUMMARY (RMSSUMMARYNUM, RMSTIMECONSTANT, RMSCYCLELENGTH, "
                  "CHEWSUMMARYNUM, ANALYSISNUM) values (3, 50, 800, 1, 3)");
            w.Run("insert into RMSNUMERIC (RMSNUMERICNUM, RSMCHANNEL, RSMCHANNELLABEL, "
                  "RMSSUMMARYNUM) values (1, 4, 'LTA', 3)");
            w.Run("insert into RMSNUMERIC (RMSNUMERICNUM, RSMCHANNEL, RSMCHANNELLABEL, "
                  "RMSSUMMARYNUM) values (2, 5, 'RMM', 3)");
            // Index 2 exists only because `rms` added the third analysis above.
            put.analyses[2].rmsNumerics = 2;
        }
        // The values follow the column order of the CREATE TABLE in OldSchemaStatements:
        // transmission 1 of trace 2, its date, status 0.
        if (version < 31 && options.transmission)
            w.Run("insert into TRANSMISSION values (1, 2, '2006-05-01', 0)");
        if (version >= 31) {
            IBPP::Statement& sent = w.Prepare(
                "insert into SENTTRACES (SENTSEQUENCENUM, SENDDATE, SENDNAME) values (?, ?, ?)");
            // One name as plain text and one scrambled, so that a reader of the table meets both
            // forms.
            const std::string names[] = {PlainSentName, Scrambled(ScrambledSentName)};
            for (int i = 0; i < 2; ++i) {
                sent->Set(1, static_cast<int32_t>(i + 1));
                sent->Set(2, IBPP::Date(2008, 6, 1 + i));
                sent->Set(3, names[i]);
                sent->Execute();
            }
        }
        // Numbers given by the triggers from now on follow the rows above.
        for (const char* generator : {"PATNUM_GEN", "TRACENUM_GEN", "IMAGENUM_GEN",
                                      "ANALYSISNUM_GEN", "CHEWCYCLE_GEN", "SENDTRACE_GEN"})
            w.Run(std::string("SET GENERATOR ") + generator + " TO 10");
        // RemovedFor takes this generator away before 2.0, where setting it would fail.
        if (version >= 20)
            w.Run("SET GENERATOR RMSNUMERIC_GEN TO 10");
        w.Commit();
    }
    db->Disconnect();
    return put;
}

// Asks the system table. `table` must be in upper case, as Firebird stores unquoted names that
// way. The statement is closed at the end so that the caller can use it again.
bool HasTable(IBPP::Statement& st, const char* table) {
    st->Prepare("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ?");
    st->Set(1, std::string(table));
    st->Execute();
    int64_t count = 0;
    if (st->Fetch())
        st->Get(1, count);
    st->Close();
    return count > 0;
}

// NULL and an empty string both come back as an empty string, which suits a record that has no
// NULL.
std::string Text(IBPP::Statement& st, int column) {
    std::string value;
    if (!st->IsNull(column))
        st->Get(column, value);
    return value;
}

std::string BlobBytes(IBPP::Statement& st, int column) {
    IBPP::Blob blob;
    std::string bytes;
    if (!st->IsNull(column)) {
        st->Get(column, blob);
        blob->Load(bytes);
    }
    return bytes;
}

} // namespace

// The result is 16 hex digits, a dash and the length, so trace 1 ends in "-397". It serves to
// compare blobs hashed by this same function. The cast keeps the result independent of whether
// char is signed.
std::string BlobHash(const std::string& bytes) {
    uint64_t hash = 1469598103934665603ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%016llx-%zu", static_cast<unsigned long long>(hash),
                  bytes.size());
    return text;
}

// The signature is the one GoogleTest looks for when it prints a value in a failed comparison. The
// brackets make an empty patient id visible.
void PrintTo(const OldContents& c, std::ostream* out) {
    for (const OldPatient& p : c.patients)
        *out << "\n patient " << p.patnum << " " << p.firstName << " " << p.lastName << " ["
             << p.patientId << "]";
    for (const OldTrace& t : c.traces)
        *out << "\n trace " << t.tracenum << " of " << t.patnum << " " << t.traceId << " "
             << t.blobHash;
    for (const OldImage& i : c.images)
        *out << "\n image " << i.imagenum << " of " << i.patnum << " " << i.title << " "
             << i.blobHash;
    for (const OldAnalysis& a : c.analyses)
        *out << "\n analysis " << a.analysisnum << " of " << a.tracenum << " " << a.title << " "
             << a.type << " chew " << a.chewSummaries << " cycles " << a.chewCycles << " rms "
             << a.rmsNumerics;
}

OldContents CreateOldDatabase(const fs::path& path, int major, int minor,
                              const OldDatabaseOptions& options) {
    CopyTemplate(path, major, minor, options);
    return FillFixture(path, VersionCode(major, minor), options);
}

void CreateNewDatabase(const fs::path& path) {
    // Goes through the program's own creation code, so this template has the current schema,
    // unlike the derived ones.
    const fs::path made = EnsureTemplate("new-database", [](const fs::path& file) {
        clyrdb::CreateDatabaseFromScript("", file.string(), "");
    });
    fs::copy_file(made, path);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

// Reads databases with or without the RMS tables, so the same call serves before and after an
// upgrade. The queries are sorted by number because the record's lists are compared in order.
OldContents ReadOldContents(const fs::path& path) {
    OldContents read;
    // Text in a column with a character set is converted to WIN1252, while a column of character
    // set NONE gives its bytes as they are. Accented names can thus be compared across both kinds.
    IBPP::Database db = IBPP::DatabaseFactory("", path.string(), OldDatabaseUser,
                                              OldDatabasePassword, "", "WIN1252", "");
    db->Connect();
    {
        // A read-only transaction, so that looking at the contents cannot change them.
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        const bool rms = HasTable(st, "RMSNUMERIC");

        st->Execute("select PATNUM, FNAME, LNAME, PATIENTID from PATIENT order by PATNUM");
        while (st->Fetch()) {
            OldPatient p;
            st->Get(1, p.patnum);
            p.firstName = Text(st, 2);
            p.lastName = Text(st, 3);
            p.patientId = Text(st, 4);
            read.patients.push_back(p);
        }
        st->Execute("select TRACENUM, PATNUM, TRACEID, TRACEDATA from TRACE order by TRACENUM");
        while (st->Fetch()) {
            OldTrace t;
            st->Get(1, t.tracenum);
            st->Get(2, t.patnum);
            t.traceId = Text(st, 3);
            t.blobHash = BlobHash(BlobBytes(st, 4));
            read.traces.push_back(t);
        }
        st->Execute(
            "select IMAGENUM, PATNUM, IMAGETITLE, IMAGEDATA from IMAGE order by IMAGENUM");
        while (st->Fetch()) {
            OldImage i;
            st->Get(1, i.imagenum);
            st->Get(2, i.patnum);
            i.title = Text(st, 3);
            i.blobHash = BlobHash(BlobBytes(st, 4));
            read.images.push_back(i);
        }
        // Where the table is missing, a query naming it would fail to prepare, so a constant takes
        // its place. The casts are there because count(*) is a 64-bit value in Firebird 3.
        const std::string rmsCount =
            rms ? "(select cast(count(*) as integer) from RMSNUMERIC n join RMSSUMMARY s on "
                  "s.RMSSUMMARYNUM = n.RMSSUMMARYNUM where s.ANALYSISNUM = a.ANALYSISNUM)"
                : "0";
        // Cycles are found by comparing CHEWSUMMARYNUM with the analysis's number directly. That
        // works because the fixture gives a summary the number of its analysis; other numbering
        // would be counted wrongly.
        st->Execute("select a.ANALYSISNUM, a.TRACENUM, a.ANALYSISTITLE, a.ANALYSISTYPE, "
                    "(select cast(count(*) as integer) from CHEWSUMMARY c where c.ANALYSISNUM = "
                    "a.ANALYSISNUM), (select cast(count(*) as integer) from CHEWCYCLE y where "
                    "y.CHEWSUMMARYNUM = a.ANALYSISNUM), " +
                    rmsCount + " from ANALYSIS a order by a.ANALYSISNUM");
        while (st->Fetch()) {
            OldAnalysis a;
            st->Get(1, a.analysisnum);
            st->Get(2, a.tracenum);
            a.title = Text(st, 3);
            a.type = Text(st, 4);
            st->Get(5, a.chewSummaries);
            st->Get(6, a.chewCycles);
            st->Get(7, a.rmsNumerics);
            read.analyses.push_back(a);
        }
        tr->Commit();
    }
    db->Disconnect();
    return read;
}

// Makes a 3.1 database of a chosen size. It returns no record of what was written, so a test that
// wants one reads it back.
void CreateFilledOldDatabase(const fs::path& path, int patients, int traces,
                             std::size_t blobBytes) {
    CopyTemplate(path, 3, 1, OldDatabaseOptions{true, true, false});
    IBPP::Database db = Handle(path, "NONE");
    db->Connect();
    {
        Writer w(db);
        IBPP::Statement& patient =
            w.Prepare("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATIENTID) "
                      "values (?, ?, ?, ?, ?, ?)");
        for (int p = 1; p <= patients; ++p) {
            patient->Set(1, static_cast<int32_t>(p));
            // The remainders keep the date valid: the day stays within 1 to 28, which every month
            // has. Patient 60 is born on 5 January 1940.
            patient->Set(2, IBPP::Date(1940 + p % 60, 1 + p % 12, 1 + p % 28));
            patient->Set(3, std::string(p % 2 == 0 ? "Ann" : AccentedFirstName));
            patient->Set(4, std::string(p % 2 == 0 ? "F" : "M"));
            patient->Set(5, "Patient" + std::to_string(p));
            patient->Set(6, "P" + std::to_string(p));
            patient->Execute();
        }
        // Must come before the next Prepare, which takes over the statement `patient` refers to.
        w.CommitRetain();
        // One block of varied bytes, shifted per trace so that no two blobs
        // are equal.
        const std::string block = SmallBlob(7, blobBytes + 4096);
        IBPP::Statement& trace = w.Prepare("insert into TRACE (TRACENUM, DATAEMG, RECORDDATE, "
                                           "TRACEDATA, TRACEID, PATNUM) values (?, ?, ?, ?, ?, ?)");
        for (int t = 1; t <= traces; ++t) {
            trace->Set(1, static_cast<int32_t>(t));
            trace->Set(2, std::string("E"));
            trace->Set(3, IBPP::Date(2000 + t % 20, 1 + t % 12, 1 + t % 28));
            // The offset is at most 4095 and the block is 4096 bytes longer than a blob, so the
            // slice has the full `blobBytes`. Cutting slices is cheaper than generating new bytes
            // for each trace.
            trace->Set(4, w.Blob(block.substr(static_cast<std::size_t>(t) % 4096, blobBytes)));
            trace->Set(5, "T" + std::to_string(t));
            // Deals the traces out in turn: with 3 patients, traces 1 to 4 go to patients 1, 2, 3
            // and 1. The test for zero avoids a division by zero.
            trace->Set(6, static_cast<int32_t>(patients > 0 ? 1 + (t - 1) % patients : 1));
            trace->Execute();
            // Committing after every 1000 traces keeps a large fill from being one huge
            // transaction. The remainder is committed at the end.
            if (t % 1000 == 0)
                w.CommitRetain();
        }
        // The generators stand at the last number used, so the next one drawn is `patients` + 1 or
        // `traces` + 1 and does not clash with a row.
        w.Run("SET GENERATOR PATNUM_GEN TO " + std::to_string(patients));
        w.Run("SET GENERATOR TRACENUM_GEN TO " + std::to_string(traces));
        w.Commit();
    }
    db->Disconnect();
}

} // namespace calytest
