#pragma once

// The copy engine: moves and compares the contents of two Firebird
// databases table by table, through two connections of its own.
//
// Operations: D (define) writes a definition line per table, A (alter)
// writes the SQL that would add the missing tables and columns to the
// destination, S (single step) copies every table's common columns and then
// the generator values, C (copy) does the same for the tables and generators
// of a definition list read from the input stream, and X (compare) compares
// the rows of the listed tables by primary key. D, A and X can write HTML.
//
// Every text goes to the streams given to the engine (standard output and
// standard error unless told otherwise); the engine never shows a window and
// never writes a password. The caller builds an `Args`, adjusts its flags,
// builds an `FBCopy`, calls `Run` once and reads the totals.
//
// The upgrade of a 3.1 database copies with operation S, K (keep going) and
// V (verbose) set, so that one run goes through every table and the log
// names each row that fails, and then refuses the new database unless
// `Totals().Complete()`: no row failed or arrived only in part, no table's
// copy ended early and the triggers are on again. For example:
//
//     fbcopy::Args args(fbcopy::OpSingleStep, sourceInfo, destinationInfo);
//     args.keepGoing = true;
//     args.verbose = true;
//     fbcopy::FBCopy engine(log, log);
//     const bool copied = engine.Run(args) == 0 && engine.Totals().Complete();

#include "platform/ibpp/ibpp.h"
#include "shared/Export.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fbcopy {

// Operations (`Args::operation`).
enum Operation : int {
    OpNone = 0,
    OpDefine = 1,     // D
    OpAlter = 2,      // A
    OpCopy = 3,       // C
    OpSingleStep = 4, // S
    OpCompare = 5,    // X
};

// Bits of `Args::rowsToShow` (options 1, 2, 3 and 4).
enum ShowRows : int { ShowSame = 1, ShowMissing = 2, ShowExtra = 4, ShowDifferent = 8 };

// Result codes of `FBCopy::Run`.
enum RunResult : int {
    RunDone = 0,          // the operation ran to its end
    RunInvalid = 1,       // the request was invalid; the usage text was written
    RunNoConnection = 2,  // a connection failed to open
    RunDatabaseError = 3, // a database error ended the run
    RunOtherError = 4,    // any other exception ended the run
};

// The engine's version and the address its HTML reports credit.
inline constexpr const char* Version = "1.80";
inline constexpr const char* HomePage = "https://calyra.example/tools/fbcopy/";

// One database as a connection text names it:
// "[user:password@][host:]database[?charset]".
struct DatabaseInfo {
    std::string user;
    std::string password;
    std::string database; // path or alias as the server understands it
    std::string host;     // empty for the embedded engine
    std::string charset;  // empty: the database's own default character set
};

// The complete request for one run.
class CLY_EXPORT Args {
public:
    // Parses the two connection texts (source first); the error names the
    // last problem found, an operation of 0 being tested last.
    Args(int operation, const std::string& source, const std::string& destination);
    // The two databases given apart, so that a password may hold any
    // character.
    Args(int operation, DatabaseInfo source, DatabaseInfo destination);

    DatabaseInfo source;
    DatabaseInfo destination;

    bool fireTriggers = false;      // F: leave the destination's triggers on
    bool keepGoing = false;         // K: count and skip a row that cannot be copied
    bool singleTransaction = false; // E: one transaction pair for the whole run
    bool notNullInAlter = true;     // cleared by N: no NOT NULL in ALTER TABLE
    bool html = false;              // H: HTML output for D, A and X
    bool verbose = false;           // V: statements of each copy, errors under K
    bool updateOnFail = false;      // U: update a row whose insert fails (C only)
    int rowsToShow = 0;             // ShowRows bits for X with H
    int operation = OpNone;
    std::string error = "OK";

private:
    void Parse(const std::string& text, DatabaseInfo& info);
    void CheckOperation();
};

// One node of the order in which tables are visited: its children are the
// tables its table refers to through foreign keys and CHECK constraints, as
// far as they are not placed elsewhere already. Every table occurs at most
// once in a tree.
class CLY_EXPORT TableDependency {
public:
    TableDependency();
    explicit TableDependency(std::string name);

    // The root of a tree: named "root" for reading, but it never answers
    // Contains for its name, so that a real table called root is placed.
    static std::unique_ptr<TableDependency> MakeRoot();

    // True when this node or any descendant stands for `table`.
    bool Contains(const std::string& table) const;
    bool IsRoot() const { return root_; }

    std::string name;
    std::vector<std::unique_ptr<TableDependency>> children;

private:
    bool root_ = false;
};

// Totals of one run, readable after `Run`.
struct CopyTotals {
    int tablesCopied = 0;    // tables whose row copy ran to its end
    int tablesEnded = 0;     // tables whose copy a column error ended (rolled back)
    int64_t rowsCopied = 0;  // rows inserted (or updated under U)
    int64_t rowsFailed = 0;  // rows skipped under K
    int64_t rowsPartial = 0; // rows copied with a NULL for a value that could not move
    int generatorsCopied = 0;
    // The destination's triggers could not be switched on again after the
    // run (the statements to do it by hand were written to the output).
    bool triggersLeftOff = false;
    // The tables that lost rows (failed, partial or ended early), in order.
    std::vector<std::string> incompleteTables;
    // Source tables of S not copied at all because the destination has none
    // of their columns (a table the new schema dropped, or a lost one: the
    // caller judges).
    std::vector<std::string> skippedTables;

    // True when every row of every copied table arrived whole and the
    // destination's triggers are on again.
    bool Complete() const {
        return tablesEnded == 0 && rowsFailed == 0 && rowsPartial == 0 && !triggersLeftOff;
    }
};

// Row classes of the data comparison.
enum class RowClass { Same, Missing, Extra, Different };

class CLY_EXPORT FBCopy {
public:
    explicit FBCopy(std::ostream& out = std::cout, std::ostream& err = std::cerr,
                    std::istream& in = std::cin);
    ~FBCopy();
    FBCopy(const FBCopy&) = delete;
    FBCopy& operator=(const FBCopy&) = delete;

    // Runs the request; a RunResult code.
    int Run(Args& args);
    const CopyTotals& Totals() const { return totals_; }

    // ---- connections and triggers
    bool Connect(IBPP::Database& db, DatabaseInfo info);
    void DisableTriggers();
    void EnableTriggers();

    // ---- table order
    void BuildTableOrder(std::vector<std::string> names);
    void AddDependencies(TableDependency& node, const std::string& table);
    void ReadDependencies(std::vector<std::string>& list, const std::string& table,
                          IBPP::Statement& statement);
    void WalkTables(const TableDependency& node, IBPP::Statement& sourceFields,
                    IBPP::Statement& destinationFields, IBPP::Transaction& sourceRead);
    const TableDependency& TableOrder() const { return *root_; }

    // ---- column comparison and row copy
    void ProcessAllTables();
    void ProcessTable(const std::string& table, IBPP::Statement& sourceFields,
                      IBPP::Statement& destinationFields, IBPP::Transaction& sourceRead);
    // Copies the rows of one table; false when a column error ended the copy
    // (the table's rows are then rolled back).
    bool CopyData(const std::string& selectSql, const std::string& insertSql,
                  const std::string& updateSql, const std::set<std::string>& keyColumns);
    bool CopyValue(IBPP::Statement& from, IBPP::Statement& to, int column, int parameter);
    bool CopyBlob(IBPP::Statement& from, IBPP::Statement& to, int column, int parameter);
    int CopyGenerators(IBPP::Transaction& sourceRead, IBPP::Transaction& destinationRead);
    void CopyGenerator(const std::string& sourceName, const std::string& destinationName);

    // ---- definition list, ALTER script and schema report
    // The SQL type of one source column; empty for a type the script cannot
    // write.
    std::string TypeDefinition(IBPP::Statement& typeStatement, const std::string& table,
                               const std::string& column, bool notNullAllowed);

    // ---- copy from a definition list
    void ReadDefinitions(bool compare);
    int PrimaryKeyColumns(const std::string& table, std::string& keyList,
                          std::ostringstream& positions);
    std::string BuildUpdateStatement(const std::string& table, const std::string& columnList,
                                     std::set<std::string>& keyColumns);

    // ---- data comparison
    void CompareData(const std::string& table, const std::string& columnList,
                     const std::string& condition);
    void CompareGenerator(const std::string& sourceName, const std::string& destinationName);
    int CompareValues(IBPP::Statement& a, IBPP::Statement& b, int column);
    void ReportRow(int& counter, RowClass rowClass, IBPP::Statement& statement, int keyCount,
                   IBPP::Statement& other);
    std::string FormatValue(IBPP::Statement& statement, int column, bool& rightAlign);
    void WriteComparisonHead();
    void WriteComparisonTail();

private:
    // The D and A output of one table.
    void DefineTable(const std::string& table, const std::set<std::string>& common,
                     const std::set<std::string>& missing, const std::set<std::string>& extra);
    void AlterTable(const std::string& table, const std::set<std::string>& common,
                    const std::set<std::string>& missing, const std::set<std::string>& extra,
                    IBPP::Transaction& sourceRead);
    // "#FFFFCC" for a table missing in the destination, else alternating.
    std::string RowColour(int& counter, const std::set<std::string>& common,
                          const std::set<std::string>& extra);
    void WriteSchemaHead();
    void WriteSchemaSummary(int tables, int generators);
    void WriteUsage();
    void EndTableCopy();
    void RollBackRun() noexcept;

    std::ostream& out_;
    std::ostream& err_;
    std::istream& in_;

    std::vector<std::string> triggerNames_;
    IBPP::Database sourceDb_;
    IBPP::Database destinationDb_;
    IBPP::Statement foreignKeyStatement_;
    IBPP::Statement checkStatement_;
    IBPP::Transaction sourceTr_;      // read-only on the source
    IBPP::Transaction destinationTr_; // read-write on the destination
    IBPP::Transaction dependencyTr_;  // read-only on the source
    std::unique_ptr<TableDependency> root_;
    Args* args_ = nullptr;

    CopyTotals totals_;
    std::string currentTable_;
    std::vector<char> blobBuffer_;
    // Alternating row colours of the HTML reports, per run.
    int defineRowCounter_ = 0;
    int alterRowCounter_ = 0;
    int compareRowCounter_ = 0;
};

// Each name wrapped in `quote` and joined by `separator`; a quote character
// inside a name is doubled, so that `"` makes SQL identifiers.
CLY_EXPORT std::string JoinNames(const std::set<std::string>& names, const std::string& quote,
                                 const std::string& separator);
// One SQL identifier in double quotes, inner double quotes doubled.
CLY_EXPORT std::string QuoteIdentifier(const std::string& name);
// "?" as many times as the plain column list has commas plus one, joined by ",".
CLY_EXPORT std::string ParameterList(const std::string& columnList);
// The pieces between separators, in order; an empty text gives one empty piece.
CLY_EXPORT std::vector<std::string> SplitList(const std::string& text, char separator);
// The digits of a scaled integer as a decimal text: ("12345", 2) gives
// "123.45", ("-5", 2) gives "-0.05".
CLY_EXPORT std::string InsertDecimalPoint(const std::string& text, int scale);
// The SQL type of a column as the system tables store it (type code,
// subtype, length in characters for text, precision, scale as stored, that
// is negative); empty for a type code no declaration can name.
CLY_EXPORT std::string TypeText(int code, int subtype, int length, int precision, int scale);
// Text of a database as HTML: the characters that would start markup or an
// entity are written as entities.
CLY_EXPORT std::string EscapeHtml(const std::string& text);
// Every "\n" replaced by "<BR>".
CLY_EXPORT std::string LineBreaksToHtml(const std::string& text);
// Trailing blanks removed.
CLY_EXPORT std::string TrimRight(const std::string& text);

} // namespace fbcopy
