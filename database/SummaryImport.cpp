#include "database/SummaryImport.h"

#include <vector>

namespace clyrdb {

namespace {

// How a copied detail row gets its own key.
enum class NewKey {
    ByTrigger,     // written as 0; the destination's insert trigger numbers it
    FromGenerator, // drawn first, because rows below refer to it
};

// Rows of `table` that refer to a parent row through `parentColumn`, with
// their own key column and the tables that hang from them in turn.
struct DetailTable {
    const char* table;
    const char* parentColumn;
    const char* keyColumn;
    NewKey key;
    const char* generator;
    std::vector<DetailTable> children;
};

// One summary kind: the summary row found by its key (the analysis number),
// an optional second summary row kept the same way, and its detail tables.
struct SummaryKind {
    const char* typePrefix;
    const char* table;
    const char* keyColumn;
    const char* optionalTable;
    const char* optionalKeyColumn;
    std::vector<DetailTable> details;
};

const DetailTable ChewCycles{"CHEWCYCLE",       "CHEWSUMMARYNUM", "CYCLENUM",
                             NewKey::ByTrigger, nullptr,          {}};

// Tested in this order: the first prefix the type begins with wins.
const std::vector<SummaryKind>& Kinds() {
    static const std::vector<SummaryKind> kinds{
        {"EMG",
         "EMGSUMMARY",
         "EMGSUMMARYNUM",
         nullptr,
         nullptr,
         {{"EMGMARKER", "EMGSUMMARYNUM", "EMGMARKERNUM", NewKey::ByTrigger, nullptr, {}},
          {"EMGCHANNEL", "EMGSUMMARYNUM", "EMGCHANNELINDEX", NewKey::ByTrigger, nullptr, {}}}},
        {"EGN",
         "EGNSUMMARY",
         "EGNSUMMARYNUM",
         nullptr,
         nullptr,
         {{"EGNMARKER",
           "EGNSUMMARYNUM",
           "EGNMARKERNUM",
           NewKey::FromGenerator,
           "EGNMARKER_GEN",
           {{"EGNCHANNEL", "EGNMARKERNUM", "EGNCHANNELNUM", NewKey::ByTrigger, nullptr, {}}}}}},
        {"XY", "XYSUMMARY", "XYSUMMARYNUM", "XYRESTSUMMARY", "XYRESTSUMMARYNUM", {}},
        {"JVA",
         "JVASUMMARY",
         "JVASUMMARYNUM",
         nullptr,
         nullptr,
         {{"JVAMASK", "JVASUMMARYNUM", "JVAMASKNUM", NewKey::ByTrigger, nullptr, {}},
          {"JVAMARKER", "JVASUMMARYNUM", "JVAMARKERNUM", NewKey::ByTrigger, nullptr, {}},
          {"JVACHANNEL", "JVASUMMARYNUM", "JVACHANNELNUM", NewKey::ByTrigger, nullptr, {}}}},
        {"MAST",
         "CHEWSUMMARY",
         "CHEWSUMMARYNUM",
         nullptr,
         nullptr,
         {ChewCycles,
          {"ACP", "CHEWSUMMARYNUM", "ACPNUM", NewKey::ByTrigger, nullptr, {}},
          {"CHEWNUMERIC", "CHEWSUMMARYNUM", "NUMERICNUM", NewKey::ByTrigger, nullptr, {}}}},
        {"RMS",
         "RMSSUMMARY",
         "RMSSUMMARYNUM",
         nullptr,
         nullptr,
         {ChewCycles,
          {"RMSNUMERIC", "RMSSUMMARYNUM", "RMSNUMERICNUM", NewKey::ByTrigger, nullptr, {}}}},
    };
    return kinds;
}

const SummaryKind* KindOf(const std::string& analysisType) {
    for (const SummaryKind& kind : Kinds())
        if (analysisType.rfind(kind.typePrefix, 0) == 0)
            return &kind;
    return nullptr;
}

void CopyDetails(const ImportSides& sides, const DetailTable& detail, int32_t from, int32_t to) {
    IBPP::Statement rows = SelectSourceRows(sides, detail.table, detail.parentColumn, from);
    while (rows->Fetch()) {
        int32_t key = 0;
        if (detail.key == NewKey::FromGenerator)
            key = NextGeneratorValue(sides, detail.generator);
        InsertRowCopy(sides, rows, detail.table,
                      {{detail.parentColumn, to}, {detail.keyColumn, key}});
        for (const DetailTable& child : detail.children) {
            int32_t sourceKey = 0;
            rows->Get(ColumnIndex(rows, detail.keyColumn), sourceKey);
            CopyDetails(sides, child, sourceKey, key);
        }
    }
}

// The RMS summary's reference to its mastication summary, translated to the
// destination: the mapped analysis when its mastication summary is there;
// none otherwise (the reference may be neither NULL nor dangling).
std::optional<int32_t> MasticationReference(const ImportSides& sides, IBPP::Statement& summary,
                                            const AnalysisMap& analyses) {
    int32_t source = 0;
    if (summary->Get(ColumnIndex(summary, "CHEWSUMMARYNUM"), source))
        return std::nullopt;
    const auto found = analyses.find(source);
    if (found == analyses.end())
        return std::nullopt;
    IBPP::Statement st =
        sides.Destination("select count(*) from CHEWSUMMARY where CHEWSUMMARYNUM = ?");
    st->Set(1, found->second);
    st->Execute();
    int32_t count = 0;
    st->Fetch();
    st->Get(1, count);
    if (count == 0)
        return std::nullopt;
    return found->second;
}

} // namespace

bool HasSummaryKind(const std::string& analysisType) {
    return KindOf(analysisType) != nullptr;
}

bool IsMasticationKind(const std::string& analysisType) {
    const SummaryKind* kind = KindOf(analysisType);
    return kind != nullptr && std::string(kind->table) == "CHEWSUMMARY";
}

bool ImportSummaryRows(const ImportSides& sides, const std::string& analysisType, int32_t from,
                       int32_t to, const AnalysisMap& analyses) {
    const SummaryKind* kind = KindOf(analysisType);
    if (kind == nullptr)
        return false;
    IBPP::Statement summary = SelectSourceRows(sides, kind->table, kind->keyColumn, from);
    if (!summary->Fetch())
        return false;
    std::vector<ColumnValue> own{{kind->keyColumn, to}, {"ANALYSISNUM", to}};
    if (std::string(kind->table) == "RMSSUMMARY") {
        const std::optional<int32_t> mastication = MasticationReference(sides, summary, analyses);
        if (!mastication)
            return false;
        own.push_back({"CHEWSUMMARYNUM", *mastication});
    }
    InsertRowCopy(sides, summary, kind->table, own);

    if (kind->optionalTable != nullptr) {
        IBPP::Statement extra =
            SelectSourceRows(sides, kind->optionalTable, kind->optionalKeyColumn, from);
        if (extra->Fetch())
            InsertRowCopy(sides, extra, kind->optionalTable,
                          {{kind->optionalKeyColumn, to}, {"ANALYSISNUM", to}});
    }
    for (const DetailTable& detail : kind->details)
        CopyDetails(sides, detail, from, to);
    return true;
}

} // namespace clyrdb
