/*
 * Runs the dialog that adds a patient or edits one, over its own database connection. Construction
 * builds the boxes and connects; the hook run before connecting picks the mode, with an empty
 * patient number meaning a new patient. ShowModal then fills the boxes once from the row, an
 * optional record and the stored picture. OK checks the boxes, looks for duplicates, copies the
 * boxes into the query's row and posts it; a refused check or a database error keeps the form open
 * with the typed text. Cancel and Esc drop the pending row.
 */
#include "app/patients/PatientEditForm.h"

#include "app/patients/FilteredKeyEntry.h"
#include "app/patients/PatientFieldRules.h"
#include "app/patients/RegistryKey.h"
#include "database/FileCompression.h"
#include "database/ShortDate.h"
#include "platform/freeimage/PictureFile.h"
#include "platform/owl/KeptText.h"
#include "platform/win/Cp1252.h"
#include "platform/win/DateFormat.h"
#include "platform/win/MessageBox.h"
#include "platform/win/TempFile.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <utility>

namespace {

using IBO::TIB_Value;

constexpr UINT VK_ESCAPE_KEY = 0x1B;

// NULL reads as an empty text, the reverse of TextOrNull, so an untouched NULL column is NULL
// again after loading and saving.
std::string Text(const TIB_Value& value) {
    return value.IsNull() ? std::string() : value.AsString();
}

// An empty box stores NULL, as a data-aware edit box does.
TIB_Value TextOrNull(const std::string& text) {
    return text.empty() ? TIB_Value() : TIB_Value::Text(text);
}

// Routes typed keys through the form's filters, leaving a box to the
// date and prompt handlers, and Esc to FormKeyDown.
class EditFilter : public QObject {
public:
    explicit EditFilter(TPatientEditForm& form) : form_(form) {}

protected:
    // Returning true consumes the key, so the box never inserts the character itself; FilterKey
    // does that. Keys without printable text, such as Backspace and the arrows, fall through to
    // Qt's normal handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Esc is taken here so that FormKeyDown cancels the query before the dialog ends;
            // QDialog's own Esc handling would just close the window.
            if (key->key() == Qt::Key_Escape) {
                form_.FormKeyDown(VK_ESCAPE_KEY);
                return true;
            }
            auto* box = qobject_cast<QLineEdit*>(watched);
            const QString text = key->text();
            if (box && !text.isEmpty() && text.at(0).isPrint()) {
                // The filters judge one char at a time, so the text must be in a single-byte code
                // page first: "é" is two bytes in UTF-8 but the one byte 0xE9 in code page 1252.
                const std::string typed = win::Utf8ToCp1252(text.toStdString());
                for (char c : typed) {
                    form_.FilterKey(box, c);
                }
                return true;
            }
        }
        // The event is passed on after these handlers, because the box still has to process its
        // own loss of focus. Leaving the date box may set a new prompt, while leaving a name or
        // gender box only clears the old one.
        if (event->type() == QEvent::FocusOut) {
            if (watched == form_.Edit_DOB) {
                form_.Edit_DOBExit();
            } else if (watched == form_.Edit_fname || watched == form_.Edit_lname ||
                       watched == form_.Edit_gender) {
                form_.ClearPrompt();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TPatientEditForm& form_;
};

// The picture's temporary file, removed with its ".gz" work file.
class TempPicture {
public:
    // Takes over the path of an existing file. An empty path stands for a file that could not be
    // created, and then nothing is removed.
    explicit TempPicture(std::string path) : path_(std::move(path)) {}
    ~TempPicture() {
        if (!path_.empty()) {
            std::remove(path_.c_str());
            std::remove((path_ + ".gz").c_str());
        }
    }
    // A copy would remove the same files a second time, possibly while the other object still uses
    // them.
    TempPicture(const TempPicture&) = delete;
    TempPicture& operator=(const TempPicture&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace

const char* const TPatientEditForm::DuplicatePatientQuestion =
    "There is already a patient with that name, gender, and date of birth. Add anyway?";
const char* const TPatientEditForm::DuplicateIdMessage = "The Patient ID %s has already been used.";
const char* const TPatientEditForm::OutsideCp1252Message = win::OutsideCp1252Message;
const char* const TPatientEditForm::ControlCharacterMessage =
    "Names and the patient ID cannot hold line breaks, tabs or other control characters";

// Opens the form on an existing patient. An empty `patientNumber` turns it into the form for a new
// one.
TPatientEditForm::TPatientEditForm(HWND parent, const std::string& patientNumber,
                                   const std::string& server, const std::string& databasePath,
                                   const std::string& userName, const std::string& password,
                                   bool remote, bool log)
    : TShellForm(parent, 703, 483, "Edit Patient", true), Server(server),
      DatabasePath(databasePath), UserName(userName), Password(password), RemoteDatabase(remote),
      LogEnabled(log), PatientNumber(patientNumber) {
    Build(parent);
}

// Opens the form for a new patient, since PatientNumber stays empty. Only the pointer to `record`
// is kept and it is read when ShowModal fills the boxes, so the record must live at least until
// then.
TPatientEditForm::TPatientEditForm(HWND parent, PatientRecord* record, const std::string& server,
                                   const std::string& databasePath, const std::string& userName,
                                   const std::string& password, bool remote, bool log)
    : TShellForm(parent, 703, 483, "Edit Patient", true), Server(server),
      DatabasePath(databasePath), UserName(userName), Password(password), RemoteDatabase(remote),
      LogEnabled(log), PrefillRecord(record) {
    Build(parent);
}

TPatientEditForm::~TPatientEditForm() {
    // An exception leaving a destructor would end the program, so database errors stop here.
    try {
        PatientQuery->Close();
        ImageQuery->Close();
        PatientDBConnection.Disconnect();
    } catch (const IBPP::Exception&) {
        // The attachment ends with its handle.
    }
}

// The order matters: the log is attached before anything connects, the filter exists before the
// boxes install it, and the queries exist before Connect, whose hook sets a parameter on
// PatientQuery. A database exception from here leaves the constructor.
void TPatientEditForm::Build(HWND) {
    if (LogEnabled) {
        SqlLog = std::make_unique<IBO::TIB_SqlLog>("patedit.txt", "Patient Edit");
        PatientDBConnection.SqlLog = SqlLog.get();
    }
    QDialog* dialog = GetDialog();
    dialog->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    filter_ = std::make_unique<EditFilter>(*this);
    dialog->installEventFilter(filter_.get());

    auto label = [this](const char* text, int x, int y, int w) {
        QLabel* l = AddLabel(x, y, w, 16, false);
        l->setText(ToQt(text));
        return l;
    };
    // Each box holds at most its column's characters.
    auto edit = [this, dialog](int x, int y, int w, int maxLength) {
        auto* box = new QLineEdit(dialog);
        box->setGeometry(x, y, w, 22);
        box->setMaxLength(maxLength);
        box->installEventFilter(filter_.get());
        return box;
    };
    label("First Name", 16, 16, 150);
    Edit_fname = edit(16, 34, 180, 80);
    label("Initial", 208, 16, 60);
    Edit_init = edit(208, 34, 40, 4);
    label("Last Name", 260, 16, 150);
    Edit_lname = edit(260, 34, 180, 120);
    label("Date Of Birth", 16, 68, 150);
    Edit_DOB = edit(16, 86, 120, 51);
    label("Gender", 148, 68, 60);
    Edit_gender = edit(148, 86, 40, 1);
    Edit_gender->setToolTip(QStringLiteral("M/F"));
    label("Patient ID", 200, 68, 150);
    Edit_id = edit(200, 86, 240, 160);
    UserDefinedLabel = label("User Defined", 16, 120, 240);
    Edit_userdefined = edit(16, 138, 424, 80);
    Edit_userdefined->setToolTip(QStringLiteral("Optional"));
    InactiveCheckbox = new QCheckBox(QStringLiteral("Inactive"), dialog);
    InactiveCheckbox->setGeometry(16, 170, 120, 20);
    InactiveCheckbox->setToolTip(
        QStringLiteral("Checking this hides this patient in the Patient List."));
    label("Notes", 16, 198, 100);
    // The notes box gets no key filter and no length limit: it is the one box where line breaks
    // are wanted.
    Edit_Notes = new QPlainTextEdit(dialog);
    Edit_Notes->setGeometry(16, 216, 671, 200);
    Edit_Notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ImageBox = AddLabel(450, 16, 245, 178, false);
    ImageBox->setFrameShape(QFrame::Box);
    PromptText = AddLabel(16, 430, 460, 40, true);
    PromptText->setStyleSheet(QStringLiteral("color: red;"));
    // Both buttons carry mrNone, so a click does not end the dialog by itself. The handlers call
    // EndModal, which lets OK refuse and keep the form open.
    OKButton = AddButton("OK", 500, 440, 88, 28, mrNone, true, [this] { OKButtonClick(); });
    CancelButton =
        AddButton("Cancel", 600, 440, 88, 28, mrNone, false, [this] { CancelButtonClick(); });

    LoadUserDefinedLabel();

    PatientQuery = std::make_unique<IBO::TIB_Query>(PatientDBConnection);
    IBO::TIB_Query& q = *PatientQuery;
    // The parameter is filled in by PatientDBConnectionBeforeConnect, so the query must not be
    // opened before the connection has been made.
    q.SetSQL("select * from patient where patnum = ?patient_number");
    q.KeyLinks = {"PATNUM"};
    // A new row takes its PATNUM from this generator, which is why the number is known before the
    // row is posted.
    q.GeneratorLinks = {{"PATNUM", "PATNUM_GEN"}};
    q.DefaultValues = {{"PATINACTIVE", TIB_Value::Integer(0)}};
    q.InsertSQL =
        "INSERT INTO PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, INITIAL, LNAME, PATIENTID, "
        "PATIMAGE, PATNOTES, PATINACTIVE, PATUSERDEFINED) VALUES (:PATNUM, :BIRTHDATE, "
        ":FNAME, :GENDER, :INITIAL, :LNAME, :PATIENTID, :PATIMAGE, :PATNOTES, :PATINACTIVE, "
        ":PATUSERDEFINED)";
    // The row is found by OLD_PATNUM, the key as it was read, and not by the value being written.
    q.EditSQL = "UPDATE PATIENT SET PATNUM = :PATNUM, BIRTHDATE = :BIRTHDATE, FNAME = :FNAME, "
                "GENDER = :GENDER, INITIAL = :INITIAL, LNAME = :LNAME, PATIENTID = :PATIENTID, "
                "PATIMAGE = :PATIMAGE, PATNOTES = :PATNOTES, PATINACTIVE = :PATINACTIVE, "
                "PATUSERDEFINED = :PATUSERDEFINED WHERE PATNUM = :OLD_PATNUM";
    ImageQuery = std::make_unique<IBO::TIB_Query>(PatientDBConnection);
    ImageQuery->SetSQL("select IMAGENUM, IMAGECOMPRESSED, IMAGEDATA from image where IMAGENUM = "
                       ":PATIMAGE");
    // The image query takes its :PATIMAGE parameter from the current patient row, so it is opened
    // after PatientQuery.
    ImageQuery->MasterSource = PatientQuery.get();
    ImageQuery->MasterLinks = {{"PATIMAGE", "PATIENT.PATIMAGE"}};

    PatientDBConnection.Protocol =
        !RemoteDatabase || !Server.empty() ? IBO::TIB_Protocol::TCP_IP : IBO::TIB_Protocol::Local;
    PatientDBConnection.BeforeConnect = [this] { PatientDBConnectionBeforeConnect(); };
    PatientDBConnection.Connect();
    PatientQuery->Open();
    ImageQuery->Open();
}

void TPatientEditForm::PatientDBConnectionBeforeConnect() {
    // The flag keeps a nested call, made while the settings below are being applied, from running
    // them again.
    if (Connecting) {
        return;
    }
    Connecting = true;
    PatientDBConnection.Server = Server;
    PatientDBConnection.DatabaseName = DatabasePath;
    PatientDBConnection.Username = UserName;
    PatientDBConnection.Password = Password;
    if (!PatientNumber.empty()) {
        AddMode = false;
        // The number arrives as text and is bound as an integer. Text that does not start with a
        // number gives 0 from atoll.
        PatientQuery->SetParam("PATIENT_NUMBER",
                               TIB_Value::Integer(std::atoll(PatientNumber.c_str())));
    } else {
        SetCaption("Add a New Patient");
        // Relies on no patient having the number -1: the query then opens empty, and editing the
        // empty result starts a new row.
        PatientQuery->SetParam("PATIENT_NUMBER", TIB_Value::Integer(-1));
        AddMode = true;
    }
    Connecting = false;
}

// Replaces the caption of the user defined box by the one the user has configured. A missing or
// empty value keeps the caption given in Build, so the label must already exist.
void TPatientEditForm::LoadUserDefinedLabel() {
    const std::string label =
        calyra::RegistryKey::Create(HKEY_CURRENT_USER,
                                    "Software\\Halvorstead\\Calyra\\PatientUserDefined")
            .ReadString("Label")
            .value_or("");
    if (!label.empty()) {
        UserDefinedLabel->setText(ToQt(label));
    }
}

// The boxes are filled before the modal loop starts, so the first picture the user sees is
// complete.
int TPatientEditForm::ShowModal() {
    PatientDataSourceGainFocus();
    Edit_fname->setFocus();
    return TShellForm::ShowModal();
}

void TPatientEditForm::PatientDataSourceGainFocus() {
    // Filling runs once per form. A second run would overwrite what the user has typed and, for a
    // new patient, call Edit again.
    if (shown_) {
        return;
    }
    shown_ = true;
    IBO::TIB_Query& q = *PatientQuery;
    if (AddMode) {
        try {
            q.Edit(); // on the empty result: a new row with its generator number
            SavedPatientNumber = q.FieldByName("PATNUM").AsString();
            std::string today;
            char buffer[64] = {};
            // GetDateFormat returns the length including the terminating zero, and 0 on failure,
            // so a result above 1 means that there is at least one character of date. Otherwise
            // the note is written without a date.
            if (GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buffer,
                              sizeof buffer) > 1) {
                today = buffer;
            }
            Edit_Notes->setPlainText(ToQt("Patient entered " + today));
        } catch (const IBPP::Exception&) {
            // The form opens without a new row; OK then reports the failure.
        }
    } else if (q.RowNum() >= 0) {
        SavedPatientNumber = q.FieldByName("PATNUM").AsString();
        Edit_fname->setText(ToQt(Text(q.FieldByName("FNAME"))));
        Edit_init->setText(ToQt(Text(q.FieldByName("INITIAL"))));
        Edit_lname->setText(ToQt(Text(q.FieldByName("LNAME"))));
        const TIB_Value birth = q.FieldByName("BIRTHDATE");
        // A NULL birth date leaves the box empty. Others are shown in the user's short date
        // format, the form that ParseShortDateText reads back on OK.
        if (!birth.IsNull()) {
            int year = 0, month = 0, day = 0;
            birth.AsDate().GetDate(year, month, day);
            SYSTEMTIME date{};
            date.wYear = static_cast<WORD>(year);
            date.wMonth = static_cast<WORD>(month);
            date.wDay = static_cast<WORD>(day);
            std::string text;
            if (FormatShortDate(date, text)) {
                Edit_DOB->setText(ToQt(text));
            }
        }
        Edit_gender->setText(ToQt(Text(q.FieldByName("GENDER"))));
        Edit_id->setText(ToQt(Text(q.FieldByName("PATIENTID"))));
        Edit_userdefined->setText(ToQt(Text(q.FieldByName("PATUSERDEFINED"))));
        InactiveCheckbox->setChecked(q.FieldByName("PATINACTIVE").AsBoolean());
        Edit_Notes->setPlainText(ToQt(Text(q.FieldByName("PATNOTES"))));
    }
    // The record goes over whatever was filled in above. Names, gender and birth date are taken
    // even when empty; the other fields only when they hold something, so a record without notes
    // keeps the "Patient entered" line.
    if (PrefillRecord) {
        const PatientRecord& r = *PrefillRecord;
        Edit_fname->setText(ToQt(r.FirstName));
        Edit_lname->setText(ToQt(r.LastName));
        Edit_gender->setText(ToQt(r.Sex));
        Edit_DOB->setText(ToQt(r.GetBirthDate()));
        if (!r.Initial.empty()) {
            Edit_init->setText(ToQt(r.Initial));
        }
        if (!r.PatientId.empty()) {
            Edit_id->setText(ToQt(r.PatientId));
        }
        if (!r.UserDefined.empty()) {
            Edit_userdefined->setText(ToQt(r.UserDefined));
        }
        if (!r.Notes.empty()) {
            Edit_Notes->setPlainText(ToQt(r.Notes));
        }
    }
    if (!AddMode) {
        LoadPicture();
    }
    // Called for a new patient too: without a picture it paints the box as plain background.
    ShowPicture();
}

// Takes the stored image through a temporary file, because both the decompression and the picture
// loader work on file paths. Any failure returns with Picture null, which ShowPicture draws as an
// empty box; the user gets no message.
void TPatientEditForm::LoadPicture() {
    Picture = QImage();
    if (!ImageQuery->Active() || ImageQuery->RowNum() < 0) {
        return;
    }
    // Declared before the first use of the file so that each return below removes it.
    const TempPicture file(win::CreateTempFile(win::UserTempFolder(), "IMG"));
    if (file.Path().empty()) {
        return;
    }
    {
        const TIB_Value data = ImageQuery->FieldByName("IMAGEDATA");
        // The stream lives in an inner block so that it is flushed and closed before the file is
        // read again by name.
        std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
        // A null pointer, for an image row without data, writes nothing and leaves the file empty.
        const std::string* bytes = data.TextPointer();
        if (bytes) {
            out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        }
        if (!out) {
            return;
        }
    }
    if (ImageQuery->FieldByName("IMAGECOMPRESSED").AsBoolean() &&
        !file_uncompress(file.Path().c_str(), kMaxImageFileBytes)) {
        return;
    }
    FIBITMAP* bitmap = freeimage::LoadPictureBitmap(file.Path().c_str());
    if (!bitmap) {
        return;
    }
    // With 32 bits per pixel the rows can be read as Format_ARGB32 whatever depth the stored
    // picture had. The first bitmap is no longer needed after this, even if the conversion fails.
    FIBITMAP* rgba = FreeImage_ConvertTo32Bits(bitmap);
    FreeImage_Unload(bitmap);
    if (!rgba) {
        return;
    }
    const int width = static_cast<int>(FreeImage_GetWidth(rgba));
    const int height = static_cast<int>(FreeImage_GetHeight(rgba));
    const int pitch = static_cast<int>(FreeImage_GetPitch(rgba));
    // FreeImage keeps its rows bottom-up.
    Picture = QImage(FreeImage_GetBits(rgba), width, height, pitch, QImage::Format_ARGB32)
                  .mirrored(false, true)
                  .convertToFormat(QImage::Format_RGB32);
    // Released only now, because the first QImage above merely wraps FreeImage's pixel memory.
    // Mirroring and conversion have given Picture pixels of its own.
    FreeImage_Unload(rgba);
}

// Scales the picture to fit the box, keeping its proportions, and draws it at the top left;
// smaller pictures are enlarged. The larger of the two ratios decides. With a 245 x 178 box, a 490
// x 200 picture has rw = 2 and rh = 1.12, so it keeps the full width and gets height 200 / 2 =
// 100.
void TPatientEditForm::ShowPicture() {
    QImage box(ImageBox->width(), ImageBox->height(), QImage::Format_RGB32);
    box.fill(ImageBox->palette().color(QPalette::Window));
    if (!Picture.isNull()) {
        const float rw = static_cast<float>(Picture.width()) / static_cast<float>(box.width());
        const float rh = static_cast<float>(Picture.height()) / static_cast<float>(box.height());
        int w = box.width();
        int h = box.height();
        if (rw >= rh) {
            h = static_cast<int>(static_cast<float>(Picture.height()) / rw);
        } else {
            w = static_cast<int>(static_cast<float>(Picture.width()) / rh);
        }
        QPainter painter(&box);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, w, h), Picture);
    }
    ImageBox->setPixmap(QPixmap::fromImage(box));
}

// Chooses the rule by box and enters the filtered character, which may differ from the typed one.
// 0 stands for a refused key. The date and user defined boxes share the last branch, which refuses
// only control characters.
bool TPatientEditForm::FilterKey(QLineEdit* box, char key) {
    char accepted = 0;
    if (box == Edit_fname || box == Edit_init || box == Edit_lname) {
        accepted = calyra::FilterNameKey(key);
    } else if (box == Edit_gender) {
        accepted = calyra::FilterGenderKey(key);
    } else if (box == Edit_id) {
        accepted = calyra::FilterIdKey(key);
    } else {
        accepted = calyra::HasControlCharacter(std::string(1, key)) ? 0 : key;
    }
    return calyra::EnterFilteredKey(box, accepted);
}

// Returns false in all cases, so that a check can show its message, move the focus and leave in
// one statement. `focus` may be null, and then the focus stays where it is.
bool TPatientEditForm::Fail(const char* message, QWidget* focus) {
    PromptText->setText(ToQt(message));
    MessageBeep(MB_ICONEXCLAMATION);
    if (focus) {
        focus->setFocus();
    }
    return false;
}

// Accepts dates from 1 January 1900 up to and including today in local time. Text that cannot be
// parsed is invalid, and so is an empty box if the parser refuses it.
bool TPatientEditForm::IsBirthDateValid() const {
    SYSTEMTIME date{};
    if (!calyra::ParseShortDateText(FromQt(Edit_DOB->text()), date) || date.wYear < 1900) {
        return false;
    }
    // Nobody is born after today.
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    // Packs a date into one number that sorts like the calendar: 5 March 2024 becomes (2024 * 100
    // + 3) * 100 + 5 = 20240305. The fields of `today` need + 1900 and + 1 because tm counts years
    // from 1900 and months from 0.
    const auto day = [](int year, int month, int dayOfMonth) { return (year * 100 + month) * 100 + dayOfMonth; };
    return day(date.wYear, date.wMonth, date.wDay) <= day(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
}

// Stops at the first box that fails and puts the focus there, so the user mends one problem at a
// time. Initial, patient ID, user defined text and notes may be empty. The notes are left out of
// the control character check because they may hold several lines.
bool TPatientEditForm::CheckPatientFields() {
    if (Edit_fname->text().isEmpty()) {
        return Fail("Enter patient's first name", Edit_fname);
    }
    if (Edit_lname->text().isEmpty()) {
        return Fail("Enter patient's last name", Edit_lname);
    }
    if (!IsBirthDateValid()) {
        return Fail("Enter a valid date", Edit_DOB);
    }
    if (Edit_gender->text().isEmpty()) {
        return Fail("Enter patient's gender (M or F)", Edit_gender);
    }
    // Text pasted or handed over is not filtered key by key: a line break
    // or tab in a name or identifier would forge lines of the patient lists.
    for (QLineEdit* box :
         {Edit_fname, Edit_init, Edit_lname, Edit_gender, Edit_id, Edit_userdefined}) {
        if (calyra::HasControlCharacter(FromQt(box->text()))) {
            return Fail(ControlCharacterMessage, box);
        }
    }
    // The row keeps code page 1252 text: other characters would come back
    // as '?'. The text stays as typed so the user can mend it.
    if (QWidget* box = OWL::FirstBoxOutsideCp1252(*GetDialog())) {
        return Fail(OutsideCp1252Message, box);
    }
    return true;
}

void TPatientEditForm::SayTextIsRefused(QWidget& box) {
    Fail(OutsideCp1252Message, &box);
}

// Turns a date typed with a month name into the short date format when the box is left. Empty or
// already readable text is not touched. The limits of 1900 and today are not tested here;
// IsBirthDateValid applies them on OK.
void TPatientEditForm::Edit_DOBExit() {
    PromptText->clear();
    const std::string text = FromQt(Edit_DOB->text());
    SYSTEMTIME date{};
    if (text.empty() || calyra::ParseShortDateText(text, date)) {
        return;
    }
    bool letter = false;
    for (char c : text) {
        letter = letter || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    // Only text containing a letter can hold a month name, so anything else skips the conversion.
    const calyra::MonthNameDate converted =
        letter ? calyra::ConvertMonthNames(text) : calyra::MonthNameDate{};
    if (converted.status == calyra::MonthNameStatus::Converted) {
        Edit_DOB->setText(ToQt(converted.text));
        return;
    }
    // The text stays as typed so that the user can mend it.
    PromptText->setText(converted.status == calyra::MonthNameStatus::Ambiguous
                            ? QStringLiteral("Enter the year with four digits: the day and the "
                                             "year of this date can be read either way.")
                            : QStringLiteral("Enter a valid date."));
    MessageBeep(MB_ICONEXCLAMATION);
}

void TPatientEditForm::ClearPrompt() {
    PromptText->clear();
}

// Copies the boxes into the query's current row without writing it to the database. The row must
// already be in an edit or insert state, which OKButtonClick sees to.
void TPatientEditForm::StoreBoxes() {
    IBO::TIB_Query& q = *PatientQuery;
    q.SetFieldValue("FNAME", TextOrNull(FromQt(Edit_fname->text())));
    q.SetFieldValue("INITIAL", TextOrNull(FromQt(Edit_init->text())));
    q.SetFieldValue("LNAME", TextOrNull(FromQt(Edit_lname->text())));
    SYSTEMTIME date{};
    // If the text cannot be parsed, the column keeps the value it has; there is no NULL for an
    // empty date box, since CheckPatientFields refuses one.
    if (calyra::ParseShortDateText(FromQt(Edit_DOB->text()), date)) {
        q.SetFieldValue("BIRTHDATE",
                        TIB_Value::Date(IBPP::Date(date.wYear, date.wMonth, date.wDay)));
    }
    q.SetFieldValue("GENDER", TextOrNull(FromQt(Edit_gender->text())));
    q.SetFieldValue("PATIENTID", TextOrNull(FromQt(Edit_id->text())));
    q.SetFieldValue("PATUSERDEFINED", TextOrNull(FromQt(Edit_userdefined->text())));
    q.SetFieldValue("PATINACTIVE", TIB_Value::Integer(InactiveCheckbox->isChecked() ? 1 : 0));
    q.SetFieldValue("PATNOTES", TextOrNull(FromQt(Edit_Notes->toPlainText())));
}

// Looks for another patient with the same name, gender and birth date, then for one with the same
// ID. The first is a question the user may answer with yes; the second cannot be overridden. False
// means the row must not be posted.
bool TPatientEditForm::PatientQueryBeforePost() {
    try {
        const std::string first = FromQt(Edit_fname->text());
        const std::string last = FromQt(Edit_lname->text());
        const std::string gender = FromQt(Edit_gender->text());
        SYSTEMTIME date{};
        calyra::ParseShortDateText(FromQt(Edit_DOB->text()), date);
        IBPP::Database db = PatientDBConnection.Database();
        // The checks run in a read-only transaction of their own, apart from the edited row. The
        // two refusals commit it before they return.
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
        tr->Start();
        // The values are bound, never written into the statement.
        IBPP::Statement duplicates =
            IBPP::StatementFactory(db, tr,
                                   "select PATNUM from patient where FNAME = ? AND LNAME = ? AND "
                                   "GENDER = ? AND BIRTHDATE = ?");
        duplicates->Set(1, first);
        duplicates->Set(2, last);
        duplicates->Set(3, gender);
        // Depends on CheckPatientFields having run first: the parse result above is not tested, so
        // an unreadable text would leave no usable date here.
        duplicates->Set(4, IBPP::Date(date.wYear, date.wMonth, date.wDay));
        duplicates->Execute();
        while (duplicates->Fetch()) {
            int64_t patnum = 0;
            duplicates->Get(1, patnum);
            // The patient being edited matches its own row and is passed over: with PatientNumber
            // "57", row 57 is skipped and row 91 raises the question. For a new patient
            // PatientNumber is empty, so every match counts.
            if (std::to_string(patnum) == PatientNumber) {
                continue;
            }
            // The form steps aside for the question and stays open with
            // what was typed.
            const int answer = AskWhileHidden([] {
                return MessageBox(nullptr, DuplicatePatientQuestion, "Duplicate Patient Warning",
                                  MB_YESNO | MB_ICONEXCLAMATION);
            });
            if (answer != IDYES) {
                tr->Commit();
                return false;
            }
            // One yes covers all further matches, so the question comes at most once per click on
            // OK.
            break;
        }
        const std::string id = FromQt(Edit_id->text());
        // An empty ID is not looked up, so several patients may be without one.
        if (!id.empty()) {
            IBPP::Statement ids =
                IBPP::StatementFactory(db, tr, "select PATNUM from patient where patientid = ?");
            ids->Set(1, id);
            ids->Execute();
            if (ids->Fetch()) {
                int64_t patnum = 0;
                ids->Get(1, patnum);
                if (std::to_string(patnum) != PatientNumber) {
                    std::string message = DuplicateIdMessage;
                    // The ID is inserted as plain text and not through a format call, so a percent
                    // sign in it has no effect. The message must contain "%s", otherwise replace
                    // throws std::out_of_range, which the handler below does not catch.
                    message.replace(message.find("%s"), 2, id);
                    // The form stays open so that the ID can be changed.
                    AskWhileHidden([&message] {
                        return MessageBox(nullptr, message.c_str(), "Duplicate Patient ID",
                                          MB_OK | MB_ICONEXCLAMATION);
                    });
                    tr->Commit();
                    return false;
                }
            }
        }
        tr->Commit();
    } catch (const IBPP::Exception&) {
        // A failed check query leaves the row to be written unchecked.
        return true;
    }
    // Reached only when the checks ran to their end without a database error. OKButtonClick reads
    // the flag before it closes the form on an existing patient.
    ChecksPassed = true;
    return true;
}

// Nothing touches the database until the boxes have passed their checks, and the duplicate checks
// come before StoreBoxes, so a refusal leaves the query's row unchanged.
void TPatientEditForm::OKButtonClick() {
    if (!CheckPatientFields()) {
        return;
    }
    // Reset on each click, so that the result of an earlier attempt does not count for this one.
    ChecksPassed = false;
    try {
        if (!PatientQueryBeforePost()) {
            return;
        }
        // An existing patient's row is still only being browsed at this point. A new row was begun
        // when the boxes were filled and must not be started twice.
        if (PatientQuery->State() == IBO::TIB_DatasetState::Browse) {
            PatientQuery->Edit();
        }
        StoreBoxes();
        // The number is read while the row is current, but SavedPatientNumber takes it only once
        // Post has succeeded.
        const std::string number = PatientQuery->FieldByName("PATNUM").AsString();
        PatientQuery->Post();
        SavedPatientNumber = number;
    } catch (const IBPP::Exception& e) {
        // The row was not written: say why and keep the form open with
        // what was typed.
        MessageBox(nullptr, e.what(), "Database Error", MB_OK | MB_ICONHAND);
        return;
    }
    if (!AddMode && !ChecksPassed) {
        return;
    }
    // Queries are closed before the connection they use, and the dialog ends last. The earlier
    // returns skip this, so the connection is still there for another try.
    PatientQuery->Close();
    ImageQuery->Close();
    PatientDBConnection.Disconnect();
    EndModal(mrOk);
}

// Drops the pending edit or new row before the dialog ends, so nothing from the boxes is written.
void TPatientEditForm::CancelButtonClick() {
    PatientQuery->Cancel();
    EndModal(mrCancel);
}

// Called by the key filter; Esc has the same effect as the Cancel button, and other keys do
// nothing.
void TPatientEditForm::FormKeyDown(UINT key) {
    if (key == VK_ESCAPE_KEY) {
        PatientQuery->Cancel();
        EndModal(mrCancel);
    }
}
