// Trace rows: the recording as a gzip-compressed blob, and the members that
// store, open, find and delete traces.

#include "data/RawDataFile.h"
#include "database/DecimalText.h"
#include "database/ErrorBox.h"
#include "database/FileHandle.h"
#include "database/FirebirdDatabase.h"
#include "database/ScopedTempFile.h"
#include "database/TraceCategory.h"
#include "database/TraceCompressor.h"
#include "database/TraceInflater.h"
#include "database/Transactions.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// Blob segments of a trace are at most 0x7fff bytes.
constexpr int TraceSegment = 32767;

// Shared by StartReported, StoreTrace and OpenTrace, so a refused transaction reads the same
// wherever it happens.
const char* const NoTransactionText = "Could not start database transaction.";

// Starts a transaction in `tr`; when the database refuses, says so and
// returns false.
bool StartReported(const IBPP::Database& db, IBPP::Transaction& tr) {
    // One attempt only, with no reconnection as in StoreTrace; `tr` is assigned only when the
    // start succeeded.
    try {
        tr = clyrdb::StartTransaction(db);
        return true;
    } catch (const IBPP::Exception&) {
        clyrdb::ShowDatabaseError(NoTransactionText);
        return false;
    }
}


std::string InsertFailedText(RawDataFile* trace) {
    return clyrdb::FormatText("Could not insert trace %s in database.", trace->Description());
}

std::string UpdateFailedText(RawDataFile* trace) {
    return clyrdb::FormatText("Could not update trace '%s' in database.", trace->Description());
}

// A date text that names no calendar date is stored as 1 January 1900.
IBPP::Date RecordingDate(RawDataFile* trace) {
    const clyrdb::RecordDate date =
        clyrdb::CalendarDateOr1900(clyrdb::ReadRecordDate(trace->Date()));
    return IBPP::Date(date.year, date.month, date.day);
}

// An absent value is stored as SQL NULL, so the column can be told apart from one holding a text.
void SetOptionalText(IBPP::Statement& st, int param, const std::optional<std::string>& value) {
    if (value)
        st->Set(param, *value);
    else
        st->SetNull(param);
}

// Writes the recording file of `trace` to `path`; false when the recording
// wrote nothing or the file could not be written completely.
bool SaveRecording(RawDataFile* trace, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const bool saved = trace->save(out);
    // Buffered bytes may reach the disk only here, so the stream is closed before its state is
    // tested; a full disk can first show up as a failed close.
    out.close();
    return saved && !out.fail();
}

} // namespace

// Saves the recording to a temporary file, then copies the compressor's output piece by piece into
// a new blob. Every failure before Create returns false with the blob untouched. Database
// exceptions are not caught here but pass to the caller, and StoreTrace treats them like a false
// return.
bool FirebirdDatabase::PutTraceInBlob(RawDataFile* trace, IBPP::Blob& blob) {
    if (trace == nullptr)
        return false;
    // Declared before the compressor and so destroyed after it, which keeps the file object alive
    // for as long as the compressor works from its path.
    clyrdb::ScopedTempFile file("CLY");
    if (!file.Valid())
        return false;
    if (!SaveRecording(trace, file.Path()))
        return false;

    // The file is compressed in chunks on a few threads while the finished
    // ones go into the blob.
    clyrdb::TraceCompressor compressor(file.Path());
    if (!compressor.Start())
        return false;
    blob->Create();
    for (;;) {
        const char* piece = nullptr;
        std::size_t size = 0;
        // A false return is a failure, while true with a size of 0 is the normal end. On failure
        // the partly written blob is cancelled instead of closed, so no truncated recording is
        // left to be stored.
        if (!compressor.Next(piece, size)) {
            blob->Cancel();
            return false;
        }
        if (size == 0)
            break;
        // Each piece is written as it comes, without being split, so the compressor has to keep
        // its pieces within what one blob segment can hold.
        blob->Write(piece, static_cast<int>(size));
    }
    blob->Close();
    return true;
}

// Returns a recording the caller owns, or null when the blob does not hold one complete readable
// image. Database exceptions pass through to the caller.
RawDataFile* FirebirdDatabase::GetTraceFromBlob(IBPP::Blob& blob) {
    // The blob is read whole, then decompressed as the recording reads it:
    // the header first, then the samples straight into the recording's own
    // buffer.
    blob->Open();
    int blobSize = 0, largest = 0, segments = 0;
    blob->Info(&blobSize, &largest, &segments);
    bool blobEnded = false;
    // The source captures `blob` and `blobEnded` by reference, so the inflater may pull data only
    // while this call runs and the blob is open. A request for 100000 bytes yields at most 32767;
    // a short count is fine, since only 0 means the end.
    clyrdb::TraceInflater inflater([&blob, &blobEnded](void* buffer, std::size_t size) {
        if (blobEnded)
            return std::size_t{0};
        const int want = static_cast<int>(std::min<std::size_t>(size, TraceSegment));
        const int read = blob->Read(buffer, want);
        if (read <= 0) {
            // Remembered so that a further request after the end answers 0 without touching the
            // blob again.
            blobEnded = true;
            return std::size_t{0};
        }
        // The blob's size only tells the inflater how much room to make at once; a negative size
        // becomes 0, which stands for unknown.
        return static_cast<std::size_t>(read);
    }, clyrdb::TraceInflater::MaxImageBytes, static_cast<std::size_t>(std::max(blobSize, 0)));
    RawDataFile* trace = clyrdb::ReadInflatedRecording(inflater);
    blob->Close();
    return trace;
}

// Returns the number of the stored row, or 0 when nothing was stored. With `replace` and a nonzero
// `traceNumber` that row is updated directly; with `replace` and 0 the row is looked up by
// `traceId` and `patnum` first. Without `replace`, a passed `traceNumber` is ignored and a new one
// is drawn.
int FirebirdDatabase::StoreTrace(RawDataFile* trace, int patnum, const char* traceId, bool replace,
                                 int traceNumber) {
    if (trace == nullptr || traceId == nullptr)
        return 0;

    // A lost connection gets one reconnection before the store gives up.
    IBPP::Transaction tr;
    for (int attempt = 0; attempt < 2 && tr.intf() == nullptr; ++attempt) {
        try {
            tr = clyrdb::StartTransaction(db);
        } catch (const IBPP::Exception&) {
            if (attempt == 1)
                break;
            // Failures of either step are swallowed because the second StartTransaction decides:
            // if that is refused too, the loop ends with `tr` empty and the user gets a single
            // message below.
            try {
                Disconnect();
            } catch (const IBPP::Exception&) {
            }
            try {
                Connect();
            } catch (const DBConnectException&) {
            } catch (const IBPP::Exception&) {
            }
        }
    }
    if (tr.intf() == nullptr) {
        clyrdb::ShowDatabaseError(NoTransactionText);
        return 0;
    }

    IBPP::Statement st;
    IBPP::Blob blob;
    try {
        st = IBPP::StatementFactory(db, tr);
        // The blob belongs to the same transaction as the statement, so its data and the row that
        // refers to it are committed or rolled back together.
        blob = IBPP::BlobFactory(db, tr);
    } catch (const IBPP::Exception&) {
        clyrdb::ShowDatabaseError(InsertFailedText(trace));
        return 0;
    }

    if (replace && traceNumber == 0) {
        try {
            st->Prepare("select TRACENUM from TRACE where TRACEID = ? AND PATNUM = ?");
            st->Set(1, traceId);
            st->Set(2, static_cast<int32_t>(patnum));
            st->Execute();
            int32_t found = 0;
            // Get returns true for NULL, so only a fetched, non-NULL number counts. If 57 is
            // found, row 57 is updated below; if no row matches, `replace` is cleared and the
            // trace is inserted under a new number.
            if (st->Fetch() && !st->Get(1, found))
                traceNumber = found;
            else
                replace = false;
            st->Close();
        } catch (const IBPP::Exception&) {
            replace = false;
        }
    }

    if (!replace) {
        try {
            // A generator works outside transactions, so a number drawn for a store that later
            // fails is not given back and leaves a gap. Two clients cannot draw the same one.
            st->Execute("select GEN_ID(TRACENUM_GEN, 1) from RDB$DATABASE");
            int32_t number = 0;
            // Thrown to reach the handler just below, so a missing or NULL number is reported like
            // a database error.
            if (!st->Fetch() || st->Get(1, number))
                throw IBPP::LogicException("StoreTrace", "No trace number.");
            traceNumber = number;
            st->Close();
        } catch (const IBPP::Exception&) {
            clyrdb::ShowDatabaseError(InsertFailedText(trace));
            return 0;
        }
    }

    // The recording goes into the blob before the row is written; when that
    // fails nothing is stored (the transaction is rolled back on release).
    bool written = false;
    try {
        written = PutTraceInBlob(trace, blob);
    } catch (const IBPP::Exception&) {
        written = false;
    }
    if (!written) {
        clyrdb::ShowDatabaseError(replace ? UpdateFailedText(trace) : InsertFailedText(trace));
        return 0;
    }

    if (!replace) {
        try {
            const clyrdb::TraceCategory category = clyrdb::CategoriseTrace(*trace);
            // No columns are named, so the twelve values must follow the table's own column order;
            // a change to the table has to be matched here.
            st->Prepare("insert into trace values(?, ?, ?, ?, ?,  ?, ?, ?, ?, ?,  ?, ?)");
            st->Set(1, static_cast<int32_t>(traceNumber));
            SetOptionalText(st, 2, category.egn);
            SetOptionalText(st, 3, category.emg);
            SetOptionalText(st, 4, category.jva);
            SetOptionalText(st, 5, category.mast);
            st->Set(6, static_cast<int16_t>(category.matScan));
            st->Set(7, static_cast<int16_t>(category.tScan));
            st->Set(8, RecordingDate(trace));
            st->Set(9, trace->Description());
            st->Set(10, blob);
            st->Set(11, traceId);
            st->Set(12, static_cast<int32_t>(patnum));
            st->Execute();
            // The number is returned only after the commit; leaving earlier drops the transaction
            // and with it the blob.
            tr->Commit();
        } catch (const IBPP::Exception&) {
            clyrdb::ShowDatabaseError(InsertFailedText(trace));
            return 0;
        }
        return traceNumber;
    }

    try {
        // Only the recording and its comment are replaced; the category columns, date, trace id
        // and patient number keep what the insert gave them.
        st->Prepare("update TRACE set TRACEDATA = ?, TRACECOMMENT = ? where TRACENUM = ?");
        st->Set(1, blob);
        st->Set(2, trace->Description());
        st->Set(3, static_cast<int32_t>(traceNumber));
        st->Execute();
        if (st->AffectedRows() == 0) {
            // No row has that number: nothing was stored.
            clyrdb::ShowDatabaseError(UpdateFailedText(trace));
            return 0;
        }
        tr->Commit();
    } catch (const IBPP::Exception& e) {
        clyrdb::ShowDatabaseError(e.ErrorMessage());
        return 0;
    }
    return traceNumber;
}

// Hands out the transaction kept between OpenTrace calls, starting a new one when there is none or
// it is no longer running.
IBPP::Transaction& FirebirdDatabase::TraceReader() {
    if (traceReader.intf() == nullptr || !traceReader->Started()) {
        // Read-only and read-committed: it sees each store once committed,
        // never one half-way, and holds back no other transaction.
        IBPP::Transaction reader = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadDirty);
        reader->Start();
        // Assigned only once started: when Start throws, the member stays as it was.
        traceReader = reader;
    }
    return traceReader;
}

// Returns the recording for the caller to own, or null when the number is unusable, the row or its
// blob is missing, or the query fails. An exception while the blob itself is read is passed on.
RawDataFile* FirebirdDatabase::OpenTrace(const char* traceNumber) {
    int number = 0;
    bool parsed = false;
    // A kept reader that fails (the connection was lost or cut meanwhile)
    // gets one fresh start, as if no reader had been kept.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Must be read before TraceReader(), after which a reader is always running. It decides
        // whether a failed query is tried again: a reader started in this very pass gets no second
        // chance.
        const bool kept = traceReader.intf() != nullptr && traceReader->Started();
        IBPP::Transaction tr;
        try {
            tr = TraceReader();
        } catch (const IBPP::Exception&) {
            DropTraceReader();
            clyrdb::ShowDatabaseError(NoTransactionText);
            return nullptr;
        }
        // Parsed once; a second pass reuses `number`.
        if (!parsed && !clyrdb::ParseRowNumber(traceNumber, number))
            return nullptr;
        parsed = true;

        IBPP::Blob blob;
        try {
            blob = IBPP::BlobFactory(db, tr);
            IBPP::Statement st = IBPP::StatementFactory(db, tr);
            st->Prepare("select TRACEDATA from trace where TRACENUM = ?");
            st->Set(1, static_cast<int32_t>(number));
            st->Execute();
            if (!st->Fetch() || st->Get(1, blob))
                return nullptr;
        } catch (const IBPP::Exception&) {
            DropTraceReader();
            if (kept)
                continue;
            return nullptr;
        }
        try {
            return GetTraceFromBlob(blob);
        } catch (const IBPP::Exception&) {
            DropTraceReader();
            // No second try here, unlike for a failed query: the reader is dropped so that the
            // next call starts afresh, and the caller handles the error.
            throw;
        }
    }
    return nullptr;
}

// Returns the trace's number, 0 when no row matches, and -1 when the search itself failed, so
// callers must not take -1 for "not stored yet".
int FirebirdDatabase::FindTrace(int patnum, const char* traceId) {
    IBPP::Transaction tr;
    if (!StartReported(db, tr))
        return -1;
    try {
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("select TRACENUM from TRACE where TRACEID = ? AND PATNUM = ?");
        st->Set(1, traceId != nullptr ? traceId : "");
        st->Set(2, static_cast<int32_t>(patnum));
        st->Execute();
        int32_t number = 0;
        if (st->Fetch() && !st->Get(1, number))
            return number;
        return 0;
    } catch (const IBPP::Exception&) {
        return -1;
    }
}

// Unlike FindTrace, a failed query gives 0 just as a missing row or a NULL patient number does; -1
// means only that no transaction could be started.
int FirebirdDatabase::GetPatnumFromTrace(int traceNumber) {
    IBPP::Transaction tr;
    if (!StartReported(db, tr))
        return -1;
    try {
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("select PATNUM from TRACE where TRACENUM = ?");
        st->Set(1, static_cast<int32_t>(traceNumber));
        st->Execute();
        int32_t patnum = 0;
        if (st->Fetch() && !st->Get(1, patnum))
            return patnum;
    } catch (const IBPP::Exception&) {
    }
    return 0;
}

// True means the delete ran and was committed, which is also the case when no row had that number.
bool FirebirdDatabase::DeleteTrace(const char* traceNumber) {
    IBPP::Transaction tr;
    if (!StartReported(db, tr))
        return false;
    // Built before the number is parsed because both an unusable number and a failed delete are
    // reported with it.
    const std::string failedText = clyrdb::FormatText("Could not delete trace %d in database.",
                                                      clyrdb::MessageRowNumber(traceNumber));
    int number = 0;
    if (!clyrdb::ParseRowNumberOrShow(traceNumber, failedText, number))
        return false;
    try {
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("delete from TRACE where TRACENUM = ?");
        st->Set(1, static_cast<int32_t>(number));
        st->Execute();
        tr->Commit();
    } catch (const IBPP::Exception&) {
        clyrdb::ShowDatabaseError(failedText);
        return false;
    }
    return true;
}
