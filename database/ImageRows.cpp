/*
 * Stores one patient picture in two steps that share an ImageWrite. StartImageWrite opens the
 * work, draws the row's number and prepares the insert; FinishImageWrite fills the blob, binds the
 * values and commits, so it may run only after the first returned true. Both turn an IBPP
 * exception from their database steps into false.
 */
#include "database/ImageRows.h"

#include "database/ErrorBox.h"
#include "database/FileBlob.h"

namespace clyrdb {

void InsertImageRow(IBPP::Statement& st, int imageNumber, bool compressed, IBPP::Blob& blob,
                    const std::string& description, const std::string& title, int patnum) {
    // The insert names no columns, so positions 1 to 6 must follow the column order of the IMAGE
    // table.
    st->Set(1, static_cast<int32_t>(imageNumber));
    st->Set(2, static_cast<int16_t>(compressed ? 1 : 0));
    st->Set(3, blob);
    if (description.empty())
        st->SetNull(4);
    else
        st->Set(4, description);
    st->Set(5, title);
    st->Set(6, static_cast<int32_t>(patnum));
    st->Execute();
}

int NextImageNumber(IBPP::Statement& st) {
    st->Execute("select GEN_ID(IMAGENUM_GEN, 1) from RDB$DATABASE");
    int32_t number = 0;
    // Get returns true for a NULL column, so a missing row and a NULL value both end in the
    // exception instead of giving number 0.
    if (!st->Fetch() || st->Get(1, number))
        throw IBPP::LogicException("StorePatientImage", "No image number.");
    st->Close();
    return number;
}

std::string InsertImageFailedText(const std::string& title) {
    return FormatText("Could not insert image %s in database.", title.c_str());
}

bool StartImageWrite(const IBPP::Database& db, const std::string& title, ImageWrite& write) {
    try {
        write.work = StartBlobWrite(db);
    } catch (const IBPP::Exception&) {
        return false;
    }
    try {
        // The number comes first because both steps use the same statement: running the generator
        // query after Prepare would replace the insert.
        write.imageNumber = NextImageNumber(write.work.st);
        write.work.st->Prepare("insert into image values(?, ?, ?, ?, ?, ?)");
    } catch (const IBPP::Exception&) {
        ShowDatabaseError(InsertImageFailedText(title));
        return false;
    }
    return true;
}

bool FinishImageWrite(ImageWrite& write, const std::string& file, bool compressed,
                      const std::string& description, const std::string& title, int patnum) {
    try {
        // The blob is written before the row that refers to it; when the copy fails, neither the
        // insert nor the commit is reached.
        if (!CopyFileIntoBlob(file, write.work.blob)) {
            ShowDatabaseError(InsertImageFailedText(title));
            return false;
        }
        InsertImageRow(write.work.st, write.imageNumber, compressed, write.work.blob, description, title,
                       patnum);
        write.work.tr->Commit();
        return true;
    } catch (const IBPP::Exception&) {
        ShowDatabaseError(InsertImageFailedText(title));
        return false;
    }
}

} // namespace clyrdb
