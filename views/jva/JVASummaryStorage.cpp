// Storing a joint-vibration summary in the recording's database and
// reading it back.
//
// A summary is stored in one transaction: the analysis row with the
// narrative, the JVASUMMARY row, one JVAMARKER row per marked window (the
// noise window as 0, the vibrations by their numbers, the tooth contacts by
// their negative numbers), the masked areas in JVAMASK, the two per-side
// rows of averages in JVACHANNEL and the removal of the analysis it
// replaces. Any failure rolls all of it back and is shown. Every value
// travels as a parameter.
//
// Reading an analysis back measures the recording again: the masks, the
// noise window, the vibrations and the tooth contacts are restored as they
// were stored, without the questions the user answered when marking them.

#include "views/jva/JVASummaryDocument.h"

#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/StoredSummary.h"
#include "docview/SummaryStorage.h"
#include "platform/ibpp/ibpp.h"
#include "platform/owl/Application.h"
#include "platform/owl/Frame.h"
#include "platform/owl/InputDialog.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using clydocvw::RollBack;

constexpr const char* kAnalysisType = "JVA";
constexpr const char* kDatabaseErrorCaption = "Database Error";
constexpr const char* kSummaryCaption = "JVA Summary";
// The longest title the title prompt takes (and the part of a longer
// title that is stored).
constexpr std::size_t kTitleLength = 79;
// Window widths and mask lengths are stored in 16-bit columns.
constexpr unsigned kMaxStoredWidth = static_cast<unsigned>(std::numeric_limits<int16_t>::max());

// Marker rows: 0 the noise window, 1 and up a vibration, negative a tooth contact.
constexpr int16_t kNoiseIndex = 0;

void ShowDatabaseError(const char* what, const IBPP::Exception& error) {
    const std::string text = std::string(what) + "\n\n" + error.ErrorMessage();
    ::MessageBox(::GetFocus(), text.c_str(), kDatabaseErrorCaption, MB_OK | MB_ICONEXCLAMATION);
}

void ShowSummaryMessage(const char* text) {
    ::MessageBox(::GetFocus(), text, kSummaryCaption, MB_OK | MB_ICONEXCLAMATION);
}

// Asks for a title while it is empty; false when the user cancelled.
bool AskTitle(std::string& title) {
    while (title.empty()) {
        char buffer[kTitleLength + 1] = {};
        OWL::TApplication* app = OWL::TApplication::Current();
        OWL::TWindow* owner = app ? app->GetMainWindow() : nullptr;
        OWL::TInputDialog dialog(owner, "Save JVA Summary", "Enter a title for this summary",
                                 buffer, sizeof buffer);
        if (dialog.Execute() != IDOK)
            return false;
        title = std::string(buffer, strnlen(buffer, sizeof buffer));
    }
    return true;
}

// Ends a transaction that only read: committed, or rolled back when the
// commit fails.
void EndReading(IBPP::Transaction& transaction) {
    try {
        transaction->Commit();
    } catch (const IBPP::Exception&) {
        RollBack(transaction);
    }
}

// A masked area as rows of at most kMaxStoredWidth samples each: the full
// rows of a longer area are followed by the rest, which starts where they end.
struct MaskRow {
    int32_t Offset = 0;
    int32_t Width = 0;
};

std::vector<MaskRow> MaskRows(unsigned start, unsigned length) {
    std::vector<MaskRow> rows;
    while (length > 0) {
        const unsigned width = std::min(length, kMaxStoredWidth);
        rows.push_back({static_cast<int32_t>(start), static_cast<int32_t>(width)});
        start += width;
        length -= width;
    }
    return rows;
}

// The masked areas of stored rows: a row that starts where a full-width
// row ends continues that area.
std::vector<MaskRow> JoinMaskRows(const std::vector<MaskRow>& rows) {
    std::vector<MaskRow> areas;
    int32_t lastRowWidth = 0;
    for (const MaskRow& row : rows) {
        if (!areas.empty() && lastRowWidth == static_cast<int32_t>(kMaxStoredWidth) &&
            row.Offset == areas.back().Offset + areas.back().Width) {
            areas.back().Width += row.Width;
        } else {
            areas.push_back(row);
        }
        lastRowWidth = row.Width;
    }
    return areas;
}

struct MarkerRow {
    int16_t Index = 0;
    int32_t Offset = 0;
};

// What Open reads before it changes the document.
struct StoredAnalysis {
    std::string Title;
    std::string Narrative;
    double LateralDeflection = 0;
    int16_t MarkerWidth = 0;
    double MaxOpening = 0;
    int16_t MirrorState = 0;
    bool Limited[2] = {false, false}; // left, right
    std::vector<MaskRow> Masks;
    std::vector<MarkerRow> Markers;
};

// Reads the analysis `number` of the trace `trace`; false when there is no
// such joint-vibration analysis. Throws IBPP::Exception.
bool ReadAnalysis(IBPP::Database database, IBPP::Transaction transaction, int number,
                  unsigned trace, StoredAnalysis& stored) {
    IBPP::Statement st = IBPP::StatementFactory(database, transaction);
    st->Prepare("select ANALYSISTITLE, NOTES from ANALYSIS where ANALYSISNUM = ? and "
                "TRACENUM = ? and ANALYSISTYPE = ?");
    st->Set(1, static_cast<int32_t>(number));
    st->Set(2, static_cast<int32_t>(trace));
    st->Set(3, std::string(kAnalysisType));
    st->Execute();
    if (!st->Fetch())
        return false;
    st->Get(1, stored.Title);
    IBPP::Blob notes = IBPP::BlobFactory(database, transaction);
    if (!st->Get(2, notes))
        ReadTextBlob(notes, stored.Narrative);
    st->Close();

    st->Prepare("select JVALATDEFL, JVAMARKERWIDTH, JVAMAXSLANT, JVAVIBRATION from JVASUMMARY "
                "where JVASUMMARYNUM = ?");
    st->Set(1, static_cast<int32_t>(number));
    st->Execute();
    if (!st->Fetch())
        return false;
    st->Get(1, stored.LateralDeflection);
    st->Get(2, stored.MarkerWidth);
    st->Get(3, stored.MaxOpening);
    st->Get(4, stored.MirrorState);
    st->Close();

    // The rows in the order they were written (their keys come from
    // generators).
    st->Prepare("select JVAMASKOFFSET, JVAMASKWIDTH from JVAMASK where JVASUMMARYNUM = ? "
                "order by JVAMASKNUM");
    st->Set(1, static_cast<int32_t>(number));
    st->Execute();
    std::vector<MaskRow> maskRows;
    while (st->Fetch()) {
        MaskRow row;
        int16_t width = 0;
        st->Get(1, row.Offset);
        st->Get(2, width);
        row.Width = width;
        maskRows.push_back(row);
    }
    stored.Masks = JoinMaskRows(maskRows);

    st->Prepare("select JVAMARKERINDEX, JVAMARKEROFFSET from JVAMARKER where JVASUMMARYNUM = ? "
                "order by JVAMARKERNUM");
    st->Set(1, static_cast<int32_t>(number));
    st->Execute();
    while (st->Fetch()) {
        MarkerRow row;
        st->Get(1, row.Index);
        st->Get(2, row.Offset);
        stored.Markers.push_back(row);
    }

    // The limited flags the user accepted for each side.
    st->Prepare("select JVASIDE, JVALIMIT from JVACHANNEL where JVASUMMARYNUM = ?");
    st->Set(1, static_cast<int32_t>(number));
    st->Execute();
    while (st->Fetch()) {
        std::string side;
        int16_t limited = 0;
        st->Get(1, side);
        if (st->Get(2, limited))
            limited = 0;
        if (!side.empty() && (side[0] == 'L' || side[0] == 'R'))
            stored.Limited[side[0] == 'L' ? 0 : 1] = limited != 0;
    }
    return true;
}

// Whether the window [offset, offset + width) lies inside the recording.
bool InsideRecording(int64_t offset, int64_t width, int64_t frames) {
    return offset >= 0 && width > 0 && offset + width <= frames;
}

// Rebuilds the stored analysis in the summary: masks first (so that every
// window is measured without the masked samples), the noise window, the
// vibrations in the order of their numbers and the tooth contacts in the
// order of theirs, all measured again without asking the questions the
// user answered when marking them. Windows outside the recording are left
// out, with one message.
void RestoreAnalysis(TJVASummaryDocument& doc, const StoredAnalysis& stored, int number) {
    const RawDataFile* recording = doc.GetData();
    const int64_t frames = recording ? recording->SampleCount() : 0;
    const int64_t width = stored.MarkerWidth;
    int skipped = 0;
    // The stored analysis is being rebuilt, not changed: no question
    // about starting a new one.
    doc.SetSaved(false);

    for (const MaskRow& mask : stored.Masks) {
        if (InsideRecording(mask.Offset, mask.Width, frames))
            doc.Mask(static_cast<unsigned>(mask.Offset), static_cast<unsigned>(mask.Width));
        else
            ++skipped;
    }

    std::vector<MarkerRow> vibrations;
    std::vector<MarkerRow> contacts;
    for (const MarkerRow& row : stored.Markers) {
        if (!InsideRecording(row.Offset, width, frames)) {
            ++skipped;
        } else if (row.Index == kNoiseIndex) {
            if (doc.MeasureNoise(static_cast<unsigned>(row.Offset), static_cast<unsigned>(width)))
                doc.GetNoiseRecord()->SetColor(GetGridColor());
            else
                ++skipped;
        } else if (row.Index > 0) {
            vibrations.push_back(row);
        } else {
            contacts.push_back(row);
        }
    }
    std::stable_sort(vibrations.begin(), vibrations.end(),
                     [](const MarkerRow& a, const MarkerRow& b) { return a.Index < b.Index; });
    std::stable_sort(contacts.begin(), contacts.end(),
                     [](const MarkerRow& a, const MarkerRow& b) { return a.Index > b.Index; });
    for (const MarkerRow& row : vibrations) {
        if (!doc.RestoreMark(static_cast<unsigned>(row.Offset), static_cast<unsigned>(width)))
            ++skipped;
    }
    for (const MarkerRow& row : contacts)
        doc.MarkToothContact(static_cast<unsigned>(row.Offset), static_cast<unsigned>(width));

    doc.SetTitle(stored.Title.c_str());
    doc.SetLateralDeflection(stored.LateralDeflection);
    doc.SetMaxOpening(stored.MaxOpening);
    doc.SetMirrorVibration(stored.MirrorState);
    doc.SetLimitedFlags(stored.Limited[0], stored.Limited[1]);
    doc.SetAnalysisNumber(number);
    // Marking empties the narrative: the stored text goes in last.
    doc.SetNarrativeText(stored.Narrative);
    doc.SetSaved(true);
    doc.SetDirty(false);

    if (skipped > 0) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "%d stored window(s) of this JVA summary lie outside the recording or cannot "
                      "be measured; they were left out.",
                      skipped);
        ShowSummaryMessage(text);
    }
}

} // namespace

bool TJVASummaryDocument::Commit(bool force) {
    if (!IsDirty() && !force)
        return true;
    // Analyses hang on their trace's row: a trace that was never stored has
    // none to hang on.
    TDataDocument* trace = GetTraceDocument();
    if (!trace || !trace->GetDatabase() || trace->GetTraceNumber() == 0) {
        ShowSummaryMessage("This recording has not been saved in the database. Save the "
                           "recording before saving its JVA summary.");
        return false;
    }
    // The window width of the stored markers is a 16-bit column.
    unsigned width = 0;
    if (NumberOfMarks() > 0)
        width = GetMark(short{0})->GetLength();
    else if (NumberOfToothContacts() > 0)
        width = GetToothContact(0).GetLength();
    else if (const TJVANoiseRecord* noise = GetNoiseRecord())
        // A quiet joint: the noise window alone gives the width.
        width = noise->GetLength();
    if (width > kMaxStoredWidth) {
        ShowSummaryMessage("The marked windows of this summary are too wide to be saved.");
        return false;
    }

    std::string title = Title.substr(0, std::min(Title.size(), kTitleLength));
    if (title.empty()) {
        if (!AskTitle(title))
            return false;
        SetTitle(title.c_str());
    }
    const int oldNumber = GetAnalysisNumber();

    // The summary counts as saved only once its rows are committed.
    IBPP::Transaction transaction = clydocvw::StartSummaryWrite(*this, force, true);
    if (transaction.intf() == nullptr)
        return false;

    int number = 0;
    try {
        IBPP::Database database = trace->GetDatabase()->GetDatabase();
        IBPP::Blob notes = clydocvw::WriteTextBlob(database, transaction, GetNarrative());
        IBPP::Statement st = IBPP::StatementFactory(database, transaction);
        number = clydocvw::NextGeneratorValue(st, "ANALYSISNUM_GEN");
        IBPP::Date today;
        today.Today();
        clydocvw::InsertAnalysisRow(st, number, today, title, kAnalysisType, notes,
                                    static_cast<int>(trace->GetTraceNumber()));

        st->Prepare("insert into JVASUMMARY (JVASUMMARYNUM, JVALATDEFL, JVAMARKERWIDTH, "
                    "JVAMAXSLANT, JVAVIBRATION, ANALYSISNUM) values (?, ?, ?, ?, ?, ?)");
        st->Set(1, static_cast<int32_t>(number));
        st->Set(2, GetLateralDeflection());
        st->Set(3, static_cast<int16_t>(width));
        st->Set(4, GetMaxOpening());
        st->Set(5, static_cast<int16_t>(GetMirrorVibration()));
        st->Set(6, static_cast<int32_t>(number));
        st->Execute();

        st->Prepare("insert into JVAMARKER (JVAMARKERNUM, JVAMARKERINDEX, JVAMARKEROFFSET, "
                    "JVASUMMARYNUM) values (?, ?, ?, ?)");
        auto insertMarker = [&st, number](int16_t index, unsigned start) {
            st->Set(1, static_cast<int32_t>(0));
            st->Set(2, index);
            st->Set(3, static_cast<int32_t>(start));
            st->Set(4, static_cast<int32_t>(number));
            st->Execute();
        };
        if (const TJVANoiseRecord* noise = GetNoiseRecord())
            insertMarker(kNoiseIndex, noise->GetStart());
        for (short i = 0; i < NumberOfMarks(); ++i) {
            const TDataMarker* marker = GetMark(i);
            insertMarker(marker->GetNumber(), marker->GetStart());
        }
        for (short i = 0; i < NumberOfToothContacts(); ++i) {
            const TToothContactMarker contact = GetToothContact(i);
            insertMarker(contact.GetNumber(), contact.GetStart());
        }

        st->Prepare("insert into JVAMASK (JVAMASKNUM, JVAMASKOFFSET, JVAMASKWIDTH, "
                    "JVASUMMARYNUM) values (?, ?, ?, ?)");
        for (short i = 0; i < NumberOfMasks(); ++i) {
            const TDataMask* mask = GetMask(i);
            for (const MaskRow& row : MaskRows(mask->GetStart(), mask->GetLength())) {
                st->Set(1, static_cast<int32_t>(0));
                st->Set(2, row.Offset);
                st->Set(3, static_cast<int16_t>(row.Width));
                st->Set(4, static_cast<int32_t>(number));
                st->Execute();
            }
        }

        st->Prepare("insert into JVACHANNEL (JVACHANNELNUM, JVAHIGHINTEGRAL, JVALIMIT, "
                    "JVALOWINTEGRAL, JVAMEDIANFREQ, JVAPEAKAMP, JVAPEAKFREQ, JVARATIO, JVASIDE, "
                    "JVASLANT, JVATOTALINTEGRAL, JVAVELOCITY, JVASUMMARYNUM) "
                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int side = 0; side < 2; ++side) {
            const bool limited = side == 0 ? LeftLimited() : RightLimited();
            st->Set(1, static_cast<int32_t>(0));
            st->Set(2, GetMeasurement(side, 2));
            st->Set(3, static_cast<int16_t>(limited ? 1 : 0));
            st->Set(4, GetMeasurement(side, 1));
            st->Set(5, GetMeasurement(side, 6));
            st->Set(6, GetMeasurement(side, 4));
            st->Set(7, GetMeasurement(side, 5));
            st->Set(8, GetMeasurement(side, 3));
            st->Set(9, std::string(side == 0 ? "L" : "R"));
            st->Set(10, GetMeasurement(side, 7));
            st->Set(11, GetMeasurement(side, 0));
            st->Set(12, GetMeasurement(side, 8));
            st->Set(13, static_cast<int32_t>(number));
            st->Execute();
        }

        // The analysis this one replaces goes in the same transaction (the
        // schema's triggers remove its rows), so a failure leaves it stored.
        if (oldNumber != 0) {
            st->Prepare("delete from ANALYSIS where ANALYSISNUM = ?");
            st->Set(1, static_cast<int32_t>(oldNumber));
            st->Execute();
        }
        transaction->Commit();
    } catch (const IBPP::Exception& error) {
        RollBack(transaction);
        ShowDatabaseError("The JVA summary could not be saved.", error);
        SetDirty(true);
        return false;
    }
    SetDirty(false);
    SetSaved(true);
    SetAnalysisNumber(number);
    return true;
}

bool TJVASummaryDocument::Open(int, const char* path) {
    // Only a whole analysis number is read; anything else (no path, as a
    // revert without clearing gives) changes nothing.
    const std::optional<int> number = clydocvw::ParseAnalysisNumber(path);
    TDataDocument* trace = GetTraceDocument();
    if (!number || !trace || !trace->GetDatabase())
        return false;
    IBPP::Transaction transaction = clydocvw::StartSummaryTransaction(*this);
    if (transaction.intf() == nullptr)
        return false;

    StoredAnalysis stored;
    try {
        const bool found = ReadAnalysis(trace->GetDatabase()->GetDatabase(), transaction, *number,
                                        trace->GetTraceNumber(), stored);
        EndReading(transaction);
        if (!found)
            return false;
    } catch (const IBPP::Exception& error) {
        RollBack(transaction);
        ShowDatabaseError("The stored JVA summary could not be read.", error);
        return false;
    }
    RestoreAnalysis(*this, stored, *number);
    return true;
}

bool TJVASummaryDocument::Revert(bool clear) {
    // Without clearing the base reloads through Open with no analysis
    // number, which reads nothing: the markers stay and the summary
    // becomes a new, unsaved one either way.
    return TSummaryDocument::Revert(clear);
}
