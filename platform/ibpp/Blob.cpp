/*
 * Reads and writes database blobs through the client library's segment calls. A blob is idle,
 * being written (Create, Write, Close) or being read (Open, Read, Close); handle_ and mode_ change
 * together, and an open blob must be closed before it is created or opened again. The id outlives
 * the handle and is what links the blob to a column. Save and Load run a whole cycle and release
 * the handle on failure. Text is code page 1252 in the program and may be UTF-8 in the database:
 * Read decodes it, and ConvertWrittenText encodes what was written.
 */
#include "platform/ibpp/Impl.h"
#include "platform/ibpp/Client.h"
#include "platform/win/Cp1252.h"

#include <algorithm>

namespace IBPP {
namespace detail {
namespace {

// The engine moves a blob in segments of at most 65535 bytes.
constexpr int kMaxSegment = 65535;

} // namespace

BlobImpl::BlobImpl(std::shared_ptr<DatabaseImpl> db, std::shared_ptr<TransactionImpl> tr)
    : db_(std::move(db)), tr_(std::move(tr)) {
    // Registering lets the database and the transaction notify this blob when they end. The shared
    // pointers keep both alive until the destructor has unregistered it.
    db_->Register(static_cast<Dependent*>(this));
    tr_->Register(static_cast<Dependent*>(this));
}

BlobImpl::~BlobImpl() {
    Release();
    tr_->Unregister(static_cast<Dependent*>(this));
    db_->Unregister(static_cast<Dependent*>(this));
}

void BlobImpl::Release() noexcept {
    if (handle_ == 0) {
        return;
    }
    // Errors stay in this local status, because destructors and catch blocks come through here and
    // must not throw again.
    Status status;
    Drop(status);
}

void BlobImpl::Drop(Status& status) noexcept {
    // A half-written blob is cancelled and its id forgotten, so it cannot be bound to a column;
    // one being read is merely closed and can be opened again by its id.
    if (mode_ == Mode::Writing) {
        IBPP::client::isc_cancel_blob(status.Self(), &handle_);
        hasId_ = false;
    } else {
        IBPP::client::isc_close_blob(status.Self(), &handle_);
    }
    handle_ = 0;
    mode_ = Mode::Idle;
}

void BlobImpl::RequireUsable(const char* origin) const {
    db_->RequireAttached(origin);
    tr_->RequireStarted(origin);
}

void BlobImpl::Create() {
    constexpr const char* origin = "Blob::Create";
    RequireUsable(origin);
    if (handle_ != 0) {
        throw LogicException(origin, "Blob is already open.");
    }
    Status status;
    IBPP::client::isc_create_blob2(status.Self(), db_->Handle(), tr_->Handle(), &handle_, &id_, 0, nullptr);
    if (status.Errors()) {
        handle_ = 0;
        ThrowSql(status, origin);
    }
    // The id is known from creation on, but the content is complete only after Close.
    hasId_ = true;
    mode_ = Mode::Writing;
    text_ = false;
    writtenHere_ = true;
}

void BlobImpl::Open() {
    constexpr const char* origin = "Blob::Open";
    RequireUsable(origin);
    if (handle_ != 0) {
        throw LogicException(origin, "Blob is already open.");
    }
    if (!hasId_) {
        throw LogicException(origin, "Blob has no id: read it from a column first.");
    }
    Status status;
    IBPP::client::isc_open_blob2(status.Self(), db_->Handle(), tr_->Handle(), &handle_, &id_, 0, nullptr);
    if (status.Errors()) {
        handle_ = 0;
        ThrowSql(status, origin);
    }
    mode_ = Mode::Reading;
    // Drops the text decoded in an earlier reading, so that Read starts again from the beginning.
    decoded_.clear();
    decodedPos_ = 0;
    decodedReady_ = false;
}

void BlobImpl::Close() {
    if (handle_ == 0) {
        return;
    }
    Status status;
    IBPP::client::isc_close_blob(status.Self(), &handle_);
    if (status.Errors()) {
        // Whatever went wrong, the handle cannot be used again.
        Status ignored;
        // The cancel reports into a second status, so the error thrown below is still the one from
        // closing. The state is reset before the throw, which leaves a later Release with nothing
        // to do.
        if (mode_ == Mode::Writing) {
            IBPP::client::isc_cancel_blob(ignored.Self(), &handle_);
            hasId_ = false;
        }
        handle_ = 0;
        mode_ = Mode::Idle;
        ThrowSql(status, "Blob::Close");
    }
    handle_ = 0;
    mode_ = Mode::Idle;
}

void BlobImpl::Cancel() {
    if (handle_ == 0) {
        return;
    }
    Status status;
    // Drop resets the state first, so the blob is idle even if Check throws.
    Drop(status);
    Check(status, "Blob::Cancel");
}

int BlobImpl::ReadRaw(char* out, int size, const char* origin) {
    int total = 0;
    while (total < size) {
        const auto request = static_cast<unsigned short>(std::min(size - total, kMaxSegment));
        unsigned short got = 0;
        Status status;
        const ISC_STATUS result =
            IBPP::client::isc_get_segment(status.Self(), &handle_, &got, request, out + total);
        if (result == isc_segstr_eof) {
            break;
        }
        // isc_segment is no failure: the segment was longer than the request, and the next call
        // delivers its remainder. A result shorter than `size` therefore means the end of the
        // blob.
        if (result != 0 && result != isc_segment) {
            ThrowSql(status, origin);
        }
        total += got;
    }
    return total;
}

int BlobImpl::Read(void* buffer, int size) {
    constexpr const char* origin = "Blob::Read";
    if (mode_ != Mode::Reading) {
        throw LogicException(origin, "Blob is not open for reading.");
    }
    if (buffer == nullptr || size < 1) {
        throw LogicException(origin, "Invalid read size.");
    }
    auto* out = static_cast<char*>(buffer);
    if (!DecodesText()) {
        return ReadRaw(out, size, origin);
    }
    // A text blob: its UTF-8 bytes are read whole and handed out as program
    // text, so that no character is split between two reads.
    if (!decodedReady_) {
        std::string raw;
        char chunk[kMaxSegment];
        for (int got; (got = ReadRaw(chunk, kMaxSegment, origin)) > 0;) {
            raw.append(chunk, static_cast<size_t>(got));
        }
        decoded_ = win::Utf8ToCp1252(raw);
        decodedPos_ = 0;
        decodedReady_ = true;
    }
    // With 10 decoded bytes and a size of 4, successive calls return 4, 4, 2 and then 0.
    const size_t count = std::min(static_cast<size_t>(size), decoded_.size() - decodedPos_);
    std::copy_n(decoded_.data() + decodedPos_, count, out);
    decodedPos_ += count;
    return static_cast<int>(count);
}

void BlobImpl::Write(const void* buffer, int size) {
    constexpr const char* origin = "Blob::Write";
    if (mode_ != Mode::Writing) {
        throw LogicException(origin, "Blob is not created for writing.");
    }
    if (buffer == nullptr || size < 1) {
        throw LogicException(origin, "Invalid write size.");
    }
    const auto* in = static_cast<const char*>(buffer);
    for (int done = 0; done < size;) {
        // 150000 bytes go out as segments of 65535, 65535 and 18930. The limit also keeps the
        // length within an unsigned short.
        const auto length = static_cast<unsigned short>(std::min(size - done, kMaxSegment));
        Status status;
        IBPP::client::isc_put_segment(status.Self(), &handle_, length, in + done);
        Check(status, origin);
        done += length;
    }
}

void BlobImpl::Info(int* size, int* largest, int* segments) {
    constexpr const char* origin = "Blob::Info";
    if (handle_ == 0) {
        throw LogicException(origin, "Blob is not open.");
    }
    const char items[] = {isc_info_blob_total_length, isc_info_blob_max_segment,
                          isc_info_blob_num_segments};
    char result[64] = {};
    Status status;
    IBPP::client::isc_blob_info(status.Self(), &handle_, sizeof items, items, sizeof result, result);
    Check(status, origin);
    // Zeroed first, so an item absent from the answer reads as 0.
    if (size)
        *size = 0;
    if (largest)
        *largest = 0;
    if (segments)
        *segments = 0;
    // Each entry is an item byte, a two-byte length and the value, so a four-byte value moves p on
    // by 7. An entry reaching past the buffer ends the loop.
    for (size_t p = 0; p + 3 <= sizeof result && result[p] != isc_info_end;) {
        const char item = result[p];
        const int length = ReadInt(&result[p + 1], 2);
        if (length < 0 || p + 3 + static_cast<size_t>(length) > sizeof result) {
            break;
        }
        const int value = ReadInt(&result[p + 3], length);
        if (item == isc_info_blob_total_length && size)
            *size = value;
        if (item == isc_info_blob_max_segment && largest)
            *largest = value;
        if (item == isc_info_blob_num_segments && segments)
            *segments = value;
        p += 3 + static_cast<size_t>(length);
    }
}

void BlobImpl::Save(const std::string& data) {
    Create();
    try {
        for (size_t done = 0; done < data.size();) {
            // Write takes an int, so larger data is passed in pieces of at most 1 GiB. Empty data
            // skips the loop and still leaves an empty blob with an id.
            const size_t length = std::min(data.size() - done, static_cast<size_t>(1) << 30);
            Write(data.data() + done, static_cast<int>(length));
            done += length;
        }
        Close();
    } catch (...) {
        Release();
        throw;
    }
}

void BlobImpl::Load(std::string& data) {
    Open();
    try {
        int size = 0;
        Info(&size, nullptr, nullptr);
        std::string text(static_cast<size_t>(size), '\0');
        // Size counts stored bytes, and decoding can shorten them: "é" takes two bytes in UTF-8
        // and one in code page 1252, hence the resize. Read refuses a size of 0, so an empty blob
        // bypasses it.
        int got = size > 0 ? Read(text.data(), size) : 0;
        text.resize(static_cast<size_t>(got));
        Close();
        // Assigned last, so a failure leaves the caller's string as it was.
        data = std::move(text);
    } catch (...) {
        Release();
        throw;
    }
}

ISC_QUAD BlobImpl::Id(const char* origin) const {
    if (!hasId_) {
        throw LogicException(origin, "Blob has no id: create and write it first.");
    }
    return id_;
}

void BlobImpl::AssignId(const ISC_QUAD& id, bool text) {
    if (handle_ != 0) {
        throw LogicException("Statement::Get", "Cannot read a blob column into an open blob.");
    }
    id_ = id;
    hasId_ = true;
    text_ = text;
    // Marks the content as coming from a column, which makes ConvertWrittenText leave it alone.
    writtenHere_ = false;
}

void BlobImpl::ConvertWrittenText(const char* origin) {
    if (!db_->ConvertsText() || !writtenHere_ || !hasId_ || handle_ != 0) {
        return;
    }
    std::string raw;
    Open();
    try {
        char chunk[kMaxSegment];
        // ReadRaw rather than Read, since the bytes are needed exactly as they were written.
        for (int got; (got = ReadRaw(chunk, kMaxSegment, origin)) > 0;) {
            raw.append(chunk, static_cast<size_t>(got));
        }
        Close();
    } catch (...) {
        Release();
        throw;
    }
    // Save makes a new blob with a new id, so an id fetched before this call refers to the
    // unconverted one. Its Create also resets both flags, so they are set afterwards; with
    // writtenHere_ left true, a second call would encode "é" again, from two bytes to four.
    Save(win::Cp1252ToUtf8(raw));
    writtenHere_ = false;
    text_ = true;
}

void BlobImpl::OnTransactionEnd() {
    // The engine closed (or, for one being written, discarded) the blob.
    if (handle_ != 0 && mode_ == Mode::Writing) {
        hasId_ = false;
    }
    // The handle is only forgotten, with no client call. A blob that was being read keeps its id.
    handle_ = 0;
    mode_ = Mode::Idle;
}

void BlobImpl::OnDisconnect() {
    // Unlike the end of a transaction, this still closes or cancels through the client library.
    Release();
}

} // namespace detail

Blob BlobFactory(Database db, Transaction tr) {
    constexpr const char* origin = "BlobFactory";
    auto database = detail::DatabaseImpl::From(db, origin);
    auto transaction = detail::TransactionImpl::From(tr, origin);
    // The blob passes both handles to the same client calls, so they have to belong together.
    if (transaction->Db() != database) {
        throw LogicException(origin, "The transaction belongs to another database.");
    }
    return Blob(std::make_shared<detail::BlobImpl>(std::move(database), std::move(transaction)));
}

} // namespace IBPP
