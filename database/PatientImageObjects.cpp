// Patient pictures stored from, and opened as, image objects.

#include "database/DecimalText.h"
#include "database/ErrorBox.h"
#include "database/FileBlob.h"
#include "database/FileCompression.h"
#include "database/FirebirdDatabase.h"
#include "database/ImageRows.h"
#include "database/ScopedTempFile.h"
#include "database/Transactions.h"
#include "platform/freeimage/fipWinImage.h"

#include <memory>

bool FirebirdDatabase::StorePatientImage(fipWinImage* image, int patnum, std::string title,
                                         std::string description) {
    // The write is started before the temporary file is made, so a refused start leaves nothing
    // else to undo.
    clyrdb::ImageWrite write;
    if (!clyrdb::StartImageWrite(db, title, write))
        return false;
    // Pictures from image objects are stored as PNG files.
    clyrdb::ScopedTempFile file("IMG");
    // The order of the tests matters: the image is dereferenced and the path used only after both
    // are known to be there.
    if (image == nullptr || !file.Valid() ||
        !FreeImage_Save(FIF_PNG, static_cast<FIBITMAP*>(*image), file.Path().c_str(), PNG_DEFAULT))
        return false;
    // The false says that the file is not compressed, where the overload for image files passes
    // its own compressed flag.
    return clyrdb::FinishImageWrite(write, file.Path(), false, description, title, patnum);
}

// Looks the row up by number, copies its blob into a temporary file, uncompresses that file if the
// row says so, and loads the picture from it. The caller owns the returned object and must delete
// it; a null pointer means that no image could be fetched.
fipWinImage* FirebirdDatabase::OpenPatientImage(const char* imageNumber, std::string& title,
                                                std::string& description) {
    // Built before the number is parsed, because a bad number, a missing row and a database
    // exception all show this same text.
    const std::string failedText =
        clyrdb::FormatText("Could not open image %d.", clyrdb::MessageRowNumber(imageNumber));
    int number = 0;
    if (!clyrdb::ParseRowNumberOrShow(imageNumber, failedText, number))
        return nullptr;
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Blob blob = IBPP::BlobFactory(db, tr);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("select IMAGEDATA, IMAGECOMPRESSED, IMAGETITLE, IMAGEDESC from image where "
                    "IMAGENUM = ?");
        st->Set(1, static_cast<int32_t>(number));
        st->Execute();
        if (!st->Fetch()) {
            clyrdb::ShowDatabaseError(failedText);
            return nullptr;
        }
        st->Get(1, blob);
        int16_t compressed = 0;
        st->Get(2, compressed);
        // Both texts are read into locals first, so an exception from either Get leaves the
        // caller's title and description as they were.
        std::string foundTitle;
        std::string foundDescription;
        st->Get(3, foundTitle);
        st->Get(4, foundDescription);
        title = foundTitle;
        description = foundDescription;

        clyrdb::ScopedTempFile file("IMG");
        if (!file.Valid() || !clyrdb::CopyBlobIntoFile(blob, file.Path()))
            return nullptr;
        // The stored flag alone decides this, not the file's contents. The file is uncompressed
        // under its own name, so it has to happen before load reads that path.
        if (compressed != 0)
            file_uncompress(file.Path().c_str(), kMaxImageFileBytes);

        // The image comes back even when the data is no picture; the caller
        // asks it whether it holds one.
        auto picture = std::make_unique<fipWinImage>();
        picture->load(file.Path().c_str());
        // From here the caller owns the picture; until now the unique_ptr would have deleted it
        // had load thrown.
        return picture.release();
    } catch (const IBPP::Exception&) {
        clyrdb::ShowDatabaseError(failedText);
        return nullptr;
    }
}
