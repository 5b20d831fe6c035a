// Storing an EMG summary in the recording's database and reading it back.
// A summary is stored in one transaction: the analysis row with its
// narrative, the summary row, one row per window and one per muscle, and
// the removal of the analysis it replaces. Any failure rolls all of it back.
// Every value travels as a parameter.

#include "views/emg/EMGSummaryDocument.h"

#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "docview/StoredSummary.h"
#include "docview/SummaryStorage.h"
#include "platform/ibpp/ibpp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

using clydocvw::RollBack;
using clydocvw::SummaryDatabase;
using clydocvw::SummaryTitleLimit;

const char* TypeLetter(EMGType type) {
    return type == EMGTypeResting ? "R" : type == EMGTypeFunctional ? "F" : "N";
}

} // namespace

bool TEMGSummaryDocument::Commit(bool force) {
    if (!IsDirty() && !force)
        return true;
    // The stored window width is a 16-bit column: a wider window would come
    // back with another width (or none), so such a summary is not stored.
    const unsigned width = Markers.empty() ? 0 : Markers.front()->GetLength();
    if (width > static_cast<unsigned>(std::numeric_limits<int16_t>::max()))
        return false;
    std::string title = Title.substr(0, SummaryTitleLimit);
    if (title.empty() && !clydocvw::PromptForTitle(title))
        return false;
    SetTitle(title.c_str());

    IBPP::Transaction transaction = clydocvw::StartSummaryWrite(*this, force);
    if (transaction.intf() == nullptr)
        return false;
    const int oldNumber = GetAnalysisNumber();
    int number = 0;
    try {
        IBPP::Database database = SummaryDatabase(*this)->GetDatabase();
        IBPP::Blob notes = clydocvw::WriteTextBlob(database, transaction, GetNarrative());
        IBPP::Statement st = IBPP::StatementFactory(database, transaction);
        number = clydocvw::NextGeneratorValue(st, "ANALYSISNUM_GEN");
        auto* data = dynamic_cast<TDataDocument*>(GetDataDocument());
        IBPP::Date today;
        today.Today();
        clydocvw::InsertAnalysisRow(st, number, today, Title, AnalysisType.c_str(), notes,
                                    data ? data->GetTraceNumber() : 0);

        RawDataFile* recording = GetData();
        st->Prepare("insert into EMGSUMMARY values(?, ?, ?, ?, ?)");
        st->Set(1, static_cast<int32_t>(number));
        st->Set(2, static_cast<int16_t>(width));
        st->Set(3, static_cast<int16_t>(recording ? recording->EMGFunction() : 0));
        st->Set(4, std::string(TypeLetter(Mode)));
        st->Set(5, static_cast<int32_t>(number));
        st->Execute();

        st->Prepare("insert into EMGMARKER values (?, ?, ?, ?)");
        for (const auto& marker : Markers) {
            st->Set(1, static_cast<int32_t>(0));
            st->Set(2, static_cast<int16_t>(marker->GetNumber()));
            st->Set(3, static_cast<int32_t>(marker->GetStart()));
            st->Set(4, static_cast<int32_t>(number));
            st->Execute();
        }

        st->Prepare("insert into EMGCHANNEL values (?, ?, ?, ?, ?, ?)");
        for (int k = 0; k < Channels; ++k) {
            st->Set(1, static_cast<int32_t>(0));
            st->Set(2, Means[k]);
            st->Set(3, Labels[k]);
            st->Set(4, static_cast<int16_t>(ChannelNumbers[k]));
            st->Set(5, static_cast<int32_t>(std::lround(Timings[k])));
            st->Set(6, static_cast<int32_t>(number));
            st->Execute();
        }

        // The analysis this one replaces goes in the same transaction; the
        // schema's triggers remove its summary, window and muscle rows.
        if (oldNumber != 0) {
            st->Prepare("delete from ANALYSIS where ANALYSISNUM = ?");
            st->Set(1, static_cast<int32_t>(oldNumber));
            st->Execute();
        }
        transaction->Commit();
    } catch (const IBPP::Exception&) {
        RollBack(transaction);
        SetDirty(true);
        return false;
    }
    SetDirty(false);
    SetAnalysisNumber(number);
    return true;
}

bool TEMGSummaryDocument::Open(int, const char* path) {
    // Without an analysis number there is nothing to read.
    const std::optional<int> analysis = clydocvw::ParseAnalysisNumber(path);
    if (!analysis)
        return false;
    const int number = *analysis;
    IBPP::Transaction transaction = clydocvw::StartSummaryTransaction(*this);
    if (transaction.intf() == nullptr)
        return false;
    IBPP::Database database = SummaryDatabase(*this)->GetDatabase();
    std::string narrative;
    try {
        IBPP::Statement st = IBPP::StatementFactory(database, transaction);
        st->Prepare("select * from ANALYSIS where ANALYSISNUM = ?");
        st->Set(1, static_cast<int32_t>(number));
        st->Execute();
        if (st->Fetch()) {
            std::string title;
            st->Get(3, title);
            SetTitle(title.c_str());
            IBPP::Blob blob = IBPP::BlobFactory(database, transaction);
            if (!st->Get(5, blob))
                ReadTextBlob(blob, narrative);
        }
    } catch (const IBPP::Exception&) {
        // What was read stays.
    }
    SetAnalysisNumber(number);
    try {
        IBPP::Statement st = IBPP::StatementFactory(database, transaction);
        st->Prepare("select EMGMARKERWIDTH, EMGTYPE from EMGSUMMARY where EMGSUMMARYNUM = ?");
        st->Set(1, static_cast<int32_t>(number));
        st->Execute();
        int16_t width = 0;
        if (st->Fetch()) {
            std::string type;
            st->Get(1, width);
            st->Get(2, type);
            // A char(1) column may come back padded.
            const char letter = type.empty() ? ' ' : type[0];
            Mode = letter == 'F' ? EMGTypeFunctional : letter == 'R' ? EMGTypeResting : EMGTypeNone;
        }
        IBPP::Statement markers = IBPP::StatementFactory(database, transaction);
        markers->Prepare(
            "select EMGMARKERINDEX, EMGMARKEROFFSET from EMGMARKER where EMGSUMMARYNUM = ?");
        markers->Set(1, static_cast<int32_t>(number));
        markers->Execute();
        std::vector<clydocvw::StoredMarkerRow> rows;
        while (markers->Fetch()) {
            clydocvw::StoredMarkerRow row;
            markers->Get(1, row.Number);
            markers->Get(2, row.Start);
            rows.push_back(row);
        }
        // Rows with a marker number outside 1..limit or a negative start
        // are not read.
        if (width > 0)
            for (unsigned start : clydocvw::MarkerStartsInOrder(rows, MaxMarkers))
                MarkWindow(start, static_cast<unsigned>(width));
    } catch (const IBPP::Exception&) {
        // The windows read so far stay.
    }
    RollBack(transaction);
    clydocvw::FinishOpening(*this, narrative);
    return false;
}

bool TEMGSummaryDocument::Close() {
    return TSummaryDocument::Close();
}

bool TEMGSummaryDocument::CanClose() {
    return TSummaryDocument::CanClose();
}

bool TEMGSummaryDocument::Revert(bool clear) {
    return TSummaryDocument::Revert(clear);
}
