// Storing an EMG summary in the recording's database and reading it back.
// A summary is stored in one transaction: the analysis row with its
// narrative, the summary row, one row per window and one per muscle, and
// the removal of the analysis it replaces. Any failure rolls all of it back.
// Every value travels as a parameter.

#include "views/emg/EMGSummaryDocument.h"

#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/StoredSummary.h"
#include "docview/SummaryStorage.h"
#include "platform/ibpp/ibpp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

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
    int16_t width = 0;
    std::vector<clydocvw::StoredMarkerRow> rows;
    try {
        IBPP::Statement st = IBPP::StatementFactory(database, transaction);
        st->Prepare("select EMGMARKERWIDTH, EMGTYPE from EMGSUMMARY where EMGSUMMARYNUM = ?");
        st->Set(1, static_cast<int32_t>(number));
        st->Execute();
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
        while (markers->Fetch()) {
            clydocvw::StoredMarkerRow row;
            markers->Get(1, row.Number);
            markers->Get(2, row.Start);
            rows.push_back(row);
        }
    } catch (const IBPP::Exception&) {
        // The windows read so far are marked.
    }
    // Rows with a marker number outside 1..limit or a negative start are
    // not read.
    const std::vector<unsigned> starts =
        width > 0 ? clydocvw::MarkerStartsInOrder(rows, MaxMarkers) : std::vector<unsigned>{};
    // The muscles' means as stored tell how the windows were cleaned; a
    // summary whose means cannot be read reopens as it always did.
    std::vector<clydocvw::StoredChannelValue> means;
    try {
        IBPP::Statement st = IBPP::StatementFactory(database, transaction);
        st->Prepare("select EMGCHANNELNUM, EMGCHANNELAVE from EMGCHANNEL where EMGSUMMARYNUM = ?");
        st->Set(1, static_cast<int32_t>(number));
        st->Execute();
        while (st->Fetch()) {
            // A row with a null channel or mean says nothing.
            clydocvw::StoredChannelValue row;
            const bool noChannel = st->Get(1, row.Channel);
            const bool noMean = st->Get(2, row.Value);
            if (!noChannel && !noMean)
                means.push_back(row);
        }
    } catch (const IBPP::Exception&) {
        means.clear();
    }
    RollBack(transaction);
    if (!starts.empty())
        MarkStoredWindows(starts, static_cast<unsigned>(width), means);
    clydocvw::FinishOpening(*this, narrative);
    return false;
}

namespace {

// One way the windows of a stored summary may have been marked: the window
// that was marked begins `Back` samples before the stored first sample and
// is `Width` samples wide, and was cleaned as `Cleaning` says.
struct StoredMarking {
    unsigned Back = 0;
    unsigned Width = 0;
    clyemgvw::TEMGCleaning Cleaning;
    bool operator==(const StoredMarking&) const = default;
};

bool PowerOfTwo(unsigned n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// The ways the windows of a summary stored with window width `width` may
// have been marked, in the order they are tried. The rows keep no trace of
// the cleaning, so it is told from the muscles' stored means: the first
// way whose windows measure those means again is taken.
//
// First comes the way earlier versions reopened every summary: a width
// that is a power of two is a window as marked, any other width a window
// cleaned of the mains noise at today's noise frequency (with none set,
// the window that was cleaned, uncleaned). A summary that this way
// measures as stored, which is every one stored under today's setting,
// thus reopens exactly as before, and one that no way measures as stored
// (its recording changed since, or its windows were cleaned in more than
// one way) falls back to it too.
//
// Then, for a width 64 short of a power of two (a window the sweep view
// cleaned), the other cleanings the sweep view makes: the mains noise at
// today's frequency, at 60 Hz and at 50 Hz, and below the user's cutoff as
// set now. A cleaning made under a noise frequency other than these, or a
// cutoff changed since, cannot be told and falls back.
std::vector<StoredMarking> StoredMarkings(unsigned width, int noiseFrequency,
                                          const clyemgvw::TEMGCutoffSettings& cutoff) {
    using clyemgvw::TEMGCleaning;
    constexpr unsigned margin = clyemgvw::kNoiseBustMargin;
    std::vector<StoredMarking> ways;
    auto add = [&ways](const StoredMarking& way) {
        if (std::find(ways.begin(), ways.end(), way) == ways.end())
            ways.push_back(way);
    };
    if (PowerOfTwo(width))
        add({0, width, {}});
    else
        add({margin, width + 2 * margin,
             noiseFrequency > 0 ? TEMGCleaning::Mains(noiseFrequency) : TEMGCleaning{}});
    if (PowerOfTwo(width + 2 * margin)) {
        for (int hertz : {noiseFrequency, 60, 50})
            if (hertz > 0)
                add({margin, width + 2 * margin, TEMGCleaning::Mains(hertz)});
        add({margin, width + 2 * margin, TEMGCleaning::BelowCutoff(cutoff)});
    }
    return ways;
}

} // namespace

void TEMGSummaryDocument::MarkStoredWindows(
    const std::vector<unsigned>& starts, unsigned width,
    const std::vector<clydocvw::StoredChannelValue>& storedMeans) {
    // Marking while the windows are read is no change of a stored summary:
    // nothing asks whether to make a new one.
    const bool saved = IsSaved();
    SetSaved(false);
    const std::vector<StoredMarking> ways =
        StoredMarkings(width, Noisebust_Frequency(), clyemgvw::TEMGCutoffSettings::Read(false));
    auto markAll = [&](const StoredMarking& way) {
        std::vector<TEMGRecord*> records;
        for (unsigned start : starts) {
            const unsigned from = start >= way.Back ? start - way.Back : 0;
            if (TEMGRecord* record = MarkWindow(from, way.Width, way.Cleaning))
                records.push_back(record);
        }
        return records;
    };
    bool found = false;
    for (std::size_t i = 0; i < ways.size() && !found; ++i) {
        const std::vector<TEMGRecord*> records = markAll(ways[i]);
        std::vector<clydocvw::StoredChannelValue> measured;
        for (int k = 0; k < Channels; ++k)
            measured.push_back({ChannelNumbers[k], Means[k]});
        found = ways.size() == 1 || clydocvw::StoredValuesMatch(storedMeans, measured);
        if (!found)
            for (TEMGRecord* record : records)
                UnMark(record);
    }
    if (!found)
        markAll(ways.front());
    SetSaved(saved);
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
