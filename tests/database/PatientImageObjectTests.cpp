// Patient pictures stored from and opened as image objects.

#include "platform/freeimage/fipWinImage.h"
#include "tests/database/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace dbtest {
namespace {

// Stores patient pictures through StorePatientImage, from an image object or from a file, and
// opens them again with OpenPatientImage. The fixture adds patient 1 and draws a small picture,
// and the round-trip tests compare it pixel by pixel with what comes back. The other tests cover
// data that is no picture, numbers that find no image, and a closed connection, checking the
// returned pointer and the message boxes.
class PatientImageObjectTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        AddPatient(1);
        picture = std::make_unique<fipWinImage>(FIT_BITMAP, 16, 8, 24);
        for (unsigned y = 0; y < 8; ++y) {
            BYTE* row =
                FreeImage_GetScanLine(static_cast<FIBITMAP*>(*picture), static_cast<int>(y));
            // Fills 16 pixels of three bytes. Neighbouring bytes differ by 5 and rows by 29, cut
            // to one byte, so shifted, swapped or flipped content would not compare equal.
            for (unsigned x = 0; x < 16 * 3; ++x)
                row[x] = static_cast<BYTE>(x * 5 + y * 29);
        }
    }

    static bool SamePixels(fipWinImage& a, fipWinImage& b) {
        // The depth is checked along with the size because the comparison below counts on three
        // bytes per pixel.
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() ||
            a.getBitsPerPixel() != 24 || b.getBitsPerPixel() != 24)
            return false;
        for (unsigned y = 0; y < a.getHeight(); ++y) {
            // Compares row by row and leaves out any padding at the end of a scan line, whose
            // content means nothing.
            if (std::memcmp(FreeImage_GetScanLine(static_cast<FIBITMAP*>(a), static_cast<int>(y)),
                            FreeImage_GetScanLine(static_cast<FIBITMAP*>(b), static_cast<int>(y)),
                            a.getWidth() * 3) != 0)
                return false;
        }
        return true;
    }

    // Takes ownership of the returned image, so it is freed when the test ends; a null result
    // stays null.
    std::unique_ptr<fipWinImage> Open(int64_t number, std::string& title,
                                      std::string& description) {
        return std::unique_ptr<fipWinImage>(
            database->OpenPatientImage(std::to_string(number).c_str(), title, description));
    }

    std::unique_ptr<fipWinImage> picture;
};

TEST_F(PatientImageObjectTest, ImageObjectIsStoredAsPngAndOpensAsTheSamePicture) {
    ASSERT_TRUE(database->StorePatientImage(picture.get(), 1, "Photo", ""));
    EXPECT_EQ(QueryInt("select IMAGECOMPRESSED from IMAGE"), 0);
    // These are the eight signature bytes that open every PNG file.
    EXPECT_EQ(QueryBlob("select IMAGEDATA from IMAGE").substr(0, 8), "\x89PNG\r\n\x1a\n");
    // An empty description is stored as null and comes back as an empty string further down.
    EXPECT_TRUE(QueryIsNull("select IMAGEDESC from IMAGE"));

    // Both strings start with other text to show that opening overwrites them, even with an empty
    // description.
    std::string title = "old";
    std::string description = "old";
    auto opened = Open(QueryInt("select IMAGENUM from IMAGE"), title, description);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(opened->isValid());
    EXPECT_TRUE(SamePixels(*opened, *picture));
    EXPECT_EQ(title, "Photo");
    EXPECT_EQ(description, "");
    EXPECT_TRUE(TempFilesLeft().empty());
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(PatientImageObjectTest, BitmapFileStoredCompressedOpensAsTheSamePicture) {
    const std::string file = (folder->Path() / "scan.bmp").string();
    ASSERT_TRUE(
        FreeImage_Save(FIF_BMP, static_cast<FIBITMAP*>(*picture), file.c_str(), BMP_DEFAULT));
    ASSERT_TRUE(database->StorePatientImage(file.c_str(), 1, "Scan", "Lateral"));
    // The bitmap file is stored compressed, unlike the PNG made from an image object, so opening
    // it has to unpack the data first.
    EXPECT_EQ(QueryInt("select IMAGECOMPRESSED from IMAGE"), 1);

    std::string title;
    std::string description;
    auto opened = Open(QueryInt("select IMAGENUM from IMAGE"), title, description);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(SamePixels(*opened, *picture));
    EXPECT_EQ(title, "Scan");
    EXPECT_EQ(description, "Lateral");
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(PatientImageObjectTest, DataThatIsNoPictureGivesAnEmptyImage) {
    // Inserts the row directly, because StorePatientImage would be given a real picture.
    ExecuteWithBlob("insert into IMAGE values (5, 0, ?, null, 'Broken', 1)", "no picture here");
    std::string title;
    std::string description;
    auto opened = Open(5, title, description);
    // The row exists, so an image object is returned, but an invalid one; null is the answer when
    // no image is found.
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->isValid());
    EXPECT_EQ(title, "Broken");
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(PatientImageObjectTest, MissingOrMalformedNumberGivesNullWithTheMessage) {
    std::string title;
    std::string description;
    EXPECT_EQ(Open(77, title, description), nullptr);
    // The text begins with a number but is not one. The message checked below names image 1,
    // without the rest of the text.
    EXPECT_EQ(database->OpenPatientImage("1 or 1=1", title, description), nullptr);
    ASSERT_EQ(boxes->Count(), 2u);
    EXPECT_EQ(boxes->Boxes()[0].text, "Could not open image 77.");
    EXPECT_EQ(boxes->Boxes()[0].caption, "Database Error");
    EXPECT_EQ(boxes->Boxes()[1].text, "Could not open image 1.");
}

TEST_F(PatientImageObjectTest, WithoutAConnectionStoringFailsQuietlyAndOpeningWithTheMessage) {
    database->Disconnect();
    EXPECT_FALSE(database->StorePatientImage(picture.get(), 1, "Photo", ""));
    // Checked before the opening attempt, so the one box counted later must come from
    // OpenPatientImage.
    EXPECT_EQ(boxes->Count(), 0u);
    std::string title;
    std::string description;
    EXPECT_EQ(database->OpenPatientImage("3", title, description), nullptr);
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].text, "Could not open image 3.");
}

} // namespace
} // namespace dbtest
