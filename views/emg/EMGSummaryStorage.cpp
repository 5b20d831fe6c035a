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
#include "docview/InputDialogs.h"
#include "platform/ibpp/ibpp.h"
#include "platform/owl/Application.h"
#include "platform/owl/ComboBoxData.h"
#include "platform/owl/Frame.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kTitleDialog = 2210;
constexpr std::size_t kTitleLimit = 119;
constexpr std::size_t kBlobSegment = 0x7FFF;

// The analysis number a decimal text gives; 0 when the text is not a
// positive number in range (blanks around it are allowed).
int ParseNumber(const char* text) {
    if (!text)
        return 0;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value <= 0 || value > INT_MAX)
        return 0;
    while (*end == ' ')
        ++end;
    return *end == '\0' ? static_cast<int>(value) : 0;
}

// Asks for a title while it is empty and the user presses OK.
bool PromptForTitle(std::string& title) {
    OWL::TComboBoxData titles;
    LoadComboBoxFromRegistry(&titles, RegistryRootKey + ZQVSummariesSubKey);
    int result = IDOK;
    while (result == IDOK && title.empty()) {
        OWL::TApplication* app = OWL::TApplication::Current();
        TStringDialog dialog(app ? app->GetMainWindow() : nullptr, &titles, kTitleDialog,
                             GetClyModule());
        result = dialog.Execute();
        title = titles.GetSelection().substr(0, kTitleLimit);
    }
    return result == IDOK;
}

FirebirdDatabase* DatabaseOf(TSummaryDocument& summary) {
    auto* data = dynamic_cast<TDataDocument*>(summary.GetDataDocument());
    return data ? data->GetDatabase() : nullptr;
}

// A started transaction on the summary's database; an empty handle (after
// the message) when there is none.
IBPP::Transaction StartTransaction(TSummaryDocument& summary) {
    if (FirebirdDatabase* database = DatabaseOf(summary)) {
        try {
            IBPP::Transaction transaction = IBPP::TransactionFactory(database->GetDatabase());
            transaction->Start();
            return transaction;
        } catch (const IBPP::Exception&) {
            // Reported below.
        }
    }
    ::MessageBox(::GetFocus(), "Could not start database transaction.", "Database Error",
                 MB_OK | MB_ICONWARNING);
    return IBPP::Transaction();
}

void RollBack(IBPP::Transaction& transaction) {
    try {
        if (transaction->Started())
            transaction->Rollback();
    } catch (const IBPP::Exception&) {
        // Nothing more to undo.
    }
}

const char* TypeLetter(EMGType type) {
    return type == EMGTypeResting ? "R" : type == EMGTypeFunctional ? "F" : "N";
}

} // namespace

bool TEMGSummaryDocument::Commit(bool force) {
    if (!IsDirty() && !force)
        return true;
    std::string title = Title.substr(0, kTitleLimit);
    if (title.empty() && !PromptForTitle(title))
        return false;
    SetTitle(title.c_str());

    IBPP::Transaction transaction = StartTransaction(*this);
    if (transaction.intf() == nullptr)
        return false;
    if (!TSummaryDocument::Commit(force)) {
        RollBack(transaction);
        return false;
    }
    const int oldNumber = GetAnalysisNumber();
    int number = 0;
    try {
        IBPP::Database database = DatabaseOf(*this)->GetDatabase();
        const std::string& narrative = GetNarrative();
        IBPP::Blob notes = IBPP::BlobFactory(database, transaction);
        notes->Create();
        for (std::size_t at = 0; at < narrative.size(); at += kBlobSegment)
            notes->Write(narrative.data() + at,
                         static_cast<int>(std::min(kBlobSegment, narrative.size() - at)));
        notes->Close();

        IBPP::Statement st = IBPP::StatementFactory(database, transaction);
        st->Execute("select GEN_ID(ANALYSISNUM_GEN, 1) from RDB$DATABASE");
        int32_t generated = 0;
        if (st->Fetch())
            st->Get(1, generated);
        number = generated;

        auto* data = dynamic_cast<TDataDocument*>(GetDataDocument());
        IBPP::Date today;
        today.Today();
        st->Prepare("insert into ANALYSIS values(?, ?, ?, ?, ?, ?)");
        st->Set(1, static_cast<int32_t>(number));
        st->Set(2, today);
        st->Set(3, Title);
        st->Set(4, std::string("EMG"));
        st->Set(5, notes);
        st->Set(6, static_cast<int32_t>(data ? data->GetTraceNumber() : 0));
        st->Execute();

        RawDataFile* recording = GetData();
        st->Prepare("insert into EMGSUMMARY values(?, ?, ?, ?, ?)");
        st->Set(1, static_cast<int32_t>(number));
        st->Set(2, static_cast<int16_t>(Markers.empty() ? 0 : Markers.front()->GetLength()));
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
    const int number = ParseNumber(path);
    if (number == 0)
        return false;
    IBPP::Transaction transaction = StartTransaction(*this);
    if (transaction.intf() == nullptr)
        return false;
    IBPP::Database database = DatabaseOf(*this)->GetDatabase();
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
        std::vector<std::int64_t> offsets(MaxMarkers, -1);
        while (markers->Fetch()) {
            int16_t index = 0;
            int32_t offset = 0;
            markers->Get(1, index);
            markers->Get(2, offset);
            // Rows with a marker number outside 1..limit or a negative
            // start are not read.
            if (index >= 1 && index <= MaxMarkers && offset >= 0)
                offsets[index - 1] = offset;
        }
        if (width > 0)
            for (std::int64_t offset : offsets)
                if (offset >= 0)
                    MarkWindow(static_cast<unsigned>(offset), static_cast<unsigned>(width));
    } catch (const IBPP::Exception&) {
        // The windows read so far stay.
    }
    RollBack(transaction);
    SetNarrativeText(narrative);
    SetSaved(true);
    SetDirty(false);
    return false;
}

bool TEMGSummaryDocument::Close() {
    if (HasDocManager() && !GetDocManager().FlushDoc(*this))
        return false;
    SetDirty(false);
    return true;
}

bool TEMGSummaryDocument::CanClose() {
    if (!IsDirty())
        return true;
    return HasDocManager() ? GetDocManager().FlushDoc(*this) : true;
}

bool TEMGSummaryDocument::Revert(bool clear) {
    return TSummaryDocument::Revert(clear);
}
