/*
 * Reads, previews, stores and deletes a patient's images through dialogs whose state lives in form
 * objects rather than in widgets. The two list forms share one base that owns a connection and a
 * list query; their constructors connect, so a form is usable before any dialog exists. Moving to
 * a row reads that image's blob into a temporary file and decodes it into the shared Picture, from
 * which the preview box is drawn. Each dialog is built on demand, wired to handlers on the form,
 * and leaves its results in the form's fields. OK and Cancel of the list forms disconnect, so
 * whatever needs the query must be read before that.
 */
#include "app/patients/PatientImageForms.h"

#include "app/patients/ImageRowDecoder.h"

#include "database/FileCompression.h"
#include "platform/freeimage/PictureFile.h"
#include "platform/freeimage/fipWinImage.h"
#include "platform/owl/KeptText.h"
#include "platform/owl/QtText.h"
#include "platform/win/Cp1252.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"
#include "platform/win/TempFile.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace calyra {

namespace {

// Form and database texts are held as Windows-1252 bytes, while Qt wants Unicode; UTF-8 is the
// step between. FromQt goes the other way, and text crossing the border must pass through one of
// the two.
QString ToQt(const std::string& text) {
    return QString::fromStdString(win::Cp1252ToUtf8(text));
}
std::string FromQt(const QString& text) {
    return win::Utf8ToCp1252(text.toStdString());
}

// The piece size serves both directions, reading a blob and filling one. It has to fit an int,
// because the blob calls take their length as one.
constexpr int kBlobPiece = 16384;
// Column lengths of IMAGETITLE and IMAGEDESC.
constexpr std::size_t kTitleLength = 120;
constexpr std::size_t kDescriptionLength = 150;

// A temporary file of the private temporary folder, removed (with the
// work file of the gzip inflation) when it goes.
class TempImageFile {
public:
    // An empty path stands for a temporary file that could not be created. Callers must ask
    // Valid() first, and the destructor then has nothing to remove.
    TempImageFile() : path_(win::CreateTempFile(win::UserTempFolder(), "IMG")) {}
    ~TempImageFile() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
            ::unlink((path_ + ".gz").c_str());
        }
    }
    // Two copies would own the same path, and the first to go would delete the file under the
    // other.
    TempImageFile(const TempImageFile&) = delete;
    TempImageFile& operator=(const TempImageFile&) = delete;
    bool Valid() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Writes the blob into the file; false when it passes the image limit or
// cannot be written.
bool CopyImageBlobToFile(IBPP::Blob& blob, const std::string& path) {
    // The file is opened before the blob, so the early return leaves no open blob behind.
    FilePtr out(std::fopen(path.c_str(), "wb"));
    if (!out) {
        return false;
    }
    blob->Open();
    std::vector<char> piece(kBlobPiece);
    std::uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const int read = blob->Read(piece.data(), kBlobPiece);
        if (read <= 0) {
            break;
        }
        total += static_cast<std::uint64_t>(read);
        // The total is tested before the write, so the piece that crosses the limit never reaches
        // the disk. A short write, as on a full disk, ends the copy in the same way.
        if (total > kMaxImageFileBytes ||
            std::fwrite(piece.data(), 1, static_cast<std::size_t>(read), out.get()) !=
                static_cast<std::size_t>(read)) {
            ok = false;
            break;
        }
    }
    blob->Close();
    // Closing flushes the buffered bytes, so a write can still fail here and the result of fclose
    // has to count. It stands first in the condition so that the file is closed even when ok is
    // already false, and release() keeps FilePtr from closing it a second time.
    return std::fclose(out.release()) == 0 && ok;
}

// Creates `blob` and fills it with the file's bytes; false when the file
// cannot be read.
bool CopyFileToBlob(const std::string& path, IBPP::Blob& blob) {
    FilePtr in(std::fopen(path.c_str(), "rb"));
    if (!in) {
        return false;
    }
    blob->Create();
    std::vector<char> piece(kBlobPiece);
    for (;;) {
        const std::size_t read = std::fread(piece.data(), 1, piece.size(), in.get());
        // A read error also gives a short or zero count, so it is tested before the end of the
        // file is. Otherwise a half-read file would be stored as if it were complete; Cancel drops
        // what was written so far.
        if (std::ferror(in.get())) {
            blob->Cancel();
            return false;
        }
        if (read == 0) {
            break;
        }
        blob->Write(piece.data(), static_cast<int>(read));
    }
    blob->Close();
    return true;
}

// Returns 0 for a file that cannot be opened or measured as well as for an empty one, so a caller
// cannot tell these apart by size alone.
std::uint64_t FileSize(const std::string& path) {
    FilePtr in(std::fopen(path.c_str(), "rb"));
    if (!in || std::fseek(in.get(), 0, SEEK_END) != 0) {
        return 0;
    }
    const long size = std::ftell(in.get());
    return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

void SetUpDialog(QDialog& dialog, const TDatabaseForm& form) {
    dialog.setWindowTitle(ToQt(form.Caption));
    dialog.setFixedSize(form.ClientWidth, form.ClientHeight);
    dialog.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    dialog.setWindowModality(Qt::ApplicationModal);
    // No border icons: the buttons are the only way out.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

// The dialog is the parent and deletes the button, so callers keep the pointer only for wiring.
// Label works the same way.
QPushButton* Button(QDialog& dialog, const char* text, int x, int y, int w = 75, int h = 25) {
    auto* button = new QPushButton(ToQt(text), &dialog);
    button->setGeometry(x, y, w, h);
    return button;
}

QLabel* Label(QDialog& dialog, const std::string& text, int x, int y, int w, int h = 16) {
    auto* label = new QLabel(ToQt(text), &dialog);
    label->setGeometry(x, y, w, h);
    return label;
}

// Blocks until the dialog closes. Anything but an accepted dialog counts as IDCANCEL.
int Modal(QDialog& dialog) {
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

} // namespace

// ---- pictures ----------------------------------------------------------------

std::unique_ptr<fipWinImage> DecodeImageFile(const std::string& path, bool compressed) {
    // The result is an object even when decoding fails; failure shows as an image that is not
    // valid, so callers test isValid() rather than the pointer.
    auto picture = std::make_unique<fipWinImage>();
    DecodeImageFile(path, compressed, *picture);
    return picture;
}

QImage PictureToQImage(const fipWinImage& picture) {
    if (!picture.isValid()) {
        return {};
    }
    // The cast is needed because the bitmap conversion of fipWinImage is not const. The picture
    // itself stays unchanged: the 32-bit conversion makes a new bitmap, which has to be unloaded
    // below.
    FIBITMAP* source = static_cast<FIBITMAP*>(const_cast<fipWinImage&>(picture));
    FIBITMAP* bits = FreeImage_ConvertTo32Bits(source);
    if (bits == nullptr) {
        return {};
    }
    const int width = static_cast<int>(FreeImage_GetWidth(bits));
    const int height = static_cast<int>(FreeImage_GetHeight(bits));
    QImage image(width, height, QImage::Format_ARGB32);
    // FreeImage keeps its rows bottom-up, in the byte order of ARGB32.
    for (int y = 0; y < height; ++y) {
        // Turns the picture the right way up: with a height of 3, row 0 of the Qt image comes from
        // FreeImage row 2 and row 2 from row 0. At four bytes a pixel neither side pads its rows,
        // so width * 4 is the whole row.
        std::memcpy(image.scanLine(y), FreeImage_GetScanLine(bits, height - 1 - y),
                    static_cast<std::size_t>(width) * 4);
    }
    FreeImage_Unload(bits);
    return image;
}

QImage FitPictureInBox(const fipWinImage* picture, int width, int height) {
    // A QImage with a zero side would be null and could not be painted on, hence at least one
    // pixel each way.
    QImage box(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    box.fill(Qt::white);
    if (picture == nullptr || !picture->isValid()) {
        return box;
    }
    const QImage image = PictureToQImage(*picture);
    if (image.isNull()) {
        return box;
    }
    // The larger of the two ratios divides both dimensions.
    const double ratio = std::max(static_cast<double>(image.width()) / width,
                                  static_cast<double>(image.height()) / height);
    // A 1024 x 512 picture in a 256 x 256 box has the ratios 4 and 2; dividing by 4 gives 256 x
    // 128. A 128 x 64 one has 0.5 and 0.25 and is enlarged to 256 x 128 as well. The lower bound
    // keeps very flat pictures visible: 1000 x 2 would otherwise be cut to a height of 0.
    const int drawnWidth = std::max(1, static_cast<int>(image.width() / ratio));
    const int drawnHeight = std::max(1, static_cast<int>(image.height() / ratio));
    QPainter painter(&box);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, drawnWidth, drawnHeight), image);
    return box;
}

// ---- the list forms' common part ----------------------------------------------------

TImageListForm::TImageListForm(std::string caption, int width, int height,
                               const TDatabaseLogin& login, int patientNumber)
    : TDatabaseForm(std::move(caption), width, height, "MS Sans Serif"), Login(login),
      PatientNumber(patientNumber), Picture(std::make_unique<fipWinImage>()),
      ImageQuery(ImageDBConnection) {
    ApplyLogin(ImageDBConnection, Login);
    // The hook applies the login again from the Login member, so a change made to it after
    // construction is not lost. It captures this, which ties the connection to this one form
    // object.
    ImageDBConnection.BeforeConnect = [this] { ImageDBConnectionBeforeConnect(); };
    // The list needs no image data: the preview reads the one it shows.
    ImageQuery.SetSQL("select IMAGENUM, IMAGECOMPRESSED, IMAGEDESC, IMAGETITLE, PATNUM from IMAGE "
                      "where PATNUM = :PATNUM");
    // The list is sorted by title through ordering item 1, which holds an ascending and a
    // descending form. Rows are identified by IMAGENUM, not by the title they are sorted on.
    ImageQuery.OrderingItems = {{"TITLE", "IMAGETITLE", "IMAGETITLE DESC"}};
    ImageQuery.OrderingLinks = {{"IMAGETITLE", 1}};
    ImageQuery.KeyLinks = {"IMAGENUM"};
    ImageQuery.SetOrderingItemNo(1);
}

// Covers the ways out that run neither the OK nor the Cancel handler, including a derived
// constructor whose Connect threw: the base is complete by then, so this destructor still runs. An
// exception leaving a destructor would end the program, which is why it is caught.
TImageListForm::~TImageListForm() {
    try {
        DisconnectList();
    } catch (const IBPP::Exception&) {
        // A broken connection goes with the form.
    }
}

void TImageListForm::Connect() {
    ImageDBConnection.Connect();
    // Without a real patient the connection is still made but the query stays closed, and the list
    // widget then shows no rows.
    if (PatientNumber >= 1) {
        ImageQuery.SetParam("PATNUM", IBO::TIB_Value::Integer(PatientNumber));
        ImageQuery.Open();
    }
}

void TImageListForm::DisconnectList() {
    // The query reads through the connection, so it is closed first.
    ImageQuery.Close();
    ImageDBConnection.Disconnect();
}

void TImageListForm::ImageDBConnectionBeforeConnect() {
    ApplyLogin(ImageDBConnection, Login);
}

// Works on the query's current row, so callers position the query before calling it. It uses its
// own statement because the list query leaves out IMAGEDATA.
void TImageListForm::ImageListCellGainFocus() {
    // With no number there is nothing to read, and both Picture and CurrentImageNumber keep their
    // old values. Callers that want an empty preview must clear Picture themselves.
    const IBO::TIB_Value number = ImageQuery.FieldByName("IMAGENUM");
    if (number.IsNull()) {
        return;
    }
    // Set before anything is read, so an image that cannot be previewed can still be chosen by its
    // number.
    CurrentImageNumber = number.AsString();
    // The old preview goes at once; each early end below then leaves an empty picture instead of
    // the previous row's.
    Picture = std::make_unique<fipWinImage>();
    // Declared outside the try block because the decoder still needs the file after the
    // transaction, and removed on each way out of the method.
    TempImageFile file;
    if (!file.Valid()) {
        return;
    }
    try {
        IBPP::Database db = ImageDBConnection.Database();
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
        tr->Start();
        const char* const sql = "select IMAGEDATA, IMAGECOMPRESSED from IMAGE where IMAGENUM = ?";
        ImageDBConnection.LogStatement(sql);
        IBPP::Statement st = IBPP::StatementFactory(db, tr, sql);
        st->Set(1, static_cast<int32_t>(number.AsInteger()));
        st->Execute();
        // Stays false when the row has vanished since the list was read, or when the blob is too
        // large or cannot be copied. The decoder is then not called.
        bool stored = false;
        int16_t compressed = 0;
        if (st->Fetch()) {
            IBPP::Blob blob = IBPP::BlobFactory(db, tr);
            st->Get(1, blob);
            st->Get(2, compressed);
            stored = CopyImageBlobToFile(blob, file.Path());
        }
        // The blob belongs to this transaction, so the commit comes after the copy. Decoding needs
        // only the file and is left until the transaction is over.
        tr->Commit();
        if (stored) {
            Picture = DecodeImageFile(file.Path(), compressed != 0);
        }
    } catch (const IBPP::Exception&) {
        // An image that cannot be read previews empty.
        Picture = std::make_unique<fipWinImage>();
    }
}

QImage TImageListForm::ImageBoxPicture() const {
    return FitPictureInBox(Picture.get(), ImageBoxWidth, ImageBoxHeight);
}

std::string TImageListForm::CurrentDescription() const {
    return ImageQuery.FieldByName("IMAGEDESC").AsString();
}

// Builds the widgets and keeps them in step both ways: a data reset of the query refills the list,
// while row and selection changes in the list move the query and its marks. List row r always
// stands for query row r, so the list must not be sorted or filtered by itself.
void TImageListForm::AddListAndPreview(QDialog& dialog, int listLeft, int listTop, int listWidth,
                                       int listHeight, int boxLeft, int boxTop, bool multiSelect,
                                       bool descriptionAbove) {
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("ImageList"));
    list->setGeometry(listLeft, listTop, listWidth, listHeight);
    list->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
    auto* box = new QLabel(&dialog);
    box->setObjectName(QStringLiteral("ImageBox"));
    box->setGeometry(boxLeft, boxTop, ImageBoxWidth, ImageBoxHeight);
    auto* description = new QLabel(&dialog);
    description->setObjectName(QStringLiteral("ImageDescription"));
    // The text line sits 20 pixels above the box or 4 below it. TPatientImageForm, with its box at
    // 60, gets 40; TLoadPatientImageForm, with a box 261 high at 16, gets 281.
    description->setGeometry(boxLeft, descriptionAbove ? boxTop - 20 : boxTop + ImageBoxHeight + 4,
                             ImageBoxWidth, 16);

    const auto showPreview = [this, box, description] {
        box->setPixmap(QPixmap::fromImage(ImageBoxPicture()));
        description->setText(ToQt(CurrentDescription()));
    };
    const auto fill = [this, list, showPreview] {
        // Clearing and refilling the list would otherwise fire the two list handlers below, which
        // would move the query's row, reset its marks and read images in the middle of the
        // rebuild.
        QSignalBlocker quiet(list);
        list->clear();
        const int rows = ImageQuery.Active() ? ImageQuery.RecordCount() : 0;
        const int title = ImageQuery.FieldIndex("IMAGETITLE");
        for (int r = 0; r < rows; ++r) {
            list->addItem(ToQt(ImageQuery.Value(r, title).AsString()));
        }
        // With the signals blocked this only highlights the query's row; it reads no image. The
        // preview shows whatever Picture holds at that moment.
        list->setCurrentRow(ImageQuery.RowNum());
        showPreview();
    };
    // The list is the context object, so the connection ends with the dialog. The query lives in
    // the form and outlasts it; without the context it would later call into deleted widgets.
    QObject::connect(&ImageQuery, &IBO::TIB_Query::DataReset, list, fill);
    QObject::connect(list, &QListWidget::currentRowChanged, list, [this, showPreview](int row) {
        // Qt reports row -1 when no row is current. The query is then left where it is and only
        // the drawing is renewed.
        if (row >= 0 && ImageQuery.SetRowNum(row)) {
            ImageListCellGainFocus();
        }
        showPreview();
    });
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this, list] {
        // The marks are rebuilt from scratch on each change, so they match the highlighted rows
        // exactly. TLoadPatientImageForm::OKButtonClick reads them back from the query, not from
        // the widget.
        ImageQuery.ClearSelected();
        for (int r = 0; r < list->count(); ++r) {
            if (list->item(r)->isSelected()) {
                ImageQuery.SetSelected(ImageQuery.BookmarkOf(r), true);
            }
        }
    });
    // The query was opened in the form's constructor, before the reset signal was connected, so
    // the first fill is called by hand. As it reads no image, the current row's picture is loaded
    // right after it.
    fill();
    if (ImageQuery.RowNum() >= 0) {
        ImageListCellGainFocus();
        showPreview();
    }
    list->setFocus();
}

// ---- TPatientImageForm -----------------------------------------------------------------

const char* const TPatientImageForm::FileFilter =
    "Image Files (*.BMP *.TIF *.JPEG *.PNG *.TIFF *.GIF)|*.BMP;*.TIF;*.JPEG;*.PNG;*.TIFF;*.GIF";

TPatientImageForm::TPatientImageForm(int patientNumber, std::string patientName,
                                     const TDatabaseLogin& login)
    : TImageListForm("Patient Images", 553, 452, login, patientNumber),
      PatientNameText(std::move(patientName)) {
    ImageQuery.DeleteSQL = "DELETE FROM IMAGE IMAGE WHERE IMAGENUM = :OLD_IMAGENUM";
    Connect();
}

// Checks the file, stores it and its texts in one transaction, then moves the list to the new row.
// The file's own bytes are stored; the decoded probe serves only as a test.
void TPatientImageForm::AddClick() {
    TImageSelectForm select("Add Image", "Select an image file.", FileFilter, "", true);
    // TImageSelectForm insists on a title but not on a path, so OK without a file is possible and
    // counts here as a cancel.
    if (select.ShowModal() != IDOK || select.ImagePath.empty()) {
        return;
    }
    const std::string& path = select.ImagePath;
    // The image readers go no further than 256 MiB; a bigger file could
    // never be shown again.
    fipWinImage probe;
    // The size comes first, so a file over the limit is never loaded into memory for the test.
    if (FileSize(path) > kMaxImageFileBytes || !freeimage::LoadPictureFile(path.c_str(), probe)) {
        MessageBox(GetFocus(), "Unsupported image format.", "Error opening image",
                   MB_OK | MB_ICONWARNING);
        return;
    }
    Picture = std::make_unique<fipWinImage>();
    int64_t imageNumber = 0;
    try {
        IBPP::Database db = ImageDBConnection.Database();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        // The number is drawn beforehand because Locate needs it after the insert. Generators
        // stand outside transactions, so a failed insert leaves a gap in the numbers, which does
        // no harm.
        const char* const next = "select GEN_ID(IMAGENUM_GEN, 1) from RDB$DATABASE";
        ImageDBConnection.LogStatement(next);
        IBPP::Statement gen = IBPP::StatementFactory(db, tr, next);
        gen->Execute();
        if (gen->Fetch()) {
            gen->Get(1, imageNumber);
        }
        // The blob must be created in the transaction that inserts the row, and filled and closed
        // before the statement refers to it.
        IBPP::Blob blob = IBPP::BlobFactory(db, tr);
        if (!CopyFileToBlob(path, blob)) {
            tr->Rollback();
            MessageBox(GetFocus(), "Unsupported image format.", "Error opening image",
                       MB_OK | MB_ICONWARNING);
            return;
        }
        const char* const insert = "insert into IMAGE (IMAGENUM, IMAGECOMPRESSED, IMAGEDATA, "
                                   "IMAGEDESC, IMAGETITLE, PATNUM) values (?, ?, ?, ?, ?, ?)";
        ImageDBConnection.LogStatement(insert);
        IBPP::Statement st = IBPP::StatementFactory(db, tr, insert);
        st->Set(1, static_cast<int32_t>(imageNumber));
        // 0 marks the data as not compressed; ImageListCellGainFocus hands this flag to the
        // decoder, so it has to agree with the bytes stored.
        st->Set(2, static_cast<int16_t>(0));
        st->Set(3, blob);
        // Longer texts are cut to the column length instead of failing the insert: a title of 130
        // characters keeps its first 120. The texts are Windows-1252 with one byte per character,
        // so the cut cannot split one.
        st->Set(4, select.ImageDescription.substr(0, kDescriptionLength));
        st->Set(5, select.ImageTitle.substr(0, kTitleLength));
        st->Set(6, static_cast<int32_t>(PatientNumber));
        st->Execute();
        tr->Commit();
    } catch (const IBPP::Exception& e) {
        MessageBox(GetFocus(), e.what(), "Database Error", MB_OK | MB_ICONSTOP);
        return;
    }
    // The row was inserted by a separate transaction behind the list query's back, so the list has
    // to be read again. It is still closed when no patient number was given, and is then opened
    // instead.
    if (ImageQuery.Active()) {
        ImageQuery.Refresh();
    } else {
        ImageQuery.Open();
    }
    // Reading the list again need not leave the new image current, so it is looked up by its
    // number before the preview is loaded.
    ImageQuery.Locate("IMAGENUM", IBO::TIB_Value::Integer(imageNumber));
    ImageListEnter();
}

void TPatientImageForm::DeleteClick() {
    if (ImageQuery.Active() && !ImageQuery.IsEmpty()) {
        try {
            ImageQuery.Delete();
        } catch (const IBPP::Exception& e) {
            MessageBox(GetFocus(), e.what(), "Database Error", MB_OK | MB_ICONSTOP);
        }
        // Cleared here because the reload below leaves Picture alone when there is no current
        // number, as after the last image is deleted. If a row remains, its image is read in its
        // place.
        Picture = std::make_unique<fipWinImage>();
        ImageListEnter();
    }
}

void TPatientImageForm::OKClick() {
    // Ticked before any image was previewed, there is nothing to choose.
    if (DefaultCheckBox) {
        // atoi turns an empty number into 0, the value that stands for no choice.
        ChosenImage = std::atoi(CurrentImageNumber.c_str());
    }
    DisconnectList();
}

void TPatientImageForm::CancelClick() {
    // Ends only what is pending in the list query. Images added before stay, since AddClick has
    // committed them.
    ImageQuery.Cancel();
    DisconnectList();
}

// The handlers capture the form, so the dialog must not outlive it.
std::unique_ptr<QDialog> TPatientImageForm::CreateDialog() {
    auto dialog = std::make_unique<QDialog>();
    SetUpDialog(*dialog, *this);
    Label(*dialog, "Patient Name:", 16, 12, 80);
    Label(*dialog, PatientNameText, 100, 12, 300)->setObjectName(QStringLiteral("PatientName"));
    AddListAndPreview(*dialog, 16, 40, 208, 261, 280, 60, false, true);
    // The handlers use the plain pointer because the unique_ptr is moved out to the caller; the
    // dialog it points to stays the same.
    QDialog* d = dialog.get();
    QObject::connect(Button(*d, "Add", 16, 316), &QPushButton::clicked, d, [this] { AddClick(); });
    QObject::connect(Button(*d, "Delete", 104, 316), &QPushButton::clicked, d,
                     [this] { DeleteClick(); });
    auto* check = new QCheckBox(ToQt("Use selected image as patient image"), d);
    check->setGeometry(280, 330, 260, 20);
    check->setChecked(DefaultCheckBox);
    QObject::connect(check, &QCheckBox::toggled, d, [this](bool on) { DefaultCheckBox = on; });
    // The form's handler runs before accept(), so the results are complete when the modal loop
    // returns.
    QObject::connect(Button(*d, "OK", 372, 412), &QPushButton::clicked, d, [this, d] {
        OKClick();
        d->accept();
    });
    QObject::connect(Button(*d, "Cancel", 460, 412), &QPushButton::clicked, d, [this, d] {
        CancelClick();
        d->reject();
    });
    return dialog;
}

int TPatientImageForm::RunDialog() {
    // The temporary dialog lives to the end of this statement, thus through the whole modal run,
    // and is deleted before the result reaches the caller.
    return Modal(*CreateDialog());
}

// ---- TImageSelectForm ------------------------------------------------------------------

TImageSelectForm::TImageSelectForm(const std::string& caption, const std::string& prompt,
                                   std::string fileFilter, std::string initialFolder, bool showFile)
    : TDatabaseForm(caption, 460, 186, "MS Sans Serif"), Prompt(prompt),
      FileFilter(std::move(fileFilter)), InitialFolder(std::move(initialFolder)),
      ShowFile(showFile), TitleFocused(!showFile) {}

// The results are copied even when the title is empty, so they count only after a true return. An
// empty path is let through; judging it is left to the caller.
bool TImageSelectForm::OKButtonClick() {
    ImagePath = EditPath;
    ImageTitle = EditTitle;
    ImageDescription = EditDescription;
    TitleFocused = ImageTitle.empty();
    return !ImageTitle.empty();
}

std::unique_ptr<QDialog> TImageSelectForm::CreateDialog() {
    auto dialog = std::make_unique<OWL::TKeptTextDialog>();
    SetUpDialog(*dialog, *this);
    QDialog* d = dialog.get();
    Label(*d, Prompt, 12, 10, 430)->setVisible(ShowFile);
    // The path widgets are created even when hidden, so the OK handler can read the box in both
    // modes and gets EditPath back unchanged by the user.
    auto* path = new QLineEdit(OWL::QtFileName(EditPath), d);
    OWL::KeepAsFileSystemName(*path);
    path->setGeometry(12, 30, 340, 22);
    auto* browse = Button(*d, "&Browse", 362, 29);
    path->setVisible(ShowFile);
    browse->setVisible(ShowFile);
    Label(*d, "Title", 12, 60, 200);
    auto* title = new QLineEdit(ToQt(EditTitle), d);
    title->setGeometry(12, 78, 436, 22);
    Label(*d, "Description (Optional)", 12, 106, 200);
    auto* description = new QLineEdit(ToQt(EditDescription), d);
    description->setGeometry(12, 124, 436, 22);
    auto* ok = Button(*d, "OK", 290, 154);
    ok->setDefault(true);
    auto* cancel = Button(*d, "Cancel", 374, 154);
    (ShowFile ? path : title)->setFocus();

    QObject::connect(browse, &QPushButton::clicked, d, [this, d, path] {
        // "Image Files (patterns)|patterns": Qt wants the part before the bar.
        const std::string filter = FileFilter.substr(0, FileFilter.find('|'));
        // Without a bar in the filter, find gives npos and the whole text is used.
        const QString chosen = QFileDialog::getOpenFileName(d, QStringLiteral("Select File"),
                                                            OWL::QtFileName(InitialFolder), ToQt(filter));
        // An empty name means the file dialog was cancelled; the path typed so far is kept.
        if (!chosen.isEmpty()) {
            path->setText(chosen);
        }
    });
    QObject::connect(ok, &QPushButton::clicked, d, [this, d, path, title, description] {
        // The path takes the file name conversions in both directions, unlike the title and
        // description, which go through Windows-1252. Mixing them could change a name so that the
        // file is no longer found.
        EditPath = OWL::FileSystemName(path->text());
        EditTitle = FromQt(title->text());
        EditDescription = FromQt(description->text());
        // With an empty title the dialog stays open and the user is put back in the title box.
        if (OKButtonClick()) {
            d->accept();
        } else {
            title->setFocus();
        }
    });
    // Cancel skips the copying, so the text typed in this run never reaches the form's fields.
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return dialog;
}

int TImageSelectForm::RunDialog() {
    return Modal(*CreateDialog());
}

// ---- TLoadPatientImageForm -------------------------------------------------------------

TLoadPatientImageForm::TLoadPatientImageForm(int patientNumber, const TDatabaseLogin& login)
    : TImageListForm("Open Patient Image", 551, 392, login, patientNumber) {
    // The size must be set before CreateDialog, because both the preview widget and the picture
    // drawn for it take their measures from these fields.
    ImageBoxWidth = 255;
    ImageBoxHeight = 261;
    // A database failure leaves the constructor as an exception, so the caller has to guard the
    // construction and not just ShowModal.
    Connect();
}

// Collects the numbers while the query is still open; DisconnectList has to stay last. With images
// 12 and 15 marked, ChosenImages gets "12" and "15"; with none marked it gets the current row's
// number, or nothing when the list is empty.
void TLoadPatientImageForm::OKButtonClick() {
    const std::vector<std::string> marked = ImageQuery.SelectedBookmarks();
    if (marked.empty()) {
        const std::string number = ImageQuery.FieldByName("IMAGENUM").AsString();
        if (!number.empty()) {
            ChosenImages.push_back(number);
        }
    } else {
        for (const std::string& bookmark : marked) {
            // Going to a bookmark moves the current row, so the field read next belongs to that
            // mark. A bookmark that no longer leads to a row is skipped.
            if (ImageQuery.GotoBookmark(bookmark)) {
                ChosenImages.push_back(ImageQuery.FieldByName("IMAGENUM").AsString());
            }
        }
    }
    DisconnectList();
}

void TLoadPatientImageForm::CancelClick() {
    // ChosenImages is not touched, so it stays empty after a cancel.
    DisconnectList();
}

std::unique_ptr<QDialog> TLoadPatientImageForm::CreateDialog() {
    auto dialog = std::make_unique<QDialog>();
    SetUpDialog(*dialog, *this);
    AddListAndPreview(*dialog, 16, 16, 240, 300, 276, 16, true, false);
    QDialog* d = dialog.get();
    auto* ok = Button(*d, "OK", 370, 352);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, d, [this, d] {
        OKButtonClick();
        d->accept();
    });
    QObject::connect(Button(*d, "Cancel", 458, 352), &QPushButton::clicked, d, [this, d] {
        CancelClick();
        d->reject();
    });
    // The list is found by the object name that AddListAndPreview gives it, so the two names must
    // agree; otherwise a double click would silently do nothing. It acts like OK and takes all
    // marked rows, not just the one clicked.
    if (auto* list = d->findChild<QListWidget*>(QStringLiteral("ImageList"))) {
        QObject::connect(list, &QListWidget::itemDoubleClicked, d, [this, d] {
            ImageListCellDblClick();
            d->accept();
        });
    }
    return dialog;
}

int TLoadPatientImageForm::RunDialog() {
    return Modal(*CreateDialog());
}

} // namespace calyra
