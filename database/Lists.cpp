// Read-only lists and look-ups of patients, traces and analyses, as plain
// text for the practice-management link: every field ends in a tab, every
// line in CR LF.

#include "database/CharColumn.h"
#include "database/ErrorBox.h"
#include "database/FirebirdDatabase.h"
#include "database/ShortDate.h"
#include "database/Transactions.h"

#include <optional>
#include <string_view>

namespace {

const char* const BadQueryText = "Bad query format";

// A stored text as a field of a list line. The lists are read line by line
// and column by column (the practice-software link among their readers),
// so a line break or tab inside a stored text would forge a line or a
// column: every control character becomes a blank.
std::string Field(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = ' ';
    }
    return text;
}

// Trace kind filter values and the summary kind codes.
enum TraceKind {
    AnyTrace = 0,
    JvaTraces = 1,
    EmgTraces = 2,
    EgnTraces = 3,
    MastTraces = 4,
    TScanTraces = 5,
    MatScanTraces = 6
};

void AppendDate(std::string& line, const IBPP::Date& date) {
    int year = 0;
    int month = 0;
    int day = 0;
    date.GetDate(year, month, day);
    SYSTEMTIME parts;
    parts.wYear = static_cast<WORD>(year);
    parts.wMonth = static_cast<WORD>(month);
    parts.wDay = static_cast<WORD>(day);
    std::string text;
    if (!FormatShortDate(parts, text))
        text = clyrdb::FormatText("%d/%d/%d", month, day, year);
    line += text;
}

IBPP::Date ToDate(const SYSTEMTIME& time) {
    return IBPP::Date(time.wYear, time.wMonth, time.wDay);
}

// The date condition of a list: none without a from date, one day with a
// from date alone, both days included with both.
enum class DateRange { None, Day, Between };

DateRange RangeOf(const SYSTEMTIME* from, const SYSTEMTIME* to) {
    if (from == nullptr)
        return DateRange::None;
    return to == nullptr ? DateRange::Day : DateRange::Between;
}

struct ListDates {
    ListDates() = default;
    ListDates(const SYSTEMTIME* first, const SYSTEMTIME* last)
        : range(RangeOf(first, last)), from(first), to(last) {}

    DateRange range = DateRange::None;
    const SYSTEMTIME* from = nullptr;
    const SYSTEMTIME* to = nullptr;
};

// Sets the date parameters from `first` on, as the range asks.
void SetDates(IBPP::Statement& st, int first, const ListDates& dates) {
    if (dates.range == DateRange::None)
        return;
    st->Set(first, ToDate(*dates.from));
    if (dates.range == DateRange::Between)
        st->Set(first + 1, ToDate(*dates.to));
}

// Runs a list query: prepares `sql`, sets the patient number first where
// there is one and then the dates, and appends the line `makeLine` builds of
// each row; a row it turns down adds nothing. A database failure gives the
// bad query text instead of the list.
template <class MakeLine>
std::string ListLines(const IBPP::Database& db, const std::string& sql,
                      std::optional<int32_t> patnum, const ListDates& dates, MakeLine makeLine) {
    std::string list;
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare(sql);
        if (patnum)
            st->Set(1, *patnum);
        SetDates(st, patnum ? 2 : 1, dates);
        st->Execute();

        std::string line;
        while (st->Fetch()) {
            line.clear();
            if (makeLine(st, tr, line))
                list += line;
        }
    } catch (const IBPP::Exception&) {
        return BadQueryText;
    }
    return list;
}

// Appends the patient field of a line of all patients: "last, first initial"
// from the three columns after `idColumn` when `names`, else the patient ID.
void AppendPatient(std::string& line, IBPP::Statement& st, int idColumn, bool names) {
    std::string patientId, firstName, initial, lastName;
    st->Get(idColumn, patientId);
    if (names) {
        st->Get(idColumn + 1, firstName);
        st->Get(idColumn + 2, initial);
        st->Get(idColumn + 3, lastName);
        line += Field(lastName) + ", " + Field(firstName) + " " + Field(initial) + "\t";
    } else {
        line += "PatID: " + Field(patientId) + "\t";
    }
}

// The category columns of a trace row, columns 2 to 7.
struct TraceRow {
    int32_t number = 0;
    std::string egn;
    std::string emg;
    std::string jva;
    std::string mast;
    bool matScan = false;
    bool tScan = false;
    IBPP::Date recordDate;
    std::string comment;
};

TraceRow ReadTraceRow(IBPP::Statement& st) {
    TraceRow row;
    st->Get(1, row.number);
    st->Get(2, row.egn);
    st->Get(3, row.emg);
    st->Get(4, row.jva);
    st->Get(5, row.mast);
    clyrdb::TrimCharPadding(row.egn);
    clyrdb::TrimCharPadding(row.emg);
    clyrdb::TrimCharPadding(row.jva);
    clyrdb::TrimCharPadding(row.mast);
    int16_t flag = 0;
    if (!st->Get(6, flag))
        row.matScan = flag != 0;
    flag = 0;
    if (!st->Get(7, flag))
        row.tScan = flag != 0;
    st->Get(8, row.recordDate);
    st->Get(9, row.comment);
    return row;
}

// Appends the category fields of a trace: at most one of joint vibration,
// mastication and jaw tracking, and at most one of T-Scan, MatScan and EMG,
// each the first that is present and that the filter allows. False when
// neither group adds a field.
bool AppendCategories(std::string& line, const TraceRow& row, int kind) {
    const auto allows = [kind](int category) { return kind == AnyTrace || kind == category; };
    bool added = false;
    if (!row.jva.empty() && allows(JvaTraces)) {
        line += "JVA: " + row.jva + "\t";
        added = true;
    } else if (!row.mast.empty() && allows(MastTraces)) {
        line += "MAST: " + row.mast + "\t";
        added = true;
    } else if (!row.egn.empty() && allows(EgnTraces)) {
        line += "EGN: " + row.egn + "\t";
        added = true;
    }
    if (row.tScan && allows(TScanTraces)) {
        line += "TSCAN\t";
        added = true;
    } else if (row.matScan && allows(MatScanTraces)) {
        line += "MATSCAN\t";
        added = true;
    } else if (!row.emg.empty() && allows(EmgTraces)) {
        line += "EMG: " + row.emg + "\t";
        added = true;
    }
    return added;
}

// Appends the date, category and comment fields of a trace line and ends it;
// false when the filter leaves the trace out.
bool FinishTraceLine(std::string& line, const TraceRow& row, int kind) {
    AppendDate(line, row.recordDate);
    line += "\t";
    if (!AppendCategories(line, row, kind))
        return false;
    line += Field(row.comment) + "\r\n";
    return true;
}

// The summary kind code of an analysis type: the position (1 to 6) of the
// last of "JVA", "EMG", "EGN", "XY", "MAST", "RMS" that occurs in it, with
// RMS counted as mastication (5); 0 when none occurs.
int SummaryKind(std::string_view type) {
    static constexpr std::string_view Kinds[] = {"JVA", "EMG", "EGN", "XY", "MAST", "RMS"};
    int code = 0;
    for (int i = 0; i < 6; ++i) {
        if (type.find(Kinds[i]) != std::string_view::npos)
            code = i + 1;
    }
    return code == 6 ? 5 : code;
}

// The first four columns of an analysis row.
struct SummaryRow {
    int32_t number = 0;
    IBPP::Date date;
    std::string title;
    std::string type;
};

SummaryRow ReadSummaryRow(IBPP::Statement& st) {
    SummaryRow row;
    st->Get(1, row.number);
    st->Get(2, row.date);
    st->Get(3, row.title);
    st->Get(4, row.type);
    return row;
}

// Appends the date, type and title fields of an analysis line and ends it;
// false when the line is not to be listed.
bool FinishSummaryLine(std::string& line, const SummaryRow& row, int kind) {
    if (row.type.empty() || (kind != 0 && kind != SummaryKind(row.type)))
        return false;
    AppendDate(line, row.date);
    line += "\t";
    line += Field(row.type) + "\t";
    if (!row.title.empty())
        line += Field(row.title) + "\t";
    line += "\r\n";
    return true;
}

} // namespace

std::string FirebirdDatabase::GetPatientList(int patnum) {
    const bool onePatient = patnum >= 1;
    std::string sql =
        "SELECT patnum, fname, initial, lname, patientid, birthdate, gender, patuserdefined, "
        "patnotes FROM patient ";
    if (onePatient)
        sql += "WHERE patnum = ?";
    sql += " ORDER BY patnum";
    const std::optional<int32_t> patient =
        onePatient ? std::optional<int32_t>(patnum) : std::nullopt;
    const auto makeLine = [&](IBPP::Statement& st, IBPP::Transaction& tr, std::string& line) {
        int32_t number = 0;
        std::string firstName, initial, lastName, patientId, gender, userDefined, notes;
        IBPP::Date birthDate;
        st->Get(1, number);
        st->Get(2, firstName);
        st->Get(3, initial);
        st->Get(4, lastName);
        st->Get(5, patientId);
        st->Get(6, birthDate);
        st->Get(7, gender);
        st->Get(8, userDefined);
        // Notes appear only in the line of one patient.
        if (onePatient && !st->IsNull(9)) {
            IBPP::Blob blob = IBPP::BlobFactory(db, tr);
            st->Get(9, blob);
            ReadTextBlob(blob, notes);
        }

        line += std::to_string(number) + "\t";
        line += "PatID: " + Field(patientId) + "\t";
        line += Field(lastName) + ",\t" + Field(firstName) + " " + Field(initial) + "\t" +
                Field(gender.substr(0, 1)) + "\t";
        if (!userDefined.empty())
            line += Field(userDefined) + "\t";
        AppendDate(line, birthDate);
        line += "\t";
        if (onePatient)
            line += Field(notes);
        line += "\r\n";
        return true;
    };
    return ListLines(db, sql, patient, ListDates(), makeLine);
}

std::string FirebirdDatabase::GetTraceList(int patnum, SYSTEMTIME* from, SYSTEMTIME* to, int kind) {
    const ListDates dates(from, to);
    std::string sql = "SELECT tracenum, dataegn, dataemg, datajva, datamast, datamatscan, "
                      "datatscan, recorddate, "
                      "tracecomment, patnum from TRACE  where PATNUM = ? ";
    if (dates.range == DateRange::Between)
        sql += "AND RECORDDATE BETWEEN ? AND ? ";
    else if (dates.range == DateRange::Day)
        sql += "AND RECORDDATE = ?";
    sql += " ORDER BY recorddate";
    const auto makeLine = [kind](IBPP::Statement& st, IBPP::Transaction&, std::string& line) {
        const TraceRow row = ReadTraceRow(st);
        line = std::to_string(row.number) + "\t";
        return FinishTraceLine(line, row, kind);
    };
    return ListLines(db, sql, patnum, dates, makeLine);
}

std::string FirebirdDatabase::GetTraceList(SYSTEMTIME* from, SYSTEMTIME* to, int kind, bool names) {
    const ListDates dates(from, to);
    std::string sql =
        "SELECT T.tracenum, T.dataegn, T.dataemg, T.datajva, T.datamast, T.datamatscan, "
        "T.datatscan, T.recorddate, T.tracecomment, T.patnum, P.patnum, P.patientid, P.fname, "
        "P.initial, P.lname from TRACE T inner join patient P ON P.patnum = T.patnum ";
    if (dates.range == DateRange::Between)
        sql += "WHERE T.recorddate BETWEEN ? AND ? ";
    else if (dates.range == DateRange::Day)
        sql += "WHERE T.recorddate = ?";
    sql += " ORDER BY T.PATNUM";
    const auto makeLine = [kind, names](IBPP::Statement& st, IBPP::Transaction&,
                                        std::string& line) {
        const TraceRow row = ReadTraceRow(st);
        line = std::to_string(row.number) + "\t";
        AppendPatient(line, st, 12, names);
        return FinishTraceLine(line, row, kind);
    };
    return ListLines(db, sql, std::nullopt, dates, makeLine);
}

std::string FirebirdDatabase::GetSummaryList(int patnum, SYSTEMTIME* from, SYSTEMTIME* to,
                                             int kind) {
    const ListDates dates(from, to);
    std::string sql = "select ANALYSIS.ANALYSISNUM, ANALYSIS.ANALYSISDATE, ANALYSIS.ANALYSISTITLE, "
                      "ANALYSIS.ANALYSISTYPE, ANALYSIS.TRACENUM from ANALYSIS INNER JOIN TRACE ON "
                      "ANALYSIS.TRACENUM = TRACE.TRACENUM where TRACE.PATNUM = ?";
    if (dates.range == DateRange::Between)
        sql += " AND ANALYSIS.ANALYSISDATE BETWEEN ? AND ?";
    else if (dates.range == DateRange::Day)
        sql += " AND ANALYSIS.ANALYSISDATE = ?";
    sql += " ORDER BY ANALYSIS.ANALYSISDATE";
    const auto makeLine = [kind](IBPP::Statement& st, IBPP::Transaction&, std::string& line) {
        const SummaryRow row = ReadSummaryRow(st);
        line = std::to_string(row.number) + "\t";
        return FinishSummaryLine(line, row, kind);
    };
    return ListLines(db, sql, patnum, dates, makeLine);
}

std::string FirebirdDatabase::GetSummaryList(SYSTEMTIME* from, SYSTEMTIME* to, int kind,
                                             bool names) {
    const ListDates dates(from, to);
    std::string sql =
        "SELECT ANALYSIS.ANALYSISNUM, ANALYSIS.ANALYSISDATE, ANALYSIS.ANALYSISTITLE, "
        "ANALYSIS.ANALYSISTYPE, ANALYSIS.TRACENUM, TRACE.TRACENUM, TRACE.PATNUM, "
        "PATIENT.PATIENTID, PATIENT.FNAME, PATIENT.INITIAL, PATIENT.LNAME from ANALYSIS INNER "
        "JOIN TRACE ON ANALYSIS.TRACENUM = TRACE.TRACENUM INNER JOIN PATIENT ON TRACE.PATNUM = "
        "PATIENT.PATNUM ";
    if (dates.range == DateRange::Between)
        sql += "WHERE ANALYSIS.analysisdate BETWEEN ? AND ? ";
    else if (dates.range == DateRange::Day)
        sql += "WHERE ANALYSIS.analysisdate = ? ";
    if (names)
        sql += " ORDER BY ANALYSIS.ANALYSISDATE";
    const auto makeLine = [kind, names](IBPP::Statement& st, IBPP::Transaction&,
                                        std::string& line) {
        const SummaryRow row = ReadSummaryRow(st);
        line = std::to_string(row.number) + "\t";
        AppendPatient(line, st, 8, names);
        return FinishSummaryLine(line, row, kind);
    };
    return ListLines(db, sql, std::nullopt, dates, makeLine);
}

std::string FirebirdDatabase::GetNarrative(int analysisNumber) {
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("select NOTES from ANALYSIS where ANALYSISNUM = ?");
        st->Set(1, static_cast<int32_t>(analysisNumber));
        st->Execute();
        if (!st->Fetch())
            return "Not found";
        std::string text;
        if (!st->IsNull(1)) {
            IBPP::Blob blob = IBPP::BlobFactory(db, tr);
            st->Get(1, blob);
            ReadTextBlob(blob, text);
        }
        return text;
    } catch (const IBPP::Exception&) {
        return BadQueryText;
    }
}

namespace {

// Runs a one-parameter look-up and reads one column of its first row into
// `value`; a failure leaves what was read so far.
template <class T>
void LookUp(const IBPP::Database& db, const char* sql, int number, int column, T& value) {
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare(sql);
        st->Set(1, static_cast<int32_t>(number));
        st->Execute();
        if (st->Fetch())
            st->Get(column, value);
    } catch (const IBPP::Exception&) {
    }
}

} // namespace

int FirebirdDatabase::GetPatientFromTrace(int traceNumber) {
    int32_t patnum = 0;
    LookUp(db, "SELECT patnum from TRACE WHERE tracenum = ?", traceNumber, 1, patnum);
    return patnum;
}

int FirebirdDatabase::GetPatientFromSummary(int analysisNumber) {
    int32_t patnum = 0;
    LookUp(db,
           "SELECT A.tracenum, T.patnum from analysis A INNER JOIN trace T ON A.tracenum = "
           "T.tracenum WHERE "
           "A.analysisnum = ?",
           analysisNumber, 2, patnum);
    return patnum;
}

int FirebirdDatabase::GetTraceFromSummary(int analysisNumber) {
    int32_t traceNumber = 0;
    LookUp(db, "SELECT tracenum from analysis  WHERE analysisnum = ?", analysisNumber, 1,
           traceNumber);
    return traceNumber;
}

std::string FirebirdDatabase::GetSummaryType(int analysisNumber) {
    std::string type;
    LookUp(db, "SELECT analysistype from analysis WHERE analysisnum = ?", analysisNumber, 1, type);
    return type;
}

std::string FirebirdDatabase::GetTraceID(int traceNumber) {
    std::string id;
    LookUp(db, "SELECT traceid from trace WHERE tracenum = ?", traceNumber, 1, id);
    return id;
}
