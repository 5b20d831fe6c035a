// Patient pictures in the table IMAGE: stored from image files and deleted.

#include "database/DecimalText.h"
#include "database/ErrorBox.h"
#include "database/FileBlob.h"
#include "database/FileCompression.h"
#include "database/FileHandle.h"
#include "database/FirebirdDatabase.h"
#include "database/ImageRows.h"
#include "database/ScopedTempFile.h"
#include "database/Transactions.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <strings.h>
#include <vector>

namespace {

using clyrdb::FilePtr;

// A bitmap file (extension .BMP in any letter case) is stored compressed.
bool IsBitmapFileName(const char* path) {
    const std::filesystem::path name(path);
    // "scan.bmp" and "SCAN.BMP" both match, while "scan.bmp.png" has the extension ".png" and does
    // not. A file named just ".bmp" has no extension by the rules of std::filesystem.
    return name.has_extension() && strcasecmp(name.extension().c_str(), ".BMP") == 0;
}

// Copies the bytes of `source` into the existing file `target`.
bool CopyFileBytes(const char* source, const std::string& target) {
    FilePtr in(std::fopen(source, "rb"));
    if (!in)
        return false;
    FilePtr out(std::fopen(target.c_str(), "wb"));
    if (!out)
        return false;
    std::vector<char> buffer(clyrdb::FileBlobPiece);
    for (;;) {
        const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), in.get());
        // Checked before the end-of-file test, since a failed read can also return 0 bytes and
        // would otherwise pass for a complete copy.
        if (std::ferror(in.get()))
            return false;
        if (read == 0)
            break;
        if (std::fwrite(buffer.data(), 1, read, out.get()) != read)
            return false;
    }
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
    // The release keeps FilePtr from closing the handle a second time.
    return std::fclose(out.release()) == 0;
}

} // namespace

bool FirebirdDatabase::StorePatientImage(const char* path, int patnum, std::string title,
                                         std::string description) {
    clyrdb::ImageWrite write;
    if (!clyrdb::StartImageWrite(db, title, write))
        return false;
    // A private copy of the file: a read-only source still gives a
    // writable file to compress.
    const bool compressed = path != nullptr && IsBitmapFileName(path);
    clyrdb::ScopedTempFile copy("IMG");
    // A null path stops the chain before CopyFileBytes, which hands its source straight to fopen.
    bool ok = path != nullptr && copy.Valid() && CopyFileBytes(path, copy.Path());
    // The copy is compressed in place, so the same path serves the final step for both kinds of
    // file.
    if (ok && compressed)
        ok = file_compress(copy.Path().c_str(), "wb6 ");
    // One message covers a null path, no temporary file, a failed copy and a failed compression.
    if (!ok) {
        clyrdb::ShowDatabaseError(clyrdb::InsertImageFailedText(title));
        return false;
    }
    // The flag must match what the copy now holds, because OpenPatientImage relies on the stored
    // one to decide whether to uncompress.
    return clyrdb::FinishImageWrite(write, copy.Path(), compressed, description, title, patnum);
}

bool FirebirdDatabase::DeletePatientImage(const char* imageNumber) {
    const std::string failedText =
        clyrdb::FormatText("Could not delete image %d.", clyrdb::MessageRowNumber(imageNumber));
    int number = 0;
    if (!clyrdb::ParseRowNumberOrShow(imageNumber, failedText, number))
        return false;
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("delete from IMAGE where IMAGENUM = ?");
        st->Set(1, static_cast<int32_t>(number));
        st->Execute();
        // The commit sits inside the try block, so a failure to commit is reported like a failed
        // delete. A number without a row deletes nothing and still returns true.
        tr->Commit();
        return true;
    } catch (const IBPP::Exception&) {
        clyrdb::ShowDatabaseError(failedText);
        return false;
    }
}
