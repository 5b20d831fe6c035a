// Patient images in and out of a real embedded database: the patient image
// form (add, preview, delete, choose the patient picture), the image file
// form, the open-image form and the "Patient Images..." command; hostile
// stored bytes preview empty and open no window.

#include "app/patients/PatientImageForms.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ClyDocManager.h"
#include "database/FirebirdDatabase.h"
#include "docview/NotebookDocument.h"
#include "image/ImageDocument.h"
#include "platform/freeimage/fipWinImage.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"
#include "tests/app/patients/PatientsTestSupport.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/app/shell/StartedProgram.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using calyra::TDatabaseForm;
using calyra::TDatabaseLogin;
using calyra::TImageSelectForm;
using calyra::TLoadPatientImageForm;
using calyra::TPatientImageForm;

fs::path OutputFolder() {
    const fs::path folder = fs::path(CALYRA_TEST_OUTPUT_DIR) / "patients";
    fs::create_directories(folder);
    return folder;
}

std::string ReadBytes(const fs::path& path) {
    // Opened in binary so that the bytes can be compared one for one with a stored blob. A file
    // that cannot be opened gives an empty text, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// gzip data of `bytes`, as compressed image rows hold them.
std::string Gzip(const std::string& bytes) {
    z_stream z{};
    // 15 asks for the largest window, and the 16 added to it makes zlib write a gzip header and
    // trailer in place of its own.
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for this stream's settings. With that much room one
    // call to deflate with Z_FINISH can take the whole input, so no loop for further output is
    // needed.
    std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // The text was made larger than needed and is cut to the bytes written. The count is read
    // before deflateEnd ends the stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Answers the forms shown through ShowModal while it lives.
class FormDriver {
public:
    // SetDatabaseFormDriver hands back the driver it replaces. The destructor puts that one back,
    // so a driver made inside a block answers only while the block runs, and drivers can be
    // nested.
    explicit FormDriver(calyra::TDatabaseFormDriver driver)
        : previous_(calyra::SetDatabaseFormDriver(std::move(driver))) {}
    ~FormDriver() { calyra::SetDatabaseFormDriver(previous_); }

private:
    calyra::TDatabaseFormDriver previous_;
};

// Answers the image file form with a file, title and description.
calyra::TDatabaseFormDriver ChooseFile(const fs::path& file, std::string title,
                                       std::string description = "") {
    // The lambda takes copies, because it is called after this function has returned and its
    // parameters are gone.
    return [=](TDatabaseForm& form) {
        // A cast to a reference throws std::bad_cast if another kind of form is shown, so a wrong
        // form fails the test instead of being answered.
        auto& select = dynamic_cast<TImageSelectForm&>(form);
        select.EditPath = file.string();
        select.EditTitle = title;
        select.EditDescription = description;
        return select.OKButtonClick() ? IDOK : IDCANCEL;
    };
}

// Each test works on its own copy of the made database, with patients 1 and 2 already in it.
// Execute, AddRow and Query open a connection of their own and close it again, so Query sees only
// what a form has committed, not what it still holds in an open transaction.
class PatientImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        database = folder.Path() / "images.fdb";
        fs::copy_file(patientstest::MadeDatabase(), database);
        login.DatabasePath = database.string();
        login.UserName = "SYSDBA";
        login.Password = "masterkey";
        Execute("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME) values "
                "(1, '1960-01-01', 'ANN', 'F', 'LEE')");
        Execute("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME) values "
                "(2, '1970-05-05', 'BOB', 'M', 'KAY')");
    }

    // The path is read afresh at each call. A test that sets `database` to the program's own file
    // therefore sends the later Execute, AddRow and Query calls there.
    IBPP::Database Attach() {
        IBPP::Database db =
            IBPP::DatabaseFactory("", database.string(), "SYSDBA", "masterkey", "", "UTF8", "");
        db->Connect();
        return db;
    }
    void Execute(const std::string& sql) {
        IBPP::Database db = Attach();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::StatementFactory(db, tr)->ExecuteImmediate(sql);
        tr->Commit();
        db->Disconnect();
    }
    // An image row with the given stored bytes.
    void AddRow(int number, int patnum, const std::string& title, const std::string& bytes,
                bool compressed) {
        IBPP::Database db = Attach();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Blob blob = IBPP::BlobFactory(db, tr);
        // The blob is written before the row and in the same transaction, because the row itself
        // holds only the blob's id.
        blob->Save(bytes);
        // The insert names no columns, so the six values must follow the table's own column order:
        // number, compressed flag, data, description, title, patient.
        IBPP::Statement st =
            IBPP::StatementFactory(db, tr, "insert into IMAGE values (?, ?, ?, ?, ?, ?)");
        st->Set(1, static_cast<int32_t>(number));
        st->Set(2, static_cast<int16_t>(compressed ? 1 : 0));
        st->Set(3, blob);
        st->Set(4, std::string("about ") + title);
        st->Set(5, title);
        st->Set(6, static_cast<int32_t>(patnum));
        st->Execute();
        tr->Commit();
        db->Disconnect();
    }
    std::string Query(const std::string& sql) {
        IBPP::Database db = Attach();
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr, sql);
        st->Execute();
        std::string text = "<none>";
        if (st->Fetch()) {
            if (st->ColumnType(1) == IBPP::sdBlob) {
                IBPP::Blob blob = IBPP::BlobFactory(db, tr);
                st->Get(1, blob);
                blob->Load(text);
            } else if (st->IsNull(1)) {
                text = "<null>";
            } else {
                text = IBO::TIB_Value::FromColumn(st, 1).AsString();
            }
        }
        tr->Commit();
        db->Disconnect();
        return text;
    }
    // A picture file of one colour.
    fs::path Picture(const char* name, QColor colour, int width = 64, int height = 48,
                     const char* format = nullptr) {
        const fs::path path = folder.Path() / name;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        // With a null format Qt picks the file format from the suffix of the name, so "a.png" is
        // written as PNG.
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
        return path;
    }

    patientstest::RegistryScope registry;
    patientstest::ScratchFolder folder;
    win::MessageBoxRecorder boxes;
    fs::path database;
    TDatabaseLogin login;
};

QRgb PreviewPixel(const calyra::TImageListForm& form, int x, int y) {
    return form.ImageBoxPicture().pixel(x, y);
}

TEST_F(PatientImagesTest, AddedFileIsStoredAsItWasAndPreviewed) {
    const fs::path file = Picture("smile.png", QColor(200, 30, 40), 128, 64);
    TPatientImageForm form(1, "LEE, ANN", login);
    EXPECT_EQ(form.ImageQuery.RecordCount(), 0);
    {
        // The driver ends with this block. AddClick shows the image file form, the driver fills it
        // in and presses OK, and the form under test then stores the row.
        FormDriver driver(ChooseFile(file, "Smile"));
        form.AddClick();
    }
    EXPECT_EQ(boxes.Count(), 0u);
    ASSERT_EQ(form.ImageQuery.RecordCount(), 1);
    EXPECT_EQ(form.ImageQuery.FieldByName("IMAGETITLE").AsString(), "Smile");
    EXPECT_EQ(Query("select IMAGEDATA from IMAGE where PATNUM = 1"), ReadBytes(file));
    EXPECT_EQ(Query("select IMAGECOMPRESSED from IMAGE where PATNUM = 1"), "0");
    // No description typed: an empty text, not null.
    EXPECT_EQ(Query("select IMAGEDESC from IMAGE where PATNUM = 1"), "");
    EXPECT_EQ(form.CurrentImageNumber, Query("select IMAGENUM from IMAGE where PATNUM = 1"));

    // Twice as wide as high: scaled to 256 x 128 from the top-left corner.
    const QImage box = form.ImageBoxPicture();
    EXPECT_EQ(QColor(box.pixel(10, 10)), QColor(200, 30, 40));
    EXPECT_EQ(QColor(box.pixel(250, 120)), QColor(200, 30, 40));
    // A 128 x 64 picture doubled to 256 x 128 covers rows 0 to 127. Row 120 is still coloured
    // above, while row 200 lies below the picture and shows the white ground.
    EXPECT_EQ(QColor(box.pixel(128, 200)), QColor(Qt::white));
}

TEST_F(PatientImagesTest, ImageFormPictureShowsTitlesPreviewAndDescription) {
    AddRow(11, 1, "Panoramic", ReadBytes(Picture("a.png", QColor(20, 160, 60), 100, 100)), false);
    AddRow(12, 1, "Bite", ReadBytes(Picture("b.png", QColor(30, 60, 200), 80, 40)), false);
    TPatientImageForm form(1, "LEE, ANN", login);
    std::unique_ptr<QDialog> dialog = form.CreateDialog();
    dialog->show();
    QApplication::processEvents();
    const QImage picture = dialog->grab().toImage();
    picture.save(QString::fromStdString((OutputFolder() / "patient-images.png").string()));

    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ImageList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    // In title order; the first row is previewed.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Bite"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Panoramic"));
    auto* box = dialog->findChild<QLabel*>(QStringLiteral("ImageBox"));
    // The grabbed picture covers the whole dialog, so a point inside the preview label has to be
    // mapped to the dialog's coordinates before its pixel is read.
    const QPoint inBox = box->mapTo(dialog.get(), QPoint(20, 20));
    EXPECT_EQ(QColor(picture.pixel(inBox)), QColor(30, 60, 200));
    auto* description = dialog->findChild<QLabel*>(QStringLiteral("ImageDescription"));
    EXPECT_EQ(description->text(), QStringLiteral("about Bite"));

    // Choosing a row in the widget must reach the form object behind it. Row 1 is "Panoramic",
    // number 11, although it was added first, because the list goes by title.
    list->setCurrentRow(1);
    EXPECT_EQ(form.CurrentImageNumber, "11");
    // "Bite" is 80 x 40, twice as wide as high, so it would leave row 200 white. The colour found
    // there shows that the square picture has taken its place.
    EXPECT_EQ(QColor(PreviewPixel(form, 200, 200)), QColor(20, 160, 60));
}

TEST_F(PatientImagesTest, FilesTheImageLibraryCannotReadAreRefused) {
    const fs::path text = folder.Path() / "letter.JPEG";
    // The suffix names a picture format but the content is plain text, so the refusal has to come
    // from reading the file. The unnamed stream is closed at the end of this statement, before the
    // form opens the file.
    std::ofstream(text) << "Dear patient, this is no picture.\n";
    TPatientImageForm form(1, "LEE, ANN", login);
    FormDriver driver(ChooseFile(text, "Letter"));
    form.AddClick();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Unsupported image format.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error opening image");
    EXPECT_EQ(Query("select count(*) from IMAGE"), "0");
}

TEST_F(PatientImagesTest, CompressedRowsPreviewAsUncompressedOnesAndHostileBytesPreviewEmpty) {
    const std::string png = ReadBytes(Picture("c.png", QColor(250, 200, 0)));
    // The titles begin with A to E so that title order puts them at rows 0 to 4, which the row
    // numbers in `cases` count on.
    AddRow(21, 1, "A plain", png, false);
    AddRow(22, 1, "B packed", Gzip(png), true);
    AddRow(23, 1, "C garbage", std::string(5000, '\x7f'), false);
    AddRow(24, 1, "D not gzip", png, true);
    // A gzip header without a file name takes 10 bytes, so the first 40 hold a good header and the
    // start of the data. Unpacking begins normally and then runs out of input.
    AddRow(25, 1, "E cut gzip", Gzip(png).substr(0, 40), true);
    TPatientImageForm form(1, "LEE, ANN", login);
    const struct {
        int row;
        bool picture;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(form.ImageQuery.SetRowNum(c.row));
        // The handler is called directly, as if the list had moved to the row. Rows 0 and 1 show a
        // picture first, so a white pixel at row 2 also proves that the earlier preview was
        // cleared.
        form.ImageListCellGainFocus();
        EXPECT_EQ(form.Picture->isValid() != 0, c.picture) << c.row;
        EXPECT_EQ(QColor(PreviewPixel(form, 5, 5)),
                  c.picture ? QColor(250, 200, 0) : QColor(Qt::white))
            << c.row;
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PatientImagesTest, DeleteRemovesTheCurrentImageWithoutAQuestion) {
    AddRow(31, 1, "First", ReadBytes(Picture("d.png", Qt::red)), false);
    AddRow(32, 1, "Second", ReadBytes(Picture("e.png", Qt::blue)), false);
    TPatientImageForm form(1, "LEE, ANN", login);
    // No row has been chosen yet, so the form stands on the first one by title, "First", and that
    // is the one deleted.
    form.DeleteClick();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Query("select count(*) from IMAGE"), "1");
    EXPECT_EQ(Query("select IMAGETITLE from IMAGE"), "Second");
    // The list keeps the focus: the remaining image is previewed.
    EXPECT_EQ(form.CurrentImageNumber, "32");
    form.DeleteClick();
    form.DeleteClick(); // an empty list: nothing happens
    EXPECT_EQ(Query("select count(*) from IMAGE"), "0");
    EXPECT_FALSE(form.Picture->isValid());
}

TEST_F(PatientImagesTest, OkChoosesThePreviewedImageOnlyWithTheBoxTicked) {
    AddRow(41, 1, "Only", ReadBytes(Picture("f.png", Qt::green)), false);
    {
        TPatientImageForm form(1, "LEE, ANN", login);
        form.ImageListEnter();
        form.OKClick();
        // 0 stands for no choice: the list was entered and an image was current, but the box was
        // not ticked. The second form differs only in the tick and gives 41.
        EXPECT_EQ(form.ChosenImage, 0);
        EXPECT_FALSE(form.ImageDBConnection.Connected());
    }
    {
        TPatientImageForm form(1, "LEE, ANN", login);
        form.ImageListEnter();
        form.DefaultCheckBox = true;
        form.OKClick();
        EXPECT_EQ(form.ChosenImage, 41);
    }
}

TEST_F(PatientImagesTest, OpenFormListsOnlyThePatientsImagesAndReturnsTheMarkedOnes) {
    AddRow(51, 1, "Gamma", ReadBytes(Picture("g.png", Qt::red)), false);
    AddRow(52, 1, "Alpha", ReadBytes(Picture("h.png", Qt::red)), false);
    AddRow(53, 1, "Beta", ReadBytes(Picture("i.png", Qt::red)), false);
    AddRow(54, 2, "Other", ReadBytes(Picture("j.png", Qt::red)), false);
    {
        TLoadPatientImageForm form(1, login);
        ASSERT_EQ(form.ImageQuery.RecordCount(), 3);
        form.ImageQuery.SetSelected(form.ImageQuery.BookmarkOf(0), true); // Alpha
        form.ImageQuery.SetSelected(form.ImageQuery.BookmarkOf(2), true); // Gamma
        form.OKButtonClick();
        // The numbers come back in list order, not in number order: "Alpha" is 52 and "Gamma" is
        // 51, so sorting by number would put 51 first.
        EXPECT_EQ(form.ChosenImages, (std::vector<std::string>{"52", "51"}));
    }
    {
        // Nothing marked: the current row.
        TLoadPatientImageForm form(1, login);
        form.ImageQuery.SetRowNum(1);
        form.OKButtonClick();
        EXPECT_EQ(form.ChosenImages, (std::vector<std::string>{"53"}));
    }
    for (int patient : {0, 3}) {
        // No patient chosen, or one without images: an empty list, nothing chosen.
        TLoadPatientImageForm form(patient, login);
        // An inactive query and an active one without rows both count as an empty list. The test
        // for activity comes first, so IsEmpty is not asked of a query that is not open.
        EXPECT_TRUE(!form.ImageQuery.Active() || form.ImageQuery.IsEmpty()) << patient;
        form.OKButtonClick();
        EXPECT_TRUE(form.ChosenImages.empty()) << patient;
    }
}

// Works on the form object alone, without making a dialog, so no Qt application is set up here.
// The path is filled in before the first OK, which leaves the title as the only thing missing.
TEST(ImageSelectFormTest, AnEmptyTitleKeepsTheFormOpen) {
    TImageSelectForm form("Add Image", "Select an image file.", TPatientImageForm::FileFilter, "",
                          true);
    EXPECT_FALSE(form.TitleFocused);
    form.EditPath = "/tmp/x.png";
    EXPECT_FALSE(form.OKButtonClick());
    EXPECT_TRUE(form.TitleFocused);
    form.EditTitle = "Profile";
    form.EditDescription = "left side";
    EXPECT_TRUE(form.OKButtonClick());
    EXPECT_EQ(form.ImagePath, "/tmp/x.png");
    EXPECT_EQ(form.ImageTitle, "Profile");
    EXPECT_EQ(form.ImageDescription, "left side");

    // Without the file part the title box has the focus first.
    TImageSelectForm titleOnly("Store Image", "", "", "", false);
    EXPECT_TRUE(titleOnly.TitleFocused);
}

// A picture's title or description that the row cannot keep is refused on
// OK with the message and kept in its box; the file's path, kept in the
// file system's own spelling, may hold any letters.
TEST(ImageSelectFormTest, ATitleOutsideCodePage1252IsRefusedButNotThePath) {
    docviewtest::EnsureQtApp();
    TImageSelectForm form("Add Image", "Select an image file.", TPatientImageForm::FileFilter, "",
                          true);
    std::unique_ptr<QDialog> dialog = form.CreateDialog();
    // The boxes are known only by their order in the dialog, path first and title second. The
    // check on their number stops the test before a changed dialog makes it type into the wrong
    // box.
    const auto edits = dialog->findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 3);
    QLineEdit* path = edits[0];
    QLineEdit* title = edits[1];
    // The Greek mu is U+03BC, not the micro sign U+00B5 that code page 1252 does have, so apart
    // from the space none of these letters has a place in that code page.
    const QString greek = QString::fromUtf8("\u03A9\u03BC \u65E5\u672C");
    path->setText(QStringLiteral("/tmp/") + greek + QStringLiteral(".png"));
    title->setText(greek);
    int accepted = 0;
    // The dialog is not run modally here, so there is no result to look at. Counting the accepted
    // signal shows whether a click on OK went through.
    QObject::connect(dialog.get(), &QDialog::accepted, [&accepted] { ++accepted; });
    QPushButton* ok = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == "OK") {
            ok = button;
        }
    }
    ASSERT_NE(ok, nullptr);
    win::MessageBoxRecorder boxes;
    ok->click();
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(title->text(), greek);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, win::OutsideCp1252Message);

    title->setText(QStringLiteral("Profile"));
    ok->click();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(form.ImageTitle, "Profile");
    // The path comes back in UTF-8 with nothing replaced: the omega, U+03A9, is the two bytes CE
    // A9.
    EXPECT_EQ(form.ImagePath, "/tmp/\xCE\xA9\xCE\xBC \xE6\x97\xA5\xE6\x9C\xAC.png");
    EXPECT_EQ(boxes.Count(), 1u);
}

// ---- the command ----------------------------------------------------------------------

TEST_F(PatientImagesTest, CommandOpensEachChosenImageAsADocumentAndRefusesHostileBytes) {
    shelltest::StartedProgram program("patient-images");
    CALYRAApp& app = program.App;
    ASSERT_NE(app.Database, nullptr);
    ASSERT_NE(app.GetClyDocManager(), nullptr);

    // The program's own database, with patient 1 and four of its images.
    database = app.DatabasePath;
    login.DatabasePath = database.string();
    Execute("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME) values "
            "(1, '1960-01-01', 'ANN', 'F', 'LEE')");
    AddRow(61, 1, "Front", ReadBytes(Picture("k.png", Qt::red)), false);
    AddRow(62, 1, "Left", Gzip(ReadBytes(Picture("l.png", Qt::green))), true);
    AddRow(63, 1, "Right", ReadBytes(Picture("m.bmp", Qt::blue, 64, 48, "BMP")), false);
    // The text starts with the GIF signature, so a look at the first bytes alone would take it for
    // a picture. It is the decoding that has to fail.
    AddRow(64, 1, "Broken", "GIF89a and then nothing", false);
    app.CurrentPatient.PatNum = 1;
    boxes.Clear();

    std::vector<std::string> choose = {"61", "62", "63"};
    // `choose` is captured by reference, so giving it a new value further down changes what this
    // same driver marks the next time the form is shown.
    FormDriver driver([&choose](TDatabaseForm& form) {
        auto& open = dynamic_cast<TLoadPatientImageForm&>(form);
        EXPECT_EQ(open.Caption, "Open Patient Image");
        for (int r = 0; r < open.ImageQuery.RecordCount(); ++r) {
            const std::string number = open.ImageQuery.Value(r, 0).AsString();
            if (std::find(choose.begin(), choose.end(), number) != choose.end()) {
                open.ImageQuery.SetSelected(open.ImageQuery.BookmarkOf(r), true);
            }
        }
        open.OKButtonClick();
        return IDOK;
    });
    // The list may already hold documents after the start, so the checks count from this size
    // onward.
    const std::size_t before = app.GetClyDocManager()->GetDocList().size();
    app.OpenPatientImages();
    const auto& docs = app.GetClyDocManager()->GetDocList();
    ASSERT_EQ(docs.size(), before + 3);
    std::vector<std::string> titles;
    for (std::size_t d = before; d < docs.size(); ++d) {
        auto* image = dynamic_cast<TImageDocument*>(docs[d]);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->GetImage(), nullptr);
        EXPECT_NE(image->GetViewList(), nullptr);
        titles.push_back(image->GetImageTitle());
    }
    // The open form lists by title: Front, Left, Right.
    EXPECT_EQ(titles, (std::vector<std::string>{"Front", "Left", "Right"}));
    EXPECT_EQ(boxes.Count(), 0u);

    choose = {"64"};
    app.OpenPatientImages();
    // The refused image adds no document: the list still has the three from the first call, and
    // the single message box is the only effect.
    EXPECT_EQ(app.GetClyDocManager()->GetDocList().size(), before + 3);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Unsupported image format.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error opening image");
}

TEST_F(PatientImagesTest, CommandWithoutADatabaseFileSaysItCannotConnect) {
    shelltest::StartedProgram program("patient-images-none");
    CALYRAApp& app = program.App;
    ASSERT_NE(app.Database, nullptr);
    // The path is changed after the start, so the database object exists and it is the command's
    // own connection that fails.
    app.DatabasePath = (folder.Path() / "missing.fdb").string();
    app.CurrentPatient.PatNum = 1;
    boxes.Clear();
    app.OpenPatientImages();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Could not connect to database.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Database Error");
}

} // namespace

// ---- storing an image document as a patient image ------------------------------------

class StoreImageDocumentTest : public PatientImagesTest {
protected:
    // Starts a program on top of the base fixture and points `database` and `login` at the
    // program's file. From then on AddRow, Query and Count look at what the program itself stores,
    // and patient 1 is inserted again because this is a different database.
    void SetUp() override {
        PatientImagesTest::SetUp();
        app = std::make_unique<CALYRAApp>(shelltest::Arguments());
        app->InitInstance();
        shelltest::CloseSplash(*app);
        ASSERT_NE(app->Database, nullptr);
        database = app->DatabasePath;
        login.DatabasePath = database.string();
        Execute("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME) values "
                "(1, '1960-01-01', 'ANN', 'F', 'LEE')");
        app->CurrentPatient.PatNum = 1;
    }
    void TearDown() override { app.reset(); }

    // A picture document held in memory, with no path.
    std::unique_ptr<TImageDocument> Document(const char* title, int number) {
        auto image = std::make_unique<fipWinImage>();
        EXPECT_TRUE(image->load(Picture("doc.png", Qt::magenta).string().c_str()));
        auto doc = std::make_unique<TImageDocument>();
        // The document takes over the picture, so it is released here and not deleted by this
        // function. `number` names the stored row the picture came from; the tests pass 0 for a
        // picture that has not been stored.
        doc->SetDocImage(image.release(), title, "", number);
        // Marked as changed so that a test can see whether storing cleared the mark.
        doc->SetDirty(true);
        return doc;
    }
    std::string Count() { return Query("select count(*) from IMAGE"); }

    // A member is built before SetUp runs, so the program is created with its environment already
    // in place.
    shelltest::ProgramEnvironment environment{"store-image"};
    std::unique_ptr<CALYRAApp> app;
};

TEST_F(StoreImageDocumentTest, AnUntitledImageAsksForItsTitleAndDescriptionFirst) {
    auto doc = Document("", 0);
    int asked = 0;
    FormDriver driver([&](TDatabaseForm& form) {
        auto& select = dynamic_cast<TImageSelectForm&>(form);
        ++asked;
        EXPECT_EQ(select.Caption, "Add Image");
        EXPECT_EQ(select.Prompt, "Enter a title and description for the image.");
        EXPECT_FALSE(select.ShowFile);
        select.EditTitle = "Smile";
        select.EditDescription = "Front view";
        return select.OKButtonClick() ? IDOK : IDCANCEL;
    });
    ASSERT_TRUE(app->StorePatientImage(doc.get()));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(doc->GetImageTitle(), "Smile");
    EXPECT_EQ(doc->GetDescription(), "Front view");
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_EQ(Query("select IMAGETITLE from IMAGE where PATNUM = 1"), "Smile");
    EXPECT_EQ(Query("select IMAGEDESC from IMAGE where PATNUM = 1"), "Front view");

    // A titled image goes in without the question.
    auto titled = Document("Profile", 0);
    ASSERT_TRUE(app->StorePatientImage(titled.get()));
    // The driver is still installed, so a second question would have raised the count to 2.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Count(), "2");
}

TEST_F(StoreImageDocumentTest, CancellingTheTitleStoresNothing) {
    auto doc = Document("", 0);
    FormDriver driver([](TDatabaseForm&) { return IDCANCEL; });
    EXPECT_FALSE(app->StorePatientImage(doc.get()));
    EXPECT_EQ(Count(), "0");
    // The picture is still unsaved, so the mark must stay for the document to be offered for
    // saving again.
    EXPECT_TRUE(doc->IsDirty());
}

TEST_F(StoreImageDocumentTest, AStoredImageIsReplacedOnlyWhenTheNewOneIsIn) {
    AddRow(70, 1, "Old", ReadBytes(Picture("old.png", Qt::red)), false);
    auto doc = Document("Old", 70);
    // The store fails (no such patient): the picture stored before stays.
    app->CurrentPatient.PatNum = 999;
    EXPECT_FALSE(app->StorePatientImage(doc.get()));
    EXPECT_EQ(Query("select IMAGETITLE from IMAGE where IMAGENUM = 70"), "Old");
    EXPECT_EQ(Count(), "1");
    // Now it goes in and takes the old one's place.
    app->CurrentPatient.PatNum = 1;
    ASSERT_TRUE(app->StorePatientImage(doc.get()));
    // Replacing is a new row followed by the removal of the old one, not a change in place: number
    // 70 is gone while the title and the count of 1 remain. Done in this order, a failed insert
    // costs nothing.
    EXPECT_EQ(Query("select IMAGETITLE from IMAGE where IMAGENUM = 70"), "<none>");
    EXPECT_EQ(Query("select IMAGETITLE from IMAGE where PATNUM = 1"), "Old");
    EXPECT_EQ(Count(), "1");
}

// ---- the patient's notebook -----------------------------------------------------------

using PatientNotesTest = StoreImageDocumentTest;

// The notebook as the Patient Notebook command opens it.
TNotebookDocument* OpenNotebook(CALYRAApp& app) {
    // Returns null when no document of that name is open or when it is of another kind, so callers
    // check the result before using it.
    app.CmPatientNotebook();
    return dynamic_cast<TNotebookDocument*>(app.GetClyDocManager()->FindDocument("PATIENT.NBK"));
}

TEST_F(PatientNotesTest, SavedNotesReopenAsSavedAndASecondSaveKeepsThem) {
    app->CurrentPatient.Notes = "First visit.";
    TNotebookDocument* first = OpenNotebook(*app);
    ASSERT_NE(first, nullptr);
    first->SetText("First visit.\r\nSecond visit.");
    ASSERT_TRUE(app->UpdatePatientNotes(first));
    EXPECT_EQ(Query("select PATNOTES from PATIENT where PATNUM = 1"),
              "First visit.\r\nSecond visit.");
    // Saving has to bring two places up to date, the row and the program's own copy of the
    // patient. If they differed, a later save could start from the old text.
    EXPECT_EQ(app->CurrentPatient.Notes, "First visit.\r\nSecond visit.");
    // Closing makes the next command open the notebook anew instead of finding this one. `first`
    // is not used after this line.
    ASSERT_TRUE(app->GetDocManager()->CloseDoc(*first));

    // Reopened, the notebook holds the saved text; saving it again
    // (unchanged or added to) never brings the old text back.
    TNotebookDocument* again = OpenNotebook(*app);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetText(), "First visit.\r\nSecond visit.");
    again->SetText(again->GetText() + "\r\nThird visit.");
    ASSERT_TRUE(app->UpdatePatientNotes(again));
    EXPECT_EQ(Query("select PATNOTES from PATIENT where PATNUM = 1"),
              "First visit.\r\nSecond visit.\r\nThird visit.");
}
